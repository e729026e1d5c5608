#!/usr/bin/env bash
# Unpacks the release packages of PACKAGES and checks that a host builds
# against each unpacked tree and runs:
#   - the Debian package (dpkg-deb -x): examples/host.c built with the
#     package's pkg-config file, run on the package's library; the
#     package's zav runs;
#   - the Windows ZIP (unzip): examples/host.c built with mingw-w64 against
#     x86/ and x64/ (header and import library), run under Wine beside the
#     package's ZAVLIB.DLL; the package's zav.exe runs and draws a chart
#     with the package's GSWDLL.DLL, found beside ZAVLIB.DLL.
#
#   scripts/package-test.sh PACKAGES WIN32_BUILD WIN64_BUILD
set -euo pipefail
packages=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
declare -A tree=([x86]=$(cd "$2" && pwd) [x64]=$(cd "$3" && pwd))
declare -A cc=([x86]=i686-w64-mingw32-gcc-posix [x64]=x86_64-w64-mingw32-gcc-posix)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check NAME COMMAND...: runs COMMAND, reports NAME as ok or FAILED
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "package-test: $name: ok"
  else
    echo "package-test: $name: FAILED" >&2
    sed 's/^/    /' "$work/out" >&2
    failures=$((failures + 1))
  fi
}

# What examples/host.c prints; on Windows (expected_output windows) without
# the popup menu and the colour dialog, which would wait for a person there.
expected_output() {
  cat <<'OUT'
zavlib version 1: ok
sum of units: 42.50
buffer: 42.500000
message: Start Row bigger than End Row (caption none, style 0)
bad range gives 0.00, table kept: yes
messages: 1
scroll range: -5..10
window procedure scrolled to: 7
edit read-only: yes
OUT
  if [ "${1:-}" != windows ]; then
    printf 'menu command: 101\ncolour dialog cancelled: yes\n'
  fi
  echo "window gone: yes"
}

debian() {
  local deb unpacked=$work/deb pc flags  # pc: the package's pkgconfig folder
  deb=$(ls "$packages"/zavlib_*.deb) || return 1
  dpkg-deb -x "$deb" "$unpacked" || return 1
  pc=$(dirname "$(find "$unpacked" -name zavlib.pc)")
  flags=$(PKG_CONFIG_SYSROOT_DIR=$unpacked PKG_CONFIG_PATH=$pc PKG_CONFIG_LIBDIR=$pc \
    pkg-config --cflags --libs zavlib) || return 1
  # shellcheck disable=SC2086
  cc -std=c99 -Wall -Wextra -pedantic -Werror "$root/examples/host.c" $flags -o "$work/host" ||
    return 1
  LD_LIBRARY_PATH=$(dirname "$pc") "$work/host" >"$work/host.out" || return 1
  diff -u <(expected_output) "$work/host.out" || return 1
  printf 'a\t1\nb\t2.5\n' >"$work/t.tsv"
  [ "$(LD_LIBRARY_PATH=$(dirname "$pc") "$unpacked/usr/bin/zav" sum --cols 2:2 "$work/t.tsv")" = 3.500000 ]
}

windows() {  # windows x86|x64
  local arch=$1 zip unpacked=$work/zip dir run
  zip=$(ls "$packages"/zavlib-*-windows.zip) || return 1
  [ -d "$unpacked" ] || unzip -q "$zip" -d "$unpacked" || return 1
  dir=$(ls -d "$unpacked"/zavlib-*-windows/"$arch") || return 1
  for f in bin/ZAVLIB.DLL bin/GSWDLL.DLL bin/zav.exe lib/libzavlib.dll.a lib/zavlib.def \
           include/zavlib.h; do
    [ -f "$dir/$f" ] || { echo "missing $arch/$f"; return 1; }
  done
  # The host runs from a folder of the build tree, so that the tree's Wine
  # prefix is used; the DLL lies beside it, as a host ships it.
  run=${tree[$arch]}/package-test
  rm -rf "$run" && mkdir -p "$run" || return 1
  "${cc[$arch]}" -std=c99 -Wall -Wextra -pedantic -Werror -I"$dir/include" "$root/examples/host.c" \
    -L"$dir/lib" -lzavlib -o "$run/host.exe" || return 1
  cp "$dir/bin/ZAVLIB.DLL" "$dir/bin/GSWDLL.DLL" "$dir/bin/zav.exe" "$run/" || return 1
  "$root/scripts/wine-run.sh" "$run/host.exe" | tr -d '\r' >"$work/host.out" || return 1
  diff -u <(expected_output windows) "$work/host.out" || return 1
  printf 'a\t1\r\nb\t2.5\r\n' >"$run/t.tsv"
  [ "$("$root/scripts/wine-run.sh" "$run/zav.exe" sum --cols 2:2 "Z:$run/t.tsv" | tr -d '\r')" = 3.500000 ] ||
    return 1
  env -u ZAVLIB_MODULE_PATH "$root/scripts/wine-run.sh" "$run/zav.exe" chart bar --range B1:B2 \
    --labels A -o "Z:$run/chart.png" "Z:$run/t.tsv" || return 1
  [ "$(head -c 8 "$run/chart.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
}

check "Debian package: examples/host.c built with its pkg-config file" debian
check "Windows ZIP, x86: examples/host.c built against it" windows x86
check "Windows ZIP, x64: examples/host.c built against it" windows x64
[ "$failures" -eq 0 ] || { echo "package-test: $failures checks failed" >&2; exit 1; }
