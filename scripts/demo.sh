#!/usr/bin/env bash
# The demo of `make demo`: a few statistics of the bundled sales table,
# computed by the zav tool.
#
#   scripts/demo.sh ZAV FILE
set -euo pipefail
zav=${1:?usage: demo.sh ZAV FILE}
file=${2:?usage: demo.sh ZAV FILE}

rows=$(($(wc -l <"$file") - 1))
echo "$file: $rows sales, one per row after the header line"
echo
echo "  \$ zav sum --cols 4:4 $file"
echo "  $("$zav" sum --cols 4:4 "$file")"
echo
echo "The header cells are not numbers, so they take no part."
printf '\n  %-9s %16s %16s\n' "" "Units (col 4)" "Revenue (col 5)"
for op in sum avg max min; do
  printf '  %-9s %16s %16s\n' "$op" "$("$zav" "$op" --cols 4:4 "$file")" \
    "$("$zav" "$op" --cols 5:5 "$file")"
done
echo
echo "Revenue of the rows 2 to 11 only:"
echo "  \$ zav sum --rows 2:11 --cols 5:5 $file"
echo "  $("$zav" sum --rows 2:11 --cols 5:5 "$file")"
echo
echo "Units by region (column 1) and month (column 2), newest first:"
echo "  \$ zav crosstab --row 1 --title 2 --value 4 --rows \"North;East;South;West\" --titles \"Jan;Feb;Mar;Apr;May;Jun\" $file"
"$zav" crosstab --row 1 --title 2 --value 4 --rows "North;East;South;West" \
  --titles "Jan;Feb;Mar;Apr;May;Jun" "$file" | sed 's/^/  /'
echo
