#!/usr/bin/env bash
# Runs every libFuzzer harness built in BUILD_DIR/fuzz (each NAME_fuzz) for a
# fixed number of executions on small inputs, starting from its seed corpus
# fuzz/corpus/NAME when there is one. Fails when any harness finds a crash,
# a leak or a sanitizer report, or when no harness was built.
#
# Up to JOBS harnesses run at a time (each on one thread, with its own seed
# and corpus, so the runs are the same as one after another).
#
#   scripts/fuzz-smoke.sh BUILD_DIR [RUNS] [MAX_LEN] [JOBS]
set -euo pipefail
build=${1:?usage: fuzz-smoke.sh BUILD_DIR [RUNS] [MAX_LEN] [JOBS]}
runs=${2:-100000}
max_len=${3:-512}
jobs=${4:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
# Any sanitizer report ends the harness with a failure (the tree is also built
# with -fno-sanitize-recover=all).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

harnesses=()
for f in "$build"/fuzz/*_fuzz; do
  [ -f "$f" ] && [ -x "$f" ] && harnesses+=("$f")
done
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "fuzz-smoke: no harness in $build/fuzz" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One harness; its report goes to $work/NAME.result, its status is the run's.
fuzz_one() {
  local f=$1 name corpus start
  name=$(basename "$f" _fuzz)
  corpus="$work/$name"
  mkdir -p "$corpus"
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  start=$SECONDS
  if "$f" -runs="$runs" -max_len="$max_len" -seed=1 -print_final_stats=0 \
       -artifact_prefix="$work/$name-" "$corpus" "${seeds[@]}" >"$work/$name.log" 2>&1; then
    echo "fuzz $name: $runs runs, no failure ($((SECONDS - start)) s)" >"$work/$name.result"
  else
    {
      echo "fuzz $name: FAILED"
      tail -n 40 "$work/$name.log"
      for a in "$work/$name-"*; do
        [ -f "$a" ] && mkdir -p "$build/fuzz-crashes" && cp "$a" "$build/fuzz-crashes/" &&
          echo "  crashing input kept in $build/fuzz-crashes/$(basename "$a")"
      done
    } >"$work/$name.result"
    return 1
  fi
}

running=0
for f in "${harnesses[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$f" &
  running=$((running + 1))
done
wait || true
failed=()
for f in "${harnesses[@]}"; do
  name=$(basename "$f" _fuzz)
  if grep -q "^fuzz $name: FAILED" "$work/$name.result" 2>/dev/null || [ ! -f "$work/$name.result" ]; then
    cat "$work/$name.result" >&2 2>/dev/null || echo "fuzz $name: FAILED (no result)" >&2
    failed+=("$name")
  else
    cat "$work/$name.result"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz-smoke: ${#failed[@]} of ${#harnesses[@]} harnesses failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz-smoke: ${#harnesses[@]} harnesses, $runs runs each, no failure"
