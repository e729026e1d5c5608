#!/usr/bin/env bash
# The long fuzz campaign, by hand: every libFuzzer harness of the fuzz tree
# in turn, MINUTES each (default 10), on a corpus that grows from run to run
# outside the repository. Prints, per harness, the executions, the coverage
# of its corpus afterwards and what it found; fails when any harness found a
# crash, a leak or a sanitizer report (every report stops a harness: the
# tree is built with -fno-sanitize-recover=all).
#
#   scripts/fuzz-long.sh [--merge] [--only NAME[,NAME...]] [MINUTES]
#
#   MINUTES of 0 runs no fuzzing: only the coverage report (and the merge).
#   --merge       afterwards, add the inputs of the kept corpus that reach
#                 code the seed corpus fuzz/corpus/NAME does not (libFuzzer's
#                 merge on edges alone, not hit counts, so that the seeds stay
#                 few; at most MAX_LEN bytes each)
#   --only        run only the named harnesses (aggregates, chart, ...)
#
# Environment:
#   ZAV_FUZZ_BUILD    the fuzz tree (default build-fuzz; `make fuzz` builds it)
#   ZAV_FUZZ_CORPUS   where the corpora and findings are kept
#                     (default ~/.cache/zavlib-fuzz): NAME/ the corpus,
#                     findings/NAME-* crashing inputs, logs/NAME/ the logs
#   ZAV_FUZZ_JOBS     parallel workers per harness (default 4)
#   ZAV_FUZZ_RUNS     stop a harness after about this many executions
#                     (all workers together) even before MINUTES are over
#   MAX_LEN           largest input (default 4096)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
merge=0
only=""
minutes=10
while [ $# -gt 0 ]; do
  case $1 in
    --merge) merge=1 ;;
    --only) only=${2:?--only needs names}; shift ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) minutes=$1 ;;
  esac
  shift
done
case $minutes in ''|*[!0-9]*) echo "fuzz-long: MINUTES must be a whole number" >&2; exit 2 ;; esac
build=${ZAV_FUZZ_BUILD:-$root/build-fuzz}
store=${ZAV_FUZZ_CORPUS:-$HOME/.cache/zavlib-fuzz}
jobs=${ZAV_FUZZ_JOBS:-4}
runs=${ZAV_FUZZ_RUNS:-}
max_len=${MAX_LEN:-4096}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

harnesses=()
for f in "$build"/fuzz/*_fuzz; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
  harnesses+=("$f")
done
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "fuzz-long: no harness in $build/fuzz (build the fuzz tree: make fuzz)" >&2
  exit 1
fi

mkdir -p "$store/findings"
failed=()
summary=()
for f in "${harnesses[@]}"; do
  name=$(basename "$f" _fuzz)
  corpus="$store/$name"
  logs="$store/logs/$name"
  mkdir -p "$corpus" "$logs"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  per_job=()
  [ -n "$runs" ] && per_job=(-runs=$(( (runs + jobs - 1) / jobs )))
  status=0
  if [ "$minutes" -gt 0 ]; then
    rm -f "$logs"/fuzz-*.log
    echo "fuzz-long $name: $minutes min, $jobs workers, corpus $corpus"
    # Workers run in the log folder: -jobs writes fuzz-K.log to the current one.
    (cd "$logs" && "$f" -jobs="$jobs" -workers="$jobs" -max_total_time=$((minutes * 60)) \
       "${per_job[@]}" -max_len="$max_len" -print_final_stats=1 \
       -artifact_prefix="$store/findings/$name-" "$corpus" "${seeds[@]}" \
       >"$logs/main.log" 2>&1) || status=$?
  fi
  execs=0
  for log in "$logs"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ -z "$n" ]; then  # a worker that stopped on a finding prints no stats
      n=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
    fi
    execs=$((execs + ${n:-0}))
  done
  # Coverage of the corpus as it is now, measured by one pass over it.
  cov=$("$f" -runs=0 -max_len="$max_len" "$corpus" 2>&1 | grep -o 'INITED cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -n 1 || true)
  found=$( (grep -l -E 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|deadly signal' "$logs"/fuzz-*.log 2>/dev/null || true) | wc -l)
  line="$name: $execs executions, ${cov#INITED }, $found worker(s) with findings"
  summary+=("$line")
  echo "fuzz-long $line"
  if [ "$found" -ne 0 ] || [ "$status" -ne 0 ]; then
    failed+=("$name")
    grep -h -m 3 -E 'ERROR:|runtime error:|deadly signal|Test unit written' "$logs"/fuzz-*.log >&2 || true
  fi
  if [ "$merge" -eq 1 ]; then
    mkdir -p "$root/fuzz/corpus/$name"
    before=$(ls "$root/fuzz/corpus/$name" | wc -l)
    "$f" -merge=1 -use_counters=0 -use_value_profile=0 -max_len="$max_len" \
      "$root/fuzz/corpus/$name" "$corpus" >"$logs/merge.log" 2>&1
    echo "fuzz-long $name: $(( $(ls "$root/fuzz/corpus/$name" | wc -l) - before )) inputs added to fuzz/corpus/$name"
  fi
done
echo "== fuzz-long summary ($minutes min per harness)"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz-long: findings in ${failed[*]} (inputs in $store/findings)" >&2
  exit 1
fi
