#!/usr/bin/env bash
# The floor of every single-pass command: one read of the sales table (1M
# rows by default) by cat, its output piped through a second cat as the
# search peers' output is, and wc -l, in one hyperfine run.
#
#   bench/peers/pass.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
rows=${1:-${ROWS:-1000000}}
need_packages hyperfine coreutils
zav_build
file=$(sales_table "$rows")
# zav's line is its fastest command (the sum of one column), for the ratio.
time_against_peers "one pass" -n zav "$ZAV sum --cols 5:5 $file.crlf" -n cat "cat $file.crlf" \
  -n "cat | cat" "cat $file.crlf | cat" -n "wc -l" "wc -l $file.crlf"
peer_row "one pass over the file (zav: sum)" "$ZAV_MEAN" "$FASTEST_NAME" "$FASTEST_MEAN" - -
