#!/usr/bin/env bash
# zav transpose against datamash transpose on a 2000 x 200 and a 200 x 2000
# matrix of integers (TAB-separated; zav reads the CR LF twin), timed with
# hyperfine in one run per shape. Checks first that both print the same
# table, then prints each mean time and datamash's time as a ratio to zav's
# (above 1: zav is faster). datamash takes no file name: it reads standard
# input.
#
#   bench/peers/transpose.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
need_packages hyperfine datamash time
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
  sed 's/$/\r/' "$file" >"$file.crlf"
  zav_cmd="$ZAV transpose $file.crlf"
  datamash_cmd="datamash transpose < $file"
  bash -c "$zav_cmd" | tr -d '\r' >"$work/zav.out"
  bash -c "$datamash_cmd" | cmp -s "$work/zav.out" - ||
    { echo "transpose $shape: zav and datamash print different tables" >&2; exit 1; }
  echo "transpose $shape ($(stat -c %s "$file") bytes): the same table from zav and datamash"
  RUNS=${RUNS:-10} time_against_peers "transpose $shape" -n zav "$zav_cmd" -n datamash "$datamash_cmd"
  peer_row "transpose $shape" "$ZAV_MEAN" "$FASTEST_NAME" "$FASTEST_MEAN" - "$(peak_mib "$zav_cmd")"
done
