#!/usr/bin/env bash
# Cross table of 1M generated records (50 headings x 12 titles, the values of
# column 3 collected per cell) by zav, datamash and Miller, in one hyperfine
# run. The outputs are compared first: every cell's set of values must be
# the same (zav lists them newest first, the others oldest first).
#   RECORDS=n  number of records (default 1000000)
set -euo pipefail
. "$(dirname "$0")/records_common.sh"
need hyperfine:hyperfine datamash:datamash mlr:miller gawk:gawk mawk:mawk

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
records "$work/records.tsv" "${RECORDS:-1000000}"

zav_cmd="$zav crosstab --row 1 --title 2 --value 3 $work/records.tsv"
datamash_cmd="datamash -s crosstab 1,2 collapse 3 < $work/records.tsv"
mlr_cmd="mlr --tsv --implicit-tsv-header cut -f 1,2,3 then nest --implode --values --across-records --nested-fs , -f 3 then reshape -s 2,3 then unsparsify $work/records.tsv"

# One line per non-empty cell: heading, title, its values sorted.
cells() {
  gawk -F'\t' 'NR == 1 { for (i = 2; i <= NF; i++) title[i] = $i; next }
    { for (i = 2; i <= NF; i++) if ($i != "" && $i != "N/A" && (i in title)) {
        n = split($i, v, ","); asort(v); s = v[1]
        for (k = 2; k <= n; k++) s = s "," v[k]
        print $1 "\t" title[i] "\t" s } }' | LC_ALL=C sort
}
bash -c "$zav_cmd" | cells > "$work/zav.cells"
bash -c "$datamash_cmd" | cells > "$work/datamash.cells"
bash -c "$mlr_cmd" | cells > "$work/mlr.cells"
for peer in datamash mlr; do
  if cmp -s "$work/zav.cells" "$work/$peer.cells"; then
    echo "same cross table: zav and $peer ($(wc -l < "$work/zav.cells") cells)"
  else
    echo "DIFFERENT cross tables: zav and $peer" >&2
    exit 1
  fi
done

hyperfine --warmup 1 --runs "${RUNS:-5}" -N --export-markdown "${MARKDOWN:-/dev/null}" \
  -n zav "$zav_cmd" \
  -n "datamash -s crosstab" "bash -c '$datamash_cmd'" \
  -n "mlr nest+reshape" "$mlr_cmd"
