#!/usr/bin/env bash
# Runs every libFuzzer harness built in BUILD_DIR/fuzz (each NAME_fuzz) for a
# fixed number of executions on small inputs, starting from its seed corpus
# fuzz/corpus/NAME when there is one. Fails when any harness finds a crash,
# a leak or a sanitizer report, or when no harness was built.
#
#   scripts/fuzz-smoke.sh BUILD_DIR [RUNS] [MAX_LEN]
set -euo pipefail
build=${1:?usage: fuzz-smoke.sh BUILD_DIR [RUNS] [MAX_LEN]}
runs=${2:-200000}
max_len=${3:-512}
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
failed=()
for f in "${harnesses[@]}"; do
  name=$(basename "$f" _fuzz)
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  start=$SECONDS
  if "$f" -runs="$runs" -max_len="$max_len" -seed=1 -print_final_stats=0 \
       -artifact_prefix="$work/$name-" "$corpus" "${seeds[@]}" >"$work/$name.log" 2>&1; then
    echo "fuzz $name: $runs runs, no failure ($((SECONDS - start)) s)"
  else
    echo "fuzz $name: FAILED" >&2
    tail -n 40 "$work/$name.log" >&2
    for a in "$work/$name-"*; do
      [ -f "$a" ] && mkdir -p "$build/fuzz-crashes" && cp "$a" "$build/fuzz-crashes/" && echo "  crashing input kept in $build/fuzz-crashes/$(basename "$a")" >&2
    done
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz-smoke: ${#failed[@]} of ${#harnesses[@]} harnesses failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz-smoke: ${#harnesses[@]} harnesses, $runs runs each, no failure"
