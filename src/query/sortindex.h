// The sort index of the filter's order-by stage: the key cell of every row
// that has the key field, with the row's extent (the layout is in
// cellindex.h; cap 2000 records, growing by 2000).
#ifndef ZAV_QUERY_SORTINDEX_H
#define ZAV_QUERY_SORTINDEX_H

#include <cstdint>

#include "cellindex.h"

namespace zav {

inline constexpr int32_t kSortIndexStep = 2000;

// Handle of a new sort index over column `col` (unlocked, owned by the
// caller), or 0 after the memory error was shown. The separator in TAB must
// be set.
// `length`, when known (not -1), is the text's length: no zero need follow it.
HGLOBAL BuildSortFilterDataIndex(const char *lpData, int32_t col, int32_t length = -1);

// Whether the block of a sort index of `records` records, grown as the
// builders grow it, stays within the 2 GiB a block may hold.
bool SortIndexFits(int64_t records);

// The record at byte 32*row: the record of row `row` when every row holds
// the key field. nullptr when that lies beyond the block.
cell_info *GetOneSortLineSize(const IndexView &lpIndex, int32_t row);

}  // namespace zav

#endif  // ZAV_QUERY_SORTINDEX_H
