#!/usr/bin/env bash
# zav transpose against datamash transpose on a 2000 x 200 and a 200 x 2000
# matrix of integers (TAB-separated, LF line ends). The outputs are compared
# first; then hyperfine times both commands: one run each after a warm-up run
# (RUNS=N for N runs and a steadier mean).
#
#   bench/peers/transpose.sh [BUILD_DIR]    (default: build)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-1}
zav="$build/tools/zav/zav"
[ -x "$zav" ] || { echo "no $zav: build first (make build)" >&2; exit 1; }

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v datamash >/dev/null || missing+=(datamash)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "missing: ${missing[*]}; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

matrix() {  # rows cols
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
  rows=${shape%x*} cols=${shape#*x}
  in="$work/m$shape.tsv"
  matrix "$rows" "$cols" >"$in"
  "$zav" transpose "$in" >"$work/zav.out"
  datamash transpose <"$in" >"$work/datamash.out"
  if cmp -s "$work/zav.out" "$work/datamash.out"; then
    echo "== $shape ($(wc -c <"$in") bytes): outputs are identical"
  else
    echo "== $shape: outputs differ" >&2
    exit 1
  fi
  # Each reads the file its own way: zav by name, datamash (which takes no
  # file name) from standard input.
  hyperfine --style basic --warmup 1 --runs "$runs" \
    --export-csv "$work/$shape.csv" \
    -n zav "$zav transpose $in" \
    -n datamash "datamash transpose <$in" >"$work/hyperfine.txt" 2>&1
  awk -F, 'NR > 1 { mean[$1] = $2 } END {
    printf "   zav %.1f ms, datamash %.1f ms: zav is %.1fx faster\n",
      mean["zav"] * 1000, mean["datamash"] * 1000, mean["datamash"] / mean["zav"] }' \
    "$work/$shape.csv"
done
