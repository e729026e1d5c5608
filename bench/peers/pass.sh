#!/usr/bin/env bash
# The floor of every single-pass command: one read of the sales table (1M
# rows by default) by cat, its output piped through a second cat as the
# search peers' output is, and wc -l, in one hyperfine run with zav's
# single-pass commands: the sum of one column, the statistics of every
# column, a search, and a where with a select. The summary gets one row per
# zav command against cat (ratio = cat's time / zav's: the target is 0.2,
# zav within 5 times cat).
#
#   bench/peers/pass.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-${ROWS:-1000000}}
need_packages hyperfine coreutils
zav_build
file=$(sales_table "$rows")
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
# zav's line is its fastest command (the sum of one column), for the ratio.
names=("zav" "zav stats" "zav search" "zav where+select")
commands=("$ZAV sum --cols 5:5 $file.crlf" "$ZAV stats $file.crlf" "$ZAV search 4242. --part $file.crlf"
  "$ZAV sql --where '4>500' --select 3,1,5 $file.crlf")
args=()
for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
PEERS_ONE_THREAD=0 time_against_peers "one pass" "${args[@]}" -n cat "cat $file.crlf" \
  -n "cat | cat" "cat $file.crlf | cat" -n "wc -l" "wc -l $file.crlf"
hyperfine --style none --warmup 1 --min-runs "${RUNS:-5}" --export-csv "$csv" \
  -n cat "cat $file.crlf" "${args[@]}" >/dev/null 2>&1
cat_mean=$(awk -F, '$1 == "cat" { print $2 }' "$csv")
for i in "${!names[@]}"; do
  mean=$(awk -F, -v n="${names[$i]}" '$1 == n { print $2 }' "$csv")
  label=${names[$i]#zav }
  [ "$label" = zav ] && label="sum"
  peer_row "one pass: $label (vs cat)" "$mean" cat "$cat_mean" - -
done
