#!/usr/bin/env bash
# Checks a built ZAVLIB.DLL against the ordinal table:
#   - its export table (objdump -p) holds exactly the names of ordinals.tsv,
#     each under its ordinal, and the host hooks by name;
#   - the 32-bit import library keeps the __stdcall names (NAME@N) that a
#     host compiled with zavlib.h links against, importing NAME.
#
#   scripts/win-exports-test.sh DLL IMPORT_LIB ORDINALS OBJDUMP NM POINTER_SIZE
set -euo pipefail
dll=$1 implib=$2 ordinals=$3 objdump=$4 nm=$5 pointer=$6
failures=0

# "ordinal name" of the table, and of the DLL: objdump lists the name
# pointer table as "[index] NAME" with index = ordinal - base.
want=$(grep -E '^[0-9]' "$ordinals" | awk -F'\t' '{ print $1, $2 }' | sort -k2)
got=$("$objdump" -p "$dll" | awk '
  /^Ordinal Base/ { base = $3 }
  /\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
  names && /^\t\[ *[0-9]+\]/ { gsub(/[\[\]]/, " "); print $1 + base, $2; next }
  names && !/^\t/ { names = 0 }' | sort -k2)
hooks=$(printf '%s\n' "$got" | awk '$1 > 100 { print $2 }')
table=$(printf '%s\n' "$got" | awk '$1 <= 100')
if [ "$table" != "$want" ]; then
  echo "export table differs from $ordinals (< table, > DLL):"
  diff <(printf '%s\n' "$want") <(printf '%s\n' "$table") || true
  failures=$((failures + 1))
fi
[ "$hooks" = "ZavSetMessageHook" ] || { echo "host hooks exported: '$hooks'"; failures=$((failures + 1)); }
if [ "$pointer" = 4 ]; then
  # Every __stdcall export is imported through its decorated symbol.
  imports=$("$nm" "$implib" 2>/dev/null)
  for name in $(grep -E '^[0-9]' "$ordinals" | cut -f2); do
    grep -qE " __imp__${name}@[0-9]+$" <<<"$imports" ||
      { echo "import library lacks __imp__${name}@N"; failures=$((failures + 1)); }
  done
fi
[ "$failures" -eq 0 ] && echo "exports: $(printf '%s\n' "$want" | wc -l) names under their ordinals: ok"
exit "$failures"
