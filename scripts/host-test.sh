#!/usr/bin/env bash
# Installs the library from BUILD_DIR into a temporary prefix and checks it
# the way a host sees it:
#   - the installed libzavlib.so exports exactly the names of
#     src/exports/ordinals.tsv, the host API of src/exports/host_api.txt and
#     the functions of include/zav.h;
#   - examples/host.c builds with `pkg-config --cflags --libs zavlib` and with
#     a CMake project that calls find_package(zavlib), and both programs run
#     and print what they should; examples/modern_host.c, the host of
#     include/zav.h, builds with pkg-config and runs;
#   - the installed zav tool runs.
#
#   scripts/host-test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: host-test.sh BUILD_DIR}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cc=${CC:-cc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

# set -e does not hold inside a function run as a condition: every step of
# the checks below ends with `|| return 1`.
check() {  # check NAME COMMAND...: runs COMMAND, reports NAME as ok or FAILED
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "host-test: $name: ok"
  else
    echo "host-test: $name: FAILED" >&2
    sed 's/^/    /' "$work/out" >&2
    failures=$((failures + 1))
  fi
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }
pcdir=$(dirname "$(find "$prefix" -name zavlib.pc | head -n 1)")
libdir=$(dirname "$pcdir")
[ -f "$libdir/libzavlib.so" ] || { echo "host-test: libzavlib.so not installed in $libdir" >&2; exit 1; }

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
menu command: 101
colour dialog cancelled: yes
window gone: yes
OUT
}

exports() {
  diff -u <({ grep -E '^[0-9]' "$root/src/exports/ordinals.tsv" | cut -f2
              grep -E '^[A-Za-z]' "$root/src/exports/host_api.txt"
              grep -oE '\bzav_[a-z_]+\(' "$root/include/zav.h" | tr -d '('; } | sort -u) \
          <(nm -D --defined-only "$libdir/libzavlib.so" | awk '$2 ~ /^[TtWwDdBbRrVvi]$/ { print $3 }' | sed 's/@.*//' | sort)
}

run_host() {  # run_host PROGRAM [ENV...]: runs a host build, compares its output
  local program=$1
  shift
  env "$@" "$program" >"$work/host.out" || { echo "$program exited with $?"; return 1; }
  diff -u <(expected_output) "$work/host.out"
}

with_pkg_config() {
  local flags
  flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs zavlib) || return 1
  # shellcheck disable=SC2086
  "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$root/examples/host.c" $flags \
    -o "$work/host-pc" || return 1
  run_host "$work/host-pc" LD_LIBRARY_PATH="$libdir"
}

with_find_package() {
  mkdir -p "$work/cmake-host" || return 1
  cat >"$work/cmake-host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(zavlib_host C)
find_package(zavlib 1 REQUIRED)
add_executable(host "$root/examples/host.c")
target_compile_options(host PRIVATE -Wall -Wextra -pedantic -Werror)
target_link_libraries(host PRIVATE zavlib::zavlib)
CMAKE
  cmake -S "$work/cmake-host" -B "$work/cmake-host/build" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_PREFIX_PATH="$prefix" || return 1
  cmake --build "$work/cmake-host/build" || return 1
  # The build tree's run path points at the installed library.
  run_host "$work/cmake-host/build/host"
}

modern_with_pkg_config() {
  local flags
  flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs zavlib) || return 1
  # shellcheck disable=SC2086
  "$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$root/examples/modern_host.c" $flags \
    -o "$work/modern-host" || return 1
  LD_LIBRARY_PATH="$libdir" "$work/modern-host"
}

installed_tool() {
  printf 'a\t1\nb\t2.5\n' >"$work/t.tsv" || return 1
  [ "$("$prefix/bin/zav" sum --cols 2:2 "$work/t.tsv")" = "3.500000" ]
}

check "exported names match ordinals.tsv, host_api.txt and zav.h" exports
check "examples/host.c built with pkg-config" with_pkg_config
check "examples/host.c built with find_package(zavlib)" with_find_package
check "examples/modern_host.c (include/zav.h) built with pkg-config" modern_with_pkg_config
check "installed zav runs" installed_tool
[ "$failures" -eq 0 ] || { echo "host-test: $failures checks failed" >&2; exit 1; }
