#!/usr/bin/env bash
# zav transpose against datamash transpose on a 2000 x 200 and a 200 x 2000
# matrix of integers (TAB-separated, LF line ends), timed with hyperfine in
# one run per shape. Checks first that both print the same bytes, then prints
# each mean time and datamash's time as a ratio to zav's (above 1: zav is
# faster; target: 2 or more). zav reads the file by name, datamash (which
# takes no file name) from standard input.
#
#   bench/peers/transpose.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
need_packages hyperfine datamash
zav_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

matrix() {  # ROWS COLS: random integers below 100000
  awk -v rows="$1" -v cols="$2" 'BEGIN {
    srand(7)
    for (r = 0; r < rows; r++) {
      line = int(rand() * 100000)
      for (c = 1; c < cols; c++) line = line "\t" int(rand() * 100000)
      print line
    }
  }'
}

for shape in 2000x200 200x2000; do
  file="$work/matrix-$shape.tsv"
  matrix "${shape%x*}" "${shape#*x}" >"$file"
  "$ZAV" transpose "$file" >"$work/zav.out"
  datamash transpose <"$file" >"$work/datamash.out"
  if ! cmp -s "$work/zav.out" "$work/datamash.out"; then
    echo "transpose $shape: zav and datamash print different tables" >&2
    exit 1
  fi
  hyperfine --style basic --warmup 2 --min-runs 10 --export-csv "$work/times.csv" \
    -n zav "$ZAV transpose $file" -n datamash "datamash transpose < $file" \
    >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }
  # command,mean,stddev,median,user,system,min,max
  zav_mean=$(awk -F, '$1 == "zav" { print $2 }' "$work/times.csv")
  peer_mean=$(awk -F, '$1 == "datamash" { print $2 }' "$work/times.csv")
  printf '%s (%s bytes, same output): zav %.1f ms, datamash %.1f ms, datamash / zav = %s (target: 2 or more)\n' \
    "$shape" "$(stat -c %s "$file")" "$(awk -v m="$zav_mean" 'BEGIN { print m * 1000 }')" \
    "$(awk -v m="$peer_mean" 'BEGIN { print m * 1000 }')" "$(ratio "$peer_mean" "$zav_mean")"
done
