// Transpose.
//
// Result row c holds the cells (1, c) ... (NbRow, c) as the cell index looks
// them up: field k of the block in reading order is cell (k / NbCol + 1,
// k % NbCol + 1), whatever the number of fields of its own row, so the cells
// of a short row shift into the rows after it; fields beyond NbRow * NbCol
// are never looked up, and cells beyond the last field are empty.
//
// Rather than looking the cells up column by column, the block is read twice
// in text order with no index: the first pass sums the bytes of every result
// row, which gives where each starts; the second appends every field to its
// result row. Text after the block's last CR LF is carried over at the end.
// A large block is read in parts of whole rows side by side: the first pass
// sums each part's bytes per column, which gives where each part's cells
// of every result row start, and the second writes them there.
#include "transpose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "simd.h"
#include "threads.h"

namespace zav {

namespace {

// Copies a cell: most are short, and a call to memcpy would cost more than
// the copy. Touches no byte outside [src, src + n) and [dst, dst + n).
inline void CopyCell(char *dst, const char *src, int32_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else if (n > 16) {
    std::memcpy(dst, src, static_cast<size_t>(n));
  } else {
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

// The cells of the rows in [part.begin, part.end) as WalkCells visits them,
// the part's first field being field number part.first_field.
template <class OnCell>
void WalkPart(const char *lpData, const TableShape &shape, const RowPart &part, OnCell &&on_cell) {
  int64_t r = part.first_field / shape.cols, c = part.first_field % shape.cols;
  const auto begin = static_cast<int32_t>(part.begin);
  int32_t start = begin;
  auto field = [&](int32_t pos) {
    if (r < shape.rows) on_cell(r, c, start, pos - start);
    if (++c == shape.cols) c = 0, ++r;
  };
  ScanFields(
      reinterpret_cast<const unsigned char *>(lpData) + begin,
      static_cast<int32_t>(part.end - part.begin), Separator(),
      [&](int32_t rel) {
        field(begin + rel);
        start = begin + rel + 1;
      },
      [&](int32_t rel) {
        field(begin + rel);
        start = begin + rel + 2;
      });
}

}  // namespace

InvertResult InvertProc(char *lpData, int32_t size, const TableShape &shape,
                        GlobalBlock &columns) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size));
  if (!work) {
    ErrMsg();
    return InvertResult::kNoMemory;
  }
  WaitCursor wait;
  const int32_t nb_row = shape.rows, nb_col = shape.cols;
  const int64_t tail = static_cast<int64_t>(std::strlen(lpData + shape.end));
  // Every result row has NbRow - 1 separators and a CR LF.
  int64_t total = static_cast<int64_t>(nb_col) * (nb_row + 1) + tail;
  if (total > size - 1) return InvertResult::kNoFit;

  // Parts of whole rows side by side, each with the bytes of its cells per
  // column, when the per-part sums take less room than the block.
  const auto *text = reinterpret_cast<const unsigned char *>(lpData);
  const unsigned char sep_byte = Separator();
  size_t parts = sep_byte == '\r' || sep_byte == '\n' || nb_col <= 0
                     ? 1
                     : PartsFor(static_cast<size_t>(shape.end) * 2);
  while (parts > 1 && static_cast<int64_t>(parts) * nb_col * 8 > shape.end) --parts;
  std::vector<RowPart> cut;
  std::vector<int64_t> sums;  // part p, column c at p * nb_col + c
  if (parts > 1) {
    cut = SplitRows(text, 0, static_cast<size_t>(shape.end), sep_byte, 0, parts);
    parts = cut.size();
    sums.assign(parts * static_cast<size_t>(nb_col), 0);
  }

  auto *place = reinterpret_cast<int64_t *>(columns.Lock());
  int64_t seen = 0;  // the cells that a field reaches
  char *out = work.Lock();
  if (parts > 1) {
    // The work block's fresh pages are made present here, each part its
    // share: when the cells go in, every part writes into nearly every page.
    const int64_t touch = std::min<int64_t>(size, shape.end + total);
    RunParts(parts, [&](size_t i) {
      int64_t *mine = sums.data() + i * static_cast<size_t>(nb_col);
      WalkPart(lpData, shape, cut[i], [&](int64_t, int64_t c, int32_t, int32_t len) { mine[c] += len; });
      const int64_t a = touch * static_cast<int64_t>(i) / static_cast<int64_t>(parts);
      const int64_t b = touch * static_cast<int64_t>(i + 1) / static_cast<int64_t>(parts);
      std::memset(out + a, 0, static_cast<size_t>(b - a));
    });
    for (size_t i = 0; i < parts; ++i)
      for (int32_t c = 0; c < nb_col; ++c) place[c] += sums[i * static_cast<size_t>(nb_col) + c];
    size_t last_end = 0;
    const int64_t fields = cut.back().first_field +
                           static_cast<int64_t>(simd::CountFieldEnds(text + cut.back().begin,
                                                                     cut.back().end - cut.back().begin,
                                                                     sep_byte, &last_end));
    seen = std::min(fields, static_cast<int64_t>(nb_row) * nb_col);
  } else {
    seen = WalkCells(lpData, shape, [&](int64_t, int64_t c, int32_t, int32_t len) { place[c] += len; });
  }
  for (int32_t c = 0; c < nb_col; ++c) total += place[c];
  if (total > size - 1) return InvertResult::kNoFit;

  int64_t start = 0;
  for (int32_t c = 0; c < nb_col; ++c) {
    const int64_t row_length = place[c] + nb_row + 1;
    place[c] = start;
    start += row_length;
  }
  const char sep = TAB[0];
  const auto end_cell = [&](char *p, int32_t r) {
    if (r == nb_row - 1) {
      p[0] = '\r';
      p[1] = '\n';
      return p + 2;
    }
    *p = sep;
    return p + 1;
  };
  if (parts > 1) {
    // Part i's cells of column c go after the cells of the parts before
    // it, each of those followed by one separator (a column's last cell,
    // followed by CR LF, has nothing after it).
    for (int32_t c = 0; c < nb_col; ++c) {
      int64_t at = place[c];
      for (size_t i = 0; i < parts; ++i) {
        int64_t &slot = sums[i * static_cast<size_t>(nb_col) + c];
        const int64_t bytes = slot;
        const int64_t k = std::min(cut[i].first_field, static_cast<int64_t>(nb_row) * nb_col);
        const int64_t before = k / nb_col + (c < k % nb_col ? 1 : 0);
        slot = at + before;
        at += bytes;
      }
      // Where the column's empty cells begin: after every visited cell.
      place[c] = at + seen / nb_col + (c < seen % nb_col ? 1 : 0);
    }
    RunParts(parts, [&](size_t i) {
      int64_t *mine = sums.data() + i * static_cast<size_t>(nb_col);
      WalkPart(lpData, shape, cut[i], [&](int64_t r, int64_t c, int32_t at, int32_t len) {
        char *p = out + mine[c];
        CopyCell(p, lpData + at, len);
        mine[c] = end_cell(p + len, static_cast<int32_t>(r)) - out;
      });
    });
  } else {
    WalkCells(lpData, shape, [&](int64_t r, int64_t c, int32_t at, int32_t len) {
      char *p = out + place[c];
      CopyCell(p, lpData + at, len);
      place[c] = end_cell(p + len, static_cast<int32_t>(r)) - out;
    });
  }
  // The cells past the block's last field are empty.
  for (int64_t k = seen, cells = static_cast<int64_t>(nb_row) * nb_col; k < cells; ++k) {
    const int32_t c = static_cast<int32_t>(k % nb_col), r = static_cast<int32_t>(k / nb_col);
    place[c] = end_cell(out + place[c], r) - out;
  }
  std::memcpy(out + start, lpData + shape.end, static_cast<size_t>(tail));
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
  // The table of result rows takes the place of a cell index: without it the
  // operation does not run.
  const TableShape shape = ShapeOf(lpData);
  GlobalBlock columns =
      GlobalBlock::Alloc(static_cast<uint32_t>(shape.cols > 0 ? shape.cols : 1) * 8);
  if (!columns) {
    ErrMsg();
    return 0;
  }
  switch (InvertProc(lpData, size, shape, columns)) {
    case InvertResult::kNoFit:
      NoFitMsg();
      return 0;
    case InvertResult::kNoMemory:  // the block stays as it was: nothing was done
      return 0;
    case InvertResult::kDone:
      return 1;
  }
  return 1;
}

}  // namespace zav
