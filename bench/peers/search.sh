#!/usr/bin/env bash
# Case-insensitive search for a part of the cell over every cell of the
# sales table (1M rows by default; zav reads its CR LF twin), for a rare text
# and for one on about 5 % of the rows, against:
#   mawk    the program an awk user writes: test the line, then its fields;
#           it reports the same row and column pairs as zav
#   grep    grep -n -i -F, lines only, its output piped through cat (GNU
#           grep stops at the first match when it writes to /dev/null)
#   DuckDB  in process, the numbers of the rows that hold the text
# The outputs are compared first: mawk's lines equal zav's, grep's and
# DuckDB's row numbers are the rows of zav's hits.
#
#   bench/peers/search.sh [ROWS]      TEXTS="4242. 77" (the default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-${ROWS:-1000000}}
need_packages hyperfine mawk grep time
zav_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$(sales_table "$rows")

for text in ${TEXTS:-4242. 77}; do
  lower=$(printf '%s' "$text" | tr 'A-Z' 'a-z')
  zav_cmd="$ZAV search '$text' --part $file.crlf"
  mawk_cmd="mawk -F'\t' -v w='$lower' 'index(tolower(\$0), w) { for (i = 1; i <= NF; i++) if (index(tolower(\$i), w)) print NR \"\t\" i }' $file"
  grep_cmd="grep -n -i -F -- '$text' $file | cat"

  bash -c "$zav_cmd" | tr -d '\r' >"$work/zav.out"
  cut -f1 "$work/zav.out" | uniq >"$work/zav.rows"
  bash -c "$mawk_cmd" | cmp -s "$work/zav.out" - || { echo "search $text: mawk's hits differ" >&2; exit 1; }
  bash -c "$grep_cmd" | cut -d: -f1 | cmp -s "$work/zav.rows" - ||
    { echo "search $text: grep's rows differ" >&2; exit 1; }
  hits=$(wc -l <"$work/zav.out") hit_rows=$(wc -l <"$work/zav.rows")
  echo "search $text: $hits cells in $hit_rows rows, the same from zav, mawk and grep"

  duck=-
  if need_duckdb; then
    # Each line as one text (a separator and a quote that the file lacks):
    # faster in DuckDB than a test of every column, and the same rows here.
    from="read_csv('$file', delim=chr(1), quote='', escape='', header=false, columns={'line':'VARCHAR'})"
    duck=$(duckdb_ms "COPY (SELECT n FROM (SELECT row_number() OVER () AS n, line FROM $from) WHERE contains(lower(line), '$lower')) TO '$work/duck.out' (HEADER false)")
    sort -n "$work/duck.out" | cmp -s "$work/zav.rows" - || { echo "search $text: DuckDB's rows differ" >&2; exit 1; }
    echo "search $text: DuckDB (in process, median, the same rows): $duck ms"
  fi

  time_against_peers "search $text" -n zav "$zav_cmd" -n mawk "$mawk_cmd" -n "grep -n -i -F +cat" "$grep_cmd"
  peer_row "search '$text' (cells; $hit_rows rows)" "$ZAV_MEAN" "$FASTEST_NAME" "$FASTEST_MEAN" \
    "$duck" "$(peak_mib "$zav_cmd")"
done
