#!/usr/bin/env bash
# Draws one picture of every chart kind from the tables in examples/ into
# docs/gallery/KIND.png with `zav chart`.
#   scripts/gallery.sh [BUILD_DIR [OUT_DIR]]   (default: build docs/gallery)
# ZAV may name another program with the same interface (ZAV_RUNNER, when
# set, is put before it: an emulator for a cross-built zav). Styles are the host's
# style bits (decimal), translated per kind by the library.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
zav=${ZAV:-$build/tools/zav/zav}
out=${2:-docs/gallery}
mkdir -p "$out"
# Each picture goes through the clipboard; keep it out of the user's own.
ZAVLIB_CLIPBOARD_DIR=$(mktemp -d)
export ZAVLIB_CLIPBOARD_DIR
trap 'rm -rf "$ZAVLIB_CLIPBOARD_DIR"' EXIT

chart() {  # KIND ARGS...
  local kind=$1
  shift
  ${ZAV_RUNNER:-} "$zav" chart "$kind" "$@" -o "$out/$kind.png"
  echo "$out/$kind.png"
}

q=examples/quarters.tsv
chart pie     --range B2:E6 --labels A --percent --title "Sales by region" --colors 1,4,2,6,5 $q
chart pie3d   --range B2:E6 --labels A --title "Sales by region" --colors 9,12,10,14,13 $q
chart bar     --range B2:E6 --labels A --legend 1 --style 1 --title "Quarterly sales" \
              --xtitle Region --ytitle Units --colors 1,4,2,6 $q
chart bar3d   --range B2:E6 --labels A --legend 1 --style 9 --title "Quarterly sales, stacked" \
              --xtitle Region --ytitle Units --colors 9,12,10,14 $q
chart gantt   --range B2:C8 --labels A --style 7 --title "Release plan" --xtitle Week \
              --colors 3 examples/tasks.tsv
chart line    --range B2:E6 --labels A --legend 1 --style 3 --title "Quarterly sales" \
              --ytitle Units --colors 1,4,2,6 $q
chart log     --range B2:C9 --labels A --legend 1 --style 3 --title "Growth" \
              --ytitle "Count (log scale)" --colors 5,2 examples/growth.tsv
chart area    --range B2:E6 --labels A --legend 1 --style 5 --title "Quarterly sales, stacked" \
              --ytitle Units --colors 9,12,10,14 $q
chart scatter --range B2:C41 --legend 1 --style 21 --title "Samples with trend" \
              --xtitle Sample --ytitle Value --colors 1,4 examples/samples.tsv
chart polar   --range B2:D9 --labels A --legend 1 --style 1 --title "Wind by direction" \
              --colors 2,6,1 examples/wind.tsv
chart hlc     --range B2:D13 --labels A --legend 1 --style 11 --title "Share price" \
              --ytitle Price --colors 8,4,2 examples/stocks.tsv
