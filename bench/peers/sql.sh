#!/usr/bin/env bash
# zav sql against sqlite3, awk with GNU sort (its default parallelism), and
# DuckDB in process (Miller, 10 to 30 times slower than awk here, is left
# out to keep the run short), on the sales table (1M rows x 6
# columns by default; zav reads its CR LF twin), three tasks:
#   query     where units > 500, order by revenue as float descending, select
#             product, region, revenue (zav: --order "5 desc float")
#   distinct  the distinct (region, month) pairs, in first-seen order
#   sort      the rows ordered by product (column 3) as text
# Before timing, checks that every tool gives the same rows: the same key
# sequence and the same rows as sorted sets (the order of rows with equal
# keys may differ: zav's is the one its Shell sort gives); DuckDB's distinct
# pairs come in its own order and are compared as a set. Prints each peer's
# mean time as a ratio to zav's (above 1: zav is faster).
#
#   bench/peers/sql.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-${ROWS:-1000000}}
need_packages hyperfine sqlite3 gawk mawk coreutils time
zav_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$(sales_table "$rows")
echo "file: $rows rows, $(stat -c %s "$file") bytes"

sq() {  # sqlite3: import into a typed table, then one query
  printf '%s\n' "create table t(c1 text, c2 text, c3 text, c4 integer, c5 real, c6 text);" \
    ".mode tabs" ".import $file t" "$1"
}
sq "select c3, c1, printf('%.2f', c5) from t where c4 > 500 order by c5 desc;" >"$work/q.sql"
sq "select c1, c2 from t group by c1, c2 order by min(rowid);" >"$work/d.sql"
sq "select c1, c2, c3, c4, printf('%.2f', c5), c6 from t order by c3;" >"$work/s.sql"

declare -A cmd duck_sql
cmd[query,zav]="$ZAV sql --where '4>500' --order '5 desc float' --select '3,1,5' $file.crlf"
cmd[query,sqlite3]="sqlite3 < $work/q.sql"
cmd[query,awk+sort]="mawk -F'\t' -v OFS='\t' '\$4 > 500 { print \$3, \$1, \$5 }' $file | sort -s -t\"\$(printf '\t')\" -k3,3nr"
cmd[distinct,zav]="$ZAV sql --select 'distinct 1,2' $file.crlf"
cmd[distinct,awk]="mawk -F'\t' -v OFS='\t' '!seen[\$1 FS \$2]++ { print \$1, \$2 }' $file"
cmd[sort,zav]="$ZAV sql --order 3 $file.crlf"
cmd[sort,sort]="sort -s -t\"\$(printf '\t')\" -k3,3 $file"
cmd[sort,sqlite3]="sqlite3 < $work/s.sql"
duck_from=$(duckdb_sales "$file")
duck_to="TO '$work/duck.out' (HEADER false, DELIMITER '\\t')"
duck_sql[query]="COPY (SELECT c3, c1, c5 FROM $duck_from WHERE c4 > 500 ORDER BY c5 DESC) $duck_to"
duck_sql[distinct]="COPY (SELECT DISTINCT c1, c2 FROM $duck_from) $duck_to"
duck_sql[sort]="COPY (SELECT * FROM $duck_from ORDER BY c3) $duck_to"
peers_query=(sqlite3 awk+sort)
peers_distinct=(awk)
peers_sort=(sort sqlite3)
key_query=3 key_distinct=0 key_sort=3
declare -A label=([query]="where 4>500, order by 5 desc float, select 3,1,5"
                  [distinct]="distinct 1,2" [sort]="order by column 3 as text")

# The same rows as zav's (CR LF taken off): the same key sequence (or, for
# key 0, the same rows in the same order) and the same rows as sorted sets.
same_rows() {  # task key name file
  if [ "$2" = 0 ]; then
    cmp -s "$work/zav.out" "$4"
  else
    cmp -s <(cut -f"$2" "$work/zav.out") <(cut -f"$2" "$4") && cmp -s "$work/zav.set" <(sort "$4")
  fi || { echo "$1: $3's rows differ from zav's" >&2; exit 1; }
}

check() {
  local task=$1 key=$2 name
  shift 2
  bash -c "${cmd[$task,zav]}" | tr -d '\r' >"$work/zav.out"
  sort "$work/zav.out" >"$work/zav.set"
  for name in "$@"; do
    bash -c "${cmd[$task,$name]}" >"$work/$name.out"
    same_rows "$task" "$key" "$name" "$work/$name.out"
  done
  echo "$task: $(wc -l <"$work/zav.out") rows, the same from zav and $*"
}

run_task() {  # task: checks, times every command, adds the summary row
  local task=$1 key=$2 name duck=- args=()
  shift 2
  check "$task" "$key" "$@"
  if need_duckdb; then
    duck=$(duckdb_ms "${duck_sql[$task]}")
    if [ "$task" = distinct ]; then
      cmp -s "$work/zav.set" <(sort "$work/duck.out") || { echo "distinct: DuckDB's pairs differ" >&2; exit 1; }
    else
      same_rows "$task" "$key" DuckDB "$work/duck.out"
    fi
    echo "$task: DuckDB (in process, median, same rows): $duck ms"
  fi
  args=(-n zav "${cmd[$task,zav]}")
  for name in "$@"; do args+=(-n "$name" "${cmd[$task,$name]}"); done
  time_against_peers "$task" "${args[@]}"
  peer_row "${label[$task]}" "$ZAV_MEAN" "$FASTEST_NAME" "$FASTEST_MEAN" "$duck" \
    "$(peak_mib "${cmd[$task,zav]}")"
}

run_task query "$key_query" "${peers_query[@]}"
run_task distinct "$key_distinct" "${peers_distinct[@]}"
run_task sort "$key_sort" "${peers_sort[@]}"
