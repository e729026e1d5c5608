#!/usr/bin/env bash
# Runs the peer comparisons: every bench/peers/NAME.sh, or only the NAMEs
# given. Each checks that zav and its peers give the same result, times
# them, and prints the peers' times as ratios to zav's; at the end one table
# sums them up: per task zav's time, the fastest file tool's, its ratio
# (peer time / zav time: above 1, zav is faster), zav's time with one
# thread (--threads 1) and the fastest file tool's ratio to it, DuckDB's
# in-process query time and its ratio, and zav's peak memory.
#
#   bench/peers.sh [NAME...]      e.g. bench/peers.sh sum search
#   ROWS=n RUNS=n                 table rows (default 1000000), timed runs
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/peers-common.sh
. "$here/peers-common.sh"
zav_build

scripts=()
if [ $# -eq 0 ]; then
  # The order of the summary table; then any other comparison.
  for name in sum sql crosstab transpose search pass; do
    [ -f "$here/peers/$name.sh" ] && scripts+=("$here/peers/$name.sh")
  done
  for s in "$here"/peers/*.sh; do
    case " sum sql crosstab transpose search pass " in *" $(basename "$s" .sh) "*) continue ;; esac
    scripts+=("$s")
  done
else
  for name in "$@"; do
    s=$here/peers/${name%.sh}.sh
    [ -f "$s" ] || { echo "peers: no comparison $s" >&2; exit 2; }
    scripts+=("$s")
  done
fi
[ ${#scripts[@]} -gt 0 ] || { echo "peers: nothing in $here/peers" >&2; exit 2; }

PEERS_ROWS=$(mktemp)
export PEERS_ROWS
trap 'rm -f "$PEERS_ROWS"' EXIT
failed=()
for s in "${scripts[@]}"; do
  echo "== $(basename "$s" .sh)"
  bash "$s" || failed+=("$(basename "$s" .sh)")
  echo
done

echo "zav ${ZAV_LABEL:-$(git -C "$ZAV_ROOT" rev-parse --short HEAD 2>/dev/null || echo "?")}, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
awk -F'|' '
  function ms(s) { return s == "" || s == "-" ? "-" : sprintf("%.1f", s * 1000) }
  function r(a, b) { return (a == "" || a == "-" || b == "" || b == "-" || b <= 0) ? "-" : sprintf("%.2f", a / b) }
  function rd(d, b) { return d == "-" ? "-" : r(d / 1000, b) }
  function line(a, b, c, d, e, f, g, h, i, j) {
    printf "| %-44s | %8s | %-22s | %8s | %6s | %8s | %6s | %10s | %6s | %8s |\n", a, b, c, d, e, f, g, h, i, j
  }
  BEGIN { line("task", "zav ms", "fastest file tool", "ms", "ratio", "1 thread", "ratio", "DuckDB ms", "ratio", "zav MiB")
          printf "|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", "----------------------------------------------",
            "----------", "------------------------", "----------", "--------", "----------", "--------",
            "------------", "--------", "----------" }
  { line($1, ms($2), $3, ms($4), r($4, $2), ms($7), r($4, $7), $5, rd($5, $2), $6) }' "$PEERS_ROWS"

if [ ${#failed[@]} -ne 0 ]; then
  echo "peers: failed: ${failed[*]}" >&2
  exit 1
fi
