#!/usr/bin/env bash
# Times the table operations of zav on Linux against zav.exe of the 32-bit
# and 64-bit Windows builds run under Wine, on the same generated table, and
# prints each Windows time as a ratio to the Linux one, so that a slowdown
# of the Win32 backend shows. Wine's start-up (zav.exe --help) is measured
# apart and taken off. Best of 3 runs.
#
#   bench/wine.sh [ROWS]        (default 1000000; builds the trees first: make build build-win32 build-win64)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
source "$root/bench/peers-common.sh"
rows=${1:-1000000}
zav_build
table=$(bench_table "$rows")
run=$root/build-win64/bench-wine
mkdir -p "$run"
# The CR LF form, so that both read the same bytes; under Wine through Z:.
sed 's/$/\r/' "$table" >"$run/table.tsv"

best() {  # best COMMAND...: the best wall time of 3 runs, in ms
  local best=0 t0 t1 i
  for i in 1 2 3; do
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    local ms=$(((t1 - t0) / 1000000))
    if [ "$best" -eq 0 ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Each operation as shell words.
ops=("sum --cols 4:4" "sql --where '4>500' --order '5 desc float' --select 3,1,5" "transpose"
     "crosstab --row 1 --title 2 --value 4")
printf '%-58s %9s %9s %9s %7s %7s\n' operation linux_ms x86_ms x64_ms x86/lx x64/lx
start86=$(best "$root/scripts/wine-run.sh" "$root/build-win32/bin/zav.exe" --help)
start64=$(best "$root/scripts/wine-run.sh" "$root/build-win64/bin/zav.exe" --help)
for op in "${ops[@]}"; do
  eval "args=($op)"
  # The same answer on every build, or the times mean nothing.
  if ! cmp -s <("$ZAV" "${args[@]}" "$run/table.tsv") \
      <("$root/scripts/wine-run.sh" "$root/build-win64/bin/zav.exe" "${args[@]}" "Z:$run/table.tsv"); then
    echo "$op: zav.exe prints another result than zav" >&2
    exit 1
  fi
  linux=$(best "$ZAV" "${args[@]}" "$run/table.tsv")
  x86=$(($(best "$root/scripts/wine-run.sh" "$root/build-win32/bin/zav.exe" "${args[@]}" "Z:$run/table.tsv") - start86))
  x64=$(($(best "$root/scripts/wine-run.sh" "$root/build-win64/bin/zav.exe" "${args[@]}" "Z:$run/table.tsv") - start64))
  printf '%-58s %9d %9d %9d %7s %7s\n' "$op" "$linux" "$x86" "$x64" "$(ratio "$x86" "$linux")" "$(ratio "$x64" "$linux")"
done
echo "(Wine start-up taken off: x86 ${start86} ms, x64 ${start64} ms; $rows rows)"
