#!/usr/bin/env bash
# Checks a built ZAVLIB.DLL against the ordinal table:
#   - its export table (objdump -p) holds exactly the names of ordinals.tsv,
#     each under its ordinal, and the host API (host_api.txt) from ordinal
#     101 on, in the order of that list, and the functions of zav.h from
#     ordinal 201 on, in name order;
#   - the 32-bit import library keeps the __stdcall names (NAME@N) that a
#     host compiled with zavlib.h links against, importing NAME;
#   - the DLL imports none of the byte searches and copies that the backend
#     defines itself (platform/win32/byte_search.cpp): under Wine the C
#     runtime's searches look at one byte per step.
#
#   scripts/win-exports-test.sh DLL IMPORT_LIB ORDINALS HOST_API ZAV_H OBJDUMP NM POINTER_SIZE
set -euo pipefail
dll=$1 implib=$2 ordinals=$3 host_api=$4 zav_h=$5 objdump=$6 nm=$7 pointer=$8
failures=0

# "ordinal name" of the table, and of the DLL: objdump lists the name
# pointer table as "[index] NAME" with index = ordinal - base.
want=$(grep -E '^[0-9]' "$ordinals" | awk -F'\t' '{ print $1, $2 }' | sort -k2)
got=$("$objdump" -p "$dll" | awk '
  /^Ordinal Base/ { base = $3 }
  /\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
  names && /^\t\[ *[0-9]+\]/ { gsub(/[\[\]]/, " "); print $1 + base, $2; next }
  names && !/^\t/ { names = 0 }' | sort -k2)
hooks=$(printf '%s\n' "$got" | awk '$1 > 100 && $1 <= 200' | sort -n)
want_hooks=$(grep -E '^[A-Za-z]' "$host_api" | awk '{ print 101 + n++, $1 }')
modern=$(printf '%s\n' "$got" | awk '$1 > 200' | sort -n)
want_modern=$(grep -E '^[a-z].*\bzav_[a-z0-9_]+\(' "$zav_h" | grep -oE '\bzav_[a-z0-9_]+\(' |
  tr -d '(' | LC_ALL=C sort -u | awk '{ print 201 + n++, $1 }')
table=$(printf '%s\n' "$got" | awk '$1 <= 100')
if [ "$table" != "$want" ]; then
  echo "export table differs from $ordinals (< table, > DLL):"
  diff <(printf '%s\n' "$want") <(printf '%s\n' "$table") || true
  failures=$((failures + 1))
fi
if [ "$hooks" != "$want_hooks" ]; then
  echo "host API differs from $host_api (< list, > DLL):"
  diff <(printf '%s\n' "$want_hooks") <(printf '%s\n' "$hooks") || true
  failures=$((failures + 1))
fi
if [ -z "$want_modern" ] || [ "$modern" != "$want_modern" ]; then
  echo "modern API differs from $zav_h (< header, > DLL):"
  diff <(printf '%s\n' "$want_modern") <(printf '%s\n' "$modern") || true
  failures=$((failures + 1))
fi
if [ "$pointer" = 4 ]; then
  # Every __stdcall export is imported through its decorated symbol.
  imports=$("$nm" "$implib" 2>/dev/null)
  for name in $(grep -E '^[0-9]' "$ordinals" | cut -f2); do
    grep -qE " __imp__${name}@[0-9]+$" <<<"$imports" ||
      { echo "import library lacks __imp__${name}@N"; failures=$((failures + 1)); }
  done
fi
# The names that the import table lists under a DLL, one a line.
imported=$("$objdump" -p "$dll" | awk '/^\tDLL Name:/ { dll = 1; next } dll && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $NF }')
for name in strlen strnlen memchr strchr memcpy; do
  if grep -qx "$name" <<<"$imported"; then
    echo "the DLL imports $name from the C runtime, not the backend's own"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "exports: $(printf '%s\n' "$want" | wc -l) names under their ordinals: ok"
exit "$failures"
