#!/usr/bin/env bash
# zav sql against Miller, sqlite3, awk, GNU sort on a generated sales table
# of 1 000 000 rows x 6 columns (region, month, product, units 0-999,
# revenue with two decimals, rep; LF line ends), timed with hyperfine in one
# run of this script, three tasks:
#   query     where units > 500, order by revenue as float descending, select
#             product, region, revenue (zav: --order "5 desc float")
#   distinct  the distinct (region, month) pairs, in first-seen order
#   sort      the rows ordered by product (column 3) as text
# Before timing, checks that every tool gives the same rows: the same key
# sequence and the same rows as sorted sets (the order of rows with equal
# keys may differ: zav's is the one its Shell sort gives). Prints each
# peer's mean time as a ratio to zav's (above 1: zav is faster) and zav's
# peak memory as a ratio to the file size.
#
#   bench/peers/sql.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-1000000}
need_packages hyperfine miller sqlite3 gawk mawk coreutils time
zav_build
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sales table, made once (gawk's generator with a fixed seed).
file=$ZAV_BENCH_DATA/sales-$rows.tsv
if [ ! -s "$file" ]; then
  mkdir -p "$ZAV_BENCH_DATA"
  gawk -v rows="$rows" 'BEGIN {
    srand(4242); split("North East West South", reg, " ")
    split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", mon, " ")
    split("Widget Gadget Gizmo Doohickey Sprocket Flange Grommet Bracket", pro, " ")
    split("Ann Bob Cid Dee Eve Fay Gus Hal", rep, " ")
    for (r = 0; r < rows; r++)
      printf "%s\t%s\t%s\t%d\t%d.%02d\t%s\n", reg[int(rand() * 4) + 1], mon[int(rand() * 12) + 1],
        pro[int(rand() * 8) + 1], int(rand() * 1000), int(rand() * 100000) + 1, int(rand() * 100),
        rep[int(rand() * 8) + 1]
  }' >"$file.tmp" && mv "$file.tmp" "$file"
fi
size=$(stat -c %s "$file")
echo "file: $rows rows, $size bytes"

sq() {  # sqlite3: import into a typed table, then one query
  printf '%s\n' "create table t(c1 text, c2 text, c3 text, c4 integer, c5 real, c6 text);" \
    ".mode tabs" ".import $file t" "$1"
}
sq "select c3, c1, printf('%.2f', c5) from t where c4 > 500 order by c5 desc;" >"$work/q.sql"
sq "select c1, c2 from t group by c1, c2 order by min(rowid);" >"$work/d.sql"
sq "select c1, c2, c3, c4, printf('%.2f', c5), c6 from t order by c3;" >"$work/s.sql"

declare -A cmd
cmd[query,zav]="$ZAV sql --where '4>500' --order '5 desc float' --select '3,1,5' $file"
cmd[query,mlr]="mlr --tsv --implicit-tsv-header --headerless-tsv-output filter '\$4 > 500' then sort -nr 5 then cut -o -f 3,1,5 $file"
cmd[query,sqlite3]="sqlite3 < $work/q.sql"
cmd[query,awk+sort]="mawk -F'\t' -v OFS='\t' '\$4 > 500 { print \$3, \$1, \$5 }' $file | sort --parallel=1 -t\"\$(printf '\t')\" -k3,3nr"
cmd[distinct,zav]="$ZAV sql --select 'distinct 1,2' $file"
cmd[distinct,awk]="mawk -F'\t' -v OFS='\t' '!seen[\$1 FS \$2]++ { print \$1, \$2 }' $file"
cmd[distinct,mlr]="mlr --tsv --implicit-tsv-header --headerless-tsv-output cut -o -f 1,2 then uniq -a $file"
cmd[sort,zav]="$ZAV sql --order 3 $file"
cmd[sort,sort]="sort --parallel=1 -s -t\"\$(printf '\t')\" -k3,3 $file"
cmd[sort,mlr]="mlr --tsv --implicit-tsv-header --headerless-tsv-output sort -f 3 $file"
cmd[sort,sqlite3]="sqlite3 < $work/s.sql"
peers_query=(mlr sqlite3 awk+sort)
peers_distinct=(awk mlr)
peers_sort=(sort mlr sqlite3)
key_query=3 key_distinct=0 key_sort=3

# The same rows from everyone: the same key sequence (or, for distinct, the
# same rows in the same order) and the same rows as sorted sets.
check() {
  local task=$1 key=$2 name out
  shift 2
  bash -c "${cmd[$task,zav]}" >"$work/zav.out"
  sort "$work/zav.out" >"$work/zav.set"
  for name in "$@"; do
    out=$work/$name.out
    bash -c "${cmd[$task,$name]}" >"$out"
    if [ "$key" = 0 ]; then
      cmp -s "$work/zav.out" "$out" || { echo "$task: $name's rows differ from zav's" >&2; exit 1; }
    else
      cmp -s <(cut -f"$key" "$work/zav.out") <(cut -f"$key" "$out") ||
        { echo "$task: $name's key order differs from zav's" >&2; exit 1; }
      cmp -s "$work/zav.set" <(sort "$out") || { echo "$task: $name's rows differ from zav's" >&2; exit 1; }
    fi
  done
  echo "$task: $(wc -l <"$work/zav.out") rows, the same from zav and $*"
}

fastest_ratio() {  # task: times every command, prints the ratios
  local task=$1 name args=()
  shift
  args=(-n zav "${cmd[$task,zav]}")
  for name in "$@"; do args+=(-n "$name" "${cmd[$task,$name]}"); done
  time_against_peers "$task" "${args[@]}"
}

check query "$key_query" "${peers_query[@]}"
check distinct "$key_distinct" "${peers_distinct[@]}"
check sort "$key_sort" "${peers_sort[@]}"
fastest_ratio query "${peers_query[@]}"
fastest_ratio distinct "${peers_distinct[@]}"
fastest_ratio sort "${peers_sort[@]}"

for task in query distinct sort; do
  /usr/bin/time -v bash -c "${cmd[$task,zav]} >/dev/null" 2>"$work/time.log"
  rss_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.log")
  echo "zav $task peak memory: $((rss_kb / 1024)) MiB, $(ratio $((rss_kb * 1024)) "$size") x the file size"
done
