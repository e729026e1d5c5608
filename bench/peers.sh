#!/usr/bin/env bash
# Runs the peer comparisons: every bench/peers/NAME.sh, or only the NAMEs
# given. Each compares a zav command with other tools on the same generated
# file and prints the peers' times as ratios to zav's.
#
#   bench/peers.sh [NAME...]      e.g. bench/peers.sh sum
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
zav_build

scripts=()
if [ $# -eq 0 ]; then
  for s in "$here"/peers/*.sh; do [ -f "$s" ] && scripts+=("$s"); done
else
  for name in "$@"; do
    s=$here/peers/${name%.sh}.sh
    [ -f "$s" ] || { echo "peers: no comparison $s" >&2; exit 2; }
    scripts+=("$s")
  done
fi
[ ${#scripts[@]} -gt 0 ] || { echo "peers: nothing in $here/peers" >&2; exit 2; }

failed=()
for s in "${scripts[@]}"; do
  echo "== $(basename "$s" .sh)"
  bash "$s" || failed+=("$(basename "$s" .sh)")
  echo
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "peers: failed: ${failed[*]}" >&2
  exit 1
fi
