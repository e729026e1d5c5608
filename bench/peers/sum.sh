#!/usr/bin/env bash
# zav sum against datamash, mawk, gawk and Miller: the sum of one numeric
# column (column 4, prices with two decimals) of the generated table of
# 1 000 000 rows x 6 columns (bench/table.h, LF line ends), timed with
# hyperfine in one run. Checks that every tool prints the same sum, prints
# each peer's mean time as a ratio to zav's (above 1: zav is faster), and
# zav's peak memory (maximum resident set) as a ratio to the file size.
#
#   bench/peers/sum.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-1000000}
need_packages hyperfine datamash mawk gawk miller time
zav_build
file=$(bench_table "$rows")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=(zav datamash mawk gawk mlr)
commands=(
  "$ZAV sum --cols 4:4 $file"
  "datamash sum 4 < $file"
  "mawk -F'\t' '{ s += \$4 } END { printf \"%.6f\n\", s }' $file"
  "gawk -F'\t' '{ s += \$4 } END { printf \"%.6f\n\", s }' $file"
  "mlr --tsv --implicit-csv-header --headerless-csv-output stats1 -a sum -f 4 $file"
)

# The same sum from everyone (to the cent: the tools print it differently).
expected=
for i in "${!names[@]}"; do
  got=$(bash -c "${commands[$i]}" | awk '{ printf "%.2f", $1 }')
  [ -n "$expected" ] || expected=$got
  if [ "$got" != "$expected" ]; then
    echo "sum: ${names[$i]} prints $got, zav $expected" >&2
    exit 1
  fi
done
size=$(stat -c %s "$file")
echo "file: $rows rows, $size bytes; every tool prints the sum $expected"

args=()
for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
time_against_peers sum "${args[@]}"

/usr/bin/time -v "$ZAV" sum --cols 4:4 "$file" >/dev/null 2>"$work/time.log"
rss_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.log")
echo "zav peak memory: $((rss_kb / 1024)) MiB, $(ratio $((rss_kb * 1024)) "$size") x the file size (target: 8 or less)"
