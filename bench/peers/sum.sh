#!/usr/bin/env bash
# zav sum against datamash, mawk and gawk, and DuckDB in process: the sum
# of the revenue column (5, two decimals) of the sales table (1M rows x 6
# columns by default; zav reads its CR LF twin). Checks first that every
# tool gives the same sum to the cent, then times them in one hyperfine run
# and prints each peer's time as a ratio to zav's (above 1: zav is faster).
#
#   bench/peers/sum.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-${ROWS:-1000000}}
need_packages hyperfine datamash mawk gawk time
zav_build
file=$(sales_table "$rows")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=(zav datamash mawk gawk)
commands=(
  "$ZAV sum --cols 5:5 $file.crlf"
  "datamash sum 5 < $file"
  "mawk -F'\t' '{ s += \$5 } END { printf \"%.2f\n\", s }' $file"
  "gawk -F'\t' '{ s += \$5 } END { printf \"%.2f\n\", s }' $file"
)
cents() { awk '{ printf "%.2f", $1 }'; }
expected=
for i in "${!names[@]}"; do
  got=$(bash -c "${commands[$i]}" | cents)
  [ -n "$expected" ] || expected=$got
  [ "$got" = "$expected" ] || { echo "sum: ${names[$i]} prints $got, zav $expected" >&2; exit 1; }
done
echo "file: $rows rows, $(stat -c %s "$file") bytes; every tool prints the sum $expected"

duck=-
if need_duckdb; then
  sql="COPY (SELECT sum(c5) FROM $(duckdb_sales "$file")) TO '$work/duck.out' (HEADER false)"
  duck=$(duckdb_ms "$sql")
  got=$(cents <"$work/duck.out")
  [ "$got" = "$expected" ] || { echo "sum: DuckDB gives $got, zav $expected" >&2; exit 1; }
  echo "DuckDB (in process, median): $duck ms"
fi

args=()
for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
time_against_peers sum "${args[@]}"
peer_row "sum of one column" "$ZAV_MEAN" "$FASTEST_NAME" "$FASTEST_MEAN" "$duck" \
  "$(peak_mib "${commands[0]}")"
