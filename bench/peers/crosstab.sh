#!/usr/bin/env bash
# zav crosstab against datamash and DuckDB in process: the cross table of the
# sales table (1M rows by default; zav reads its CR LF twin), regions down,
# months across, the units (column 4) of each pair joined. The outputs are
# compared first: every cell's set of values must be the same (zav lists
# them newest first, datamash oldest first, DuckDB in its own order).
#
#   bench/peers/crosstab.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-${ROWS:-1000000}}
need_packages hyperfine datamash gawk time
zav_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$(sales_table "$rows")

zav_cmd="$ZAV crosstab --row 1 --title 2 --value 4 $file.crlf"
datamash_cmd="datamash -s crosstab 1,2 collapse 4 < $file"

sorted_values() {  # heading, title, values: one line, the values sorted
  gawk -F'\t' '{ n = split($3, v, ","); asort(v); s = v[1]
    for (k = 2; k <= n; k++) s = s "," v[k]
    print $1 "\t" $2 "\t" s }' | sort
}
cells() {  # a cross table as lines of heading, title, values
  tr -d '\r' | gawk -F'\t' 'NR == 1 { for (i = 2; i <= NF; i++) title[i] = $i; next }
    { for (i = 2; i <= NF; i++) if ($i != "" && $i != "N/A" && (i in title))
        print $1 "\t" title[i] "\t" $i }' | sorted_values
}
bash -c "$zav_cmd" | cells >"$work/zav.cells"
bash -c "$datamash_cmd" | cells >"$work/datamash.cells"
cmp -s "$work/zav.cells" "$work/datamash.cells" || { echo "crosstab: datamash's cells differ" >&2; exit 1; }
echo "same cross table: zav and datamash ($(wc -l <"$work/zav.cells") cells)"

duck=-
if need_duckdb; then
  duck=$(duckdb_ms "COPY (SELECT c1, c2, string_agg(CAST(c4 AS VARCHAR), ',') FROM $(duckdb_sales "$file") GROUP BY c1, c2) TO '$work/duck.out' (HEADER false, DELIMITER '\\t')")
  sorted_values <"$work/duck.out" | cmp -s "$work/zav.cells" - || { echo "crosstab: DuckDB's cells differ" >&2; exit 1; }
  echo "DuckDB (in process, median, same cells): $duck ms"
fi

time_against_peers crosstab -n zav "$zav_cmd" -n datamash "$datamash_cmd"
peer_row "cross-tab 1 x 2, values of 4 joined" "$ZAV_MEAN" "$FASTEST_NAME" "$FASTEST_MEAN" \
  "$duck" "$(peak_mib "$zav_cmd")"
