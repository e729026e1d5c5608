// Transpose through the cell index.
//
// Result row c holds the cells (1, c) ... (NbRow, c) of the index's lookups,
// split by the separator and ended by CR LF. The lookups are made in the
// index's own order (row by row) and each cell is written straight to its
// place in the result: a first pass sums the text of every column, which
// gives where each result row starts; the second pass appends every cell to
// its result row. Text after the block's last CR LF, which the index does not
// see, is carried over at the end.
#include "transpose.h"

#include <cstring>

#include "block.h"
#include "datablock.h"
#include "frame.h"

namespace zav {

InvertResult InvertProc(char *lpData, int32_t size, const IndexView &lpIndex) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size));
  if (!work) {
    ErrMsg();
    return InvertResult::kNoMemory;
  }
  const int32_t nb_row = lpIndex.NbRow(), nb_col = lpIndex.NbCol();
  // Where each result row's next cell goes.
  GlobalBlock places = GlobalBlock::Alloc(static_cast<uint32_t>(nb_col > 0 ? nb_col : 1) * 8);
  if (!places) {
    ErrMsg();
    return InvertResult::kNoMemory;
  }
  WaitCursor wait;
  const int32_t length = static_cast<int32_t>(std::strlen(lpData));
  const int32_t rows_end = RowsLength(lpData, length);
  const int64_t tail = length - rows_end;
  // Every result row has NbRow - 1 separators and a CR LF.
  int64_t total = static_cast<int64_t>(nb_col) * (nb_row + 1) + tail;
  if (total > size - 1) return InvertResult::kNoFit;

  auto *place = reinterpret_cast<int64_t *>(places.Lock());
  const auto cell_at = [&](int64_t k) {
    const cell_info *r = lpIndex.Record(k);
    return r != nullptr ? *r : cell_info{};
  };
  for (int32_t r = 0; r < nb_row; ++r) {
    const int64_t base = static_cast<int64_t>(r) * nb_col;
    for (int32_t c = 0; c < nb_col; ++c) place[c] += cell_at(base + c).size;
  }
  for (int32_t c = 0; c < nb_col; ++c) total += place[c];
  if (total > size - 1) return InvertResult::kNoFit;

  int64_t start = 0;
  for (int32_t c = 0; c < nb_col; ++c) {
    const int64_t row_length = place[c] + nb_row + 1;
    place[c] = start;
    start += row_length;
  }
  char *out = work.Lock();
  const char sep = TAB[0];
  for (int32_t r = 0; r < nb_row; ++r) {
    const int64_t base = static_cast<int64_t>(r) * nb_col;
    const bool last = r == nb_row - 1;
    for (int32_t c = 0; c < nb_col; ++c) {
      const cell_info cell = cell_at(base + c);
      char *p = out + place[c];
      if (cell.size > 0) std::memcpy(p, lpData + cell.offset, static_cast<size_t>(cell.size));
      p += cell.size;
      if (last) {
        p[0] = '\r';
        p[1] = '\n';
        p += 2;
      } else {
        *p++ = sep;
      }
      place[c] = p - out;
    }
  }
  std::memcpy(out + start, lpData + rows_end, static_cast<size_t>(tail));
  std::memcpy(lpData, out, static_cast<size_t>(total));
  lpData[total] = 0;
  return InvertResult::kDone;
}

int32_t ZavMatrixTranspose_C(char *lpData, int32_t size, const char *lpSep) {
  if (!ValidBlock(lpData, size)) return 0;
  FilterInit(lpSep);
  if (!CheckEndOfFile(lpData, size)) {
    NoFitMsg();
    return 0;
  }
  Index index(BuildFilterDataIndex(lpData));
  if (!index) return 0;
  switch (InvertProc(lpData, size, index.view())) {
    case InvertResult::kNoFit:
      NoFitMsg();
      return 0;
    case InvertResult::kNoMemory:  // the block stays as it was
    case InvertResult::kDone:
      return 1;
  }
  return 1;
}

}  // namespace zav
