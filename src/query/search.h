// String search over a rectangle of cells.
#ifndef ZAV_QUERY_SEARCH_H
#define ZAV_QUERY_SEARCH_H

#include <cstdint>

namespace zav {

// Option bits of the search.
inline constexpr int16_t kSearchByColumn = 1;   // column by column, else row by row
inline constexpr int16_t kSearchCase = 2;       // case-sensitive, else ASCII-folded
inline constexpr int16_t kSearchPart = 4;       // anywhere in the cell, else whole cell

// A cell is compared on its first kSearchCellCut bytes.
inline constexpr int32_t kSearchCellCut = 1000;

// Visits the cells from (row, col) to the last row and column of the
// table, its text being `length` bytes (its zero at lpData[length]), and
// replaces the block by the match list (row, separator, column, CR LF per
// hit, in visiting order); returns the number of hits. 0 and the block as
// it was after a memory error or when the list would not fit in `size`.
// The separator must be set and the end of the block repaired. With
// `zero_found`, the text is checked for zero bytes too (in the pass that
// finds the hits where it can): for one, *zero_found is set, nothing is
// reported and the block is as it was.
int32_t SearchStringProc(char *lpData, int32_t size, int32_t length, const char *SearStr,
                         int32_t row, int32_t col, int16_t option, bool *zero_found = nullptr);

// The whole export on a text of `length` bytes: argument check, wait
// cursor, separator, end repair, search. With check_zero, a text that holds
// a zero byte is refused as ZAV_BAD_INPUT (ReportStatus) before anything
// else is reported, the block left as it was.
int32_t ZavSearchString_C(char *lpData, int32_t size, int32_t length, const char *SearStr,
                          int32_t row, int32_t col, int16_t option, const char *lpSep,
                          bool check_zero);

}  // namespace zav

#endif  // ZAV_QUERY_SEARCH_H
