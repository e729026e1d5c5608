#!/usr/bin/env bash
# Runs a Windows program of a build tree under Wine, headless: the emulator
# of the cross builds (CMAKE_CROSSCOMPILING_EMULATOR), so ctest and
# gtest_discover_tests run the test programs through it.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# - One Wine prefix per build tree (BUILD/wine-prefix), made once under a
#   lock so that parallel tests do not race to create it: the null graphics
#   driver (no X server), no crash dialog (a crash ends the program).
# - One persistent wineserver per prefix, so that each run does not pay for
#   starting one.
# - The program's standard output and error are written to files and printed
#   here once it has ended: Wine's helper processes would otherwise hold
#   ctest's pipes open. Wine's own messages go to BUILD/wine-prefix.log.
# - A program that Wine could not start at all is started again (twice at
#   most).
# The exit status is the program's.
set -uo pipefail
program=${1:?usage: wine-run.sh PROGRAM [ARGS...]}
shift

# The build tree: the nearest folder above the program with a CMakeCache.txt.
dir=$(cd "$(dirname "$program")" && pwd)
while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
[ -f "$dir/CMakeCache.txt" ] || { echo "wine-run: $program is in no build tree" >&2; exit 2; }

export WINEPREFIX="$dir/wine-prefix"
export WINEDEBUG=${WINEDEBUG:--all}
# No installer prompts for the .NET and HTML engines Wine would offer.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
log="$dir/wine-prefix.log"

{
  flock 9
  if [ ! -f "$WINEPREFIX/.zav-ready" ]; then
    rm -rf "$WINEPREFIX"
    {
      wineboot --init &&
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f &&
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
        wineserver -w
    } >>"$log" 2>&1 9>&- || { echo "wine-run: making $WINEPREFIX failed (see $log)" >&2; exit 2; }
    touch "$WINEPREFIX/.zav-ready"
  fi
  # Starts the server unless one runs; it stays a minute after its last
  # client. It must not inherit the lock, or it would hold it for its life.
  wineserver -p60 >>"$log" 2>&1 9>&- || true
} 9>"$dir/wine-prefix.lock"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# When Wine cannot map the program at its start (a machine short of memory
# for a moment), it hands the file to its shell instead, which fails with
# "ShellExecuteEx failed": the program never ran, so it is started again.
for attempt in 1 2 3; do
  wine "$program" "$@" </dev/null >"$out" 2>"$err"
  status=$?
  [ "$status" -ne 0 ] && grep -q 'ShellExecuteEx failed' "$out" "$err" || break
  echo "wine-run: $program did not start (attempt $attempt), starting it again" >>"$log"
  sleep 1
done
cat "$out"
# What Wine itself says ("wine: ...", "0024:fixme:...") goes to the log.
grep -E '^(wine: |wine client error|[0-9a-f]{4}:(fixme|err|warn|trace):)' "$err" >>"$log"
grep -vE '^(wine: |wine client error|[0-9a-f]{4}:(fixme|err|warn|trace):)' "$err" >&2
exit $status
