#!/usr/bin/env bash
# The table operations' benchmarks (Google Benchmark, bench/*_bench.cpp) of
# the Linux build beside the same benchmarks of the 32-bit and 64-bit
# Windows builds run under Wine, with each Windows time as a ratio to the
# Linux one, so that a slowdown of the Win32 backend shows. The Windows
# programs come from scripts/win-benchmark.sh.
#
#   scripts/bench-win.sh LINUX_BUILD WIN32_BUILD WIN64_BUILD [FILTER]
#
# FILTER is a --benchmark_filter regular expression (default: the table
# operations on one thread).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=${1:?usage: bench-win.sh LINUX_BUILD WIN32_BUILD WIN64_BUILD [FILTER]}
win32=${2:?usage: bench-win.sh LINUX_BUILD WIN32_BUILD WIN64_BUILD [FILTER]}
win64=${3:?usage: bench-win.sh LINUX_BUILD WIN32_BUILD WIN64_BUILD [FILTER]}
filter=${4:-'^BM_(GetSum|GetAverage|GetMax|Where|Select|Query|Order(Text|Float|Integer)|Distinct|Transpose|InsertRow|InsertCol|Template|Search(RarePart|FrequentPart|WholeCell)|BuildFilterDataIndex)(/|$)'}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(--benchmark_filter="$filter" --benchmark_min_time=0.2 --benchmark_color=false)

# NAME,real time in ns per line, from Google Benchmark's console table (its
# CSV form refuses benchmarks with different counters).
times() {
  tr -d '\r' | awk '/^BM_/ && NF >= 3 {
    t = $2; u = $3
    if (u == "us") t *= 1e3; else if (u == "ms") t *= 1e6; else if (u == "s") t *= 1e9
    printf "%s,%.0f\n", $1, t }'
}

"$linux/bench/zav_bench" "${args[@]}" 2>/dev/null | times >"$work/linux"
"$root/scripts/wine-run.sh" "$win32/bin/zav_bench.exe" "${args[@]}" 2>/dev/null | times >"$work/x86"
"$root/scripts/wine-run.sh" "$win64/bin/zav_bench.exe" "${args[@]}" 2>/dev/null | times >"$work/x64"

printf '%-46s %12s %12s %12s %7s %7s\n' benchmark linux_ns x86_ns x64_ns x86/lx x64/lx
join -t, <(sort "$work/linux") <(join -t, <(sort "$work/x86") <(sort "$work/x64")) 2>/dev/null |
  awk -F, '{ printf "%-46s %12d %12d %12d %7.2f %7.2f\n", $1, $2, $3, $4, $3 / $2, $4 / $2 }' |
  sort
