#!/usr/bin/env bash
# Case-insensitive search for a part of the cell over every cell of 1M
# generated records, by zav and by awk programs (mawk, gawk) that report the
# same row and column pairs, in one hyperfine run. The outputs are compared
# first.
#   RECORDS=n  number of records (default 1000000); TEXT=the search text
set -euo pipefail
. "$(dirname "$0")/records_common.sh"
need hyperfine:hyperfine gawk:gawk mawk:mawk

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
records "$work/records.tsv" "${RECORDS:-1000000}"
text=${TEXT:-ITEM4242}

zav_cmd="$zav search $text --part $work/records.tsv"
awk_prog='BEGIN { s = toupper(s) } { for (i = 1; i <= NF; i++) if (index(toupper($i), s)) print NR "\t" i }'
mawk_cmd="mawk -F'\t' -v s=$text '$awk_prog' $work/records.tsv"
gawk_cmd="gawk -F'\t' -v s=$text '$awk_prog' $work/records.tsv"

bash -c "$zav_cmd" > "$work/zav.out"
for peer in mawk gawk; do
  cmd_var="${peer}_cmd"
  bash -c "${!cmd_var}" > "$work/$peer.out"
  if cmp -s "$work/zav.out" "$work/$peer.out"; then
    echo "same hits: zav and $peer ($(wc -l < "$work/zav.out") lines)"
  else
    echo "DIFFERENT hits: zav and $peer" >&2
    exit 1
  fi
done

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-markdown "${MARKDOWN:-/dev/null}" \
  -n zav "$zav_cmd" -n mawk "$mawk_cmd" -n gawk "$gawk_cmd"
