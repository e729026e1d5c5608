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
// row, which gives where each starts; the second reads a copy of the text
// and appends every field to its result row in place. Text after the
// block's last CR LF is carried over at the end.
// A large block is read in parts of whole rows side by side: the first pass
// sums each part's bytes per column, which gives where each part's cells
// of every result row start, and the second writes them there.
//
// A small block of few rows that all have the first row's fields is read
// once instead (Gather): every row keeps a cursor at its next field, and
// result row c takes the next field of each row in turn. The reads run
// down NbRow streams and the writes down one, where the two passes write
// down NbCol streams; with few rows the cursors' bytes stay in cache. A
// row with another number of fields stops it, and the two passes start
// afresh.
#include "transpose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "report.h"
#include "simd.h"
#include "textout.h"
#include "threads.h"

namespace zav {

namespace {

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

// At most this many rows, and this many bytes of them, are read by Gather:
// each row's cursor keeps a line of its text in cache and its page in the
// address cache while the result rows go by. A larger block is shared
// among the threads by the two passes.
constexpr int32_t kGatherRows = 8192;
constexpr int32_t kGatherBytes = int32_t{4} << 20;

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// The lowest high bit of the result marks the first zero byte of v (the
// bits above it may be wrong: a borrow runs on).
inline uint64_t ZeroBytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// Writes the result rows of the NbRow rows of fields p[0, shape.end) to
// out (room for `room` bytes), one pass; false when a row does not have
// NbCol fields or the result does not fit, and then what it wrote is
// garbage. Reads no byte at or past p + readable. The separator is neither
// CR nor LF.
bool Gather(const char *p, size_t readable, const TableShape &shape, char sep, char *out,
            size_t room) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return false;  // the word scan below takes the first byte as the lowest
#endif
  const int32_t nb_row = shape.rows, nb_col = shape.cols;
  const char *const end = p + shape.end;
  std::vector<const char *> cursor(static_cast<size_t>(nb_row));
  // Each row starts after the first CR LF of the row before it.
  const char *at = p;
  for (int32_t r = 0; r < nb_row; ++r) {
    cursor[static_cast<size_t>(r)] = at;
    for (;;) {
      const auto *lf =
          static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
      if (lf == nullptr) return false;
      const bool line_end = lf > cursor[static_cast<size_t>(r)] && lf[-1] == '\r';
      at = lf + 1;
      if (line_end) break;
    }
  }
  if (at != end) return false;

  // Words of 8 bytes are read while they lie before p + readable and
  // written while they fit in the room; the bytes near either end go one
  // by one.
  char *const out_end = out + room;
  const uint64_t seps = kOnes * static_cast<unsigned char>(sep);
  const uint64_t crs = kOnes * static_cast<unsigned char>('\r');
  char *o = out;
  for (int32_t c = 0; c < nb_col; ++c) {
    const bool last_col = c == nb_col - 1;
    for (int32_t r = 0; r < nb_row; ++r) {
      const char *s = cursor[static_cast<size_t>(r)];
      // The row's next line, asked for now: a few result rows on, when the
      // cursor gets there, it is in cache. The processor's own look-ahead
      // does not follow this many streams.
      __builtin_prefetch(s + 64);
      // Copies up to the field's end: a separator or a CR followed by LF (a
      // lone CR is cell content). Every row ends with CR LF, so one comes.
      // The end is told from the word read, not read again: a load from
      // where the copy just wrote would wait for that store.
      bool at_sep;
      for (;;) {
        if (readable - static_cast<size_t>(s - p) >= 8 && out_end - o >= 8) {
          uint64_t w;
          std::memcpy(&w, s, 8);
          std::memcpy(o, &w, 8);
          const uint64_t ms = ZeroBytes(w ^ seps), m = ms | ZeroBytes(w ^ crs);
          if (m == 0) {
            s += 8;
            o += 8;
            continue;
          }
          const int bit = __builtin_ctzll(m);
          s += bit >> 3;
          o += bit >> 3;
          at_sep = ((ms >> bit) & 1) != 0;
          if (at_sep) break;
          // A line end when an LF follows the CR: the word's next byte, or
          // the first of the next word.
          const unsigned next = bit < 56 ? static_cast<unsigned>(w >> (bit + 1)) & 0xffu
                                         : static_cast<unsigned char>(s[1]);
          if (next == '\n') break;
        } else {
          for (; *s != sep && *s != '\r'; ++s, ++o) {
            if (o == out_end) return false;
            *o = *s;
          }
          at_sep = *s == sep;
          if (at_sep || s[1] == '\n') break;
        }
        if (o == out_end) return false;
        *o++ = *s++;
      }
      // A field that ends its row before the last column, or the last
      // column's field that does not: not NbCol fields.
      if (at_sep == last_col) return false;
      cursor[static_cast<size_t>(r)] = s + 1;
      if (r < nb_row - 1) {
        if (o == out_end) return false;
        *o++ = sep;
      } else {
        if (out_end - o < 2) return false;
        *o++ = '\r';
        *o++ = '\n';
      }
    }
  }
  return true;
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

  char *out = work.Lock();
  const char sep = TAB[0];
  if (nb_row <= kGatherRows && shape.end <= kGatherBytes && sep != '\r' && sep != '\n' &&
      static_cast<int64_t>(shape.end) + tail + nb_col - nb_row <= size - 1 &&
      Gather(lpData, static_cast<size_t>(shape.end + tail) + 1, shape, sep, out,
             static_cast<size_t>(size))) {
    const int64_t rows = static_cast<int64_t>(shape.end) + nb_col - nb_row;
    std::memcpy(out + rows, lpData + shape.end, static_cast<size_t>(tail));
    std::memcpy(lpData, out, static_cast<size_t>(rows + tail));
    lpData[rows + tail] = 0;
    return InvertResult::kDone;
  }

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
  // The cells are read from a copy of the text in the work block and go
  // straight to their place in lpData: the copy fills the block's fresh
  // pages in one stream, where cells written into them would come in
  // NbCol streams, each page zeroed by the system long before its cells
  // arrive, and no second copy of the result is needed.
  const int64_t copy = static_cast<int64_t>(shape.end) + tail + 1;  // with the zero
  if (parts > 1) {
    // Each part copies its share of the text, after it has read its cells.
    RunParts(parts, [&](size_t i) {
      int64_t *mine = sums.data() + i * static_cast<size_t>(nb_col);
      WalkPart(lpData, shape, cut[i], [&](int64_t, int64_t c, int32_t, int32_t len) { mine[c] += len; });
      const int64_t a = copy * static_cast<int64_t>(i) / static_cast<int64_t>(parts);
      const int64_t b = copy * static_cast<int64_t>(i + 1) / static_cast<int64_t>(parts);
      std::memcpy(out + a, lpData + a, static_cast<size_t>(b - a));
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
  if (parts <= 1) std::memcpy(out, lpData, static_cast<size_t>(copy));
  const char *const src = out;

  int64_t start = 0;
  for (int32_t c = 0; c < nb_col; ++c) {
    const int64_t row_length = place[c] + nb_row + 1;
    place[c] = start;
    start += row_length;
  }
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
      WalkPart(src, shape, cut[i], [&](int64_t r, int64_t c, int32_t at, int32_t len) {
        char *p = lpData + mine[c];
        CopyCell(p, src + at, len);
        mine[c] = end_cell(p + len, static_cast<int32_t>(r)) - lpData;
      });
    });
  } else {
    WalkCells(src, shape, [&](int64_t r, int64_t c, int32_t at, int32_t len) {
      char *p = lpData + place[c];
      CopyCell(p, src + at, len);
      place[c] = end_cell(p + len, static_cast<int32_t>(r)) - lpData;
    });
  }
  // The cells past the block's last field are empty.
  for (int64_t k = seen, cells = static_cast<int64_t>(nb_row) * nb_col; k < cells; ++k) {
    const int32_t c = static_cast<int32_t>(k % nb_col), r = static_cast<int32_t>(k / nb_col);
    place[c] = end_cell(lpData + place[c], r) - lpData;
  }
  std::memcpy(lpData + start, src + shape.end, static_cast<size_t>(tail));
  lpData[total] = 0;
  return InvertResult::kDone;
}

int32_t ZavMatrixTranspose_C(char *lpData, int32_t size, int32_t length, const char *lpSep,
                             bool check_zero) {
  FilterInit(lpSep);
  EndRepairUndo undo;
  const int32_t repaired = RepairEnd(lpData, size, length, &undo);
  if (repaired < 0) {
    // A text with a zero byte is refused before any failure is shown.
    if (check_zero && HasZeroByte(lpData, static_cast<size_t>(length))) {
      ReportStatus(ZAV_BAD_INPUT);
      return 0;
    }
    NoFitMsg();
    return 0;
  }
  bool zero = false;
  const TableShape shape = ShapeOf(lpData, repaired, check_zero ? &zero : nullptr);
  if (zero) {
    undo.Apply(lpData);
    ReportStatus(ZAV_BAD_INPUT);
    return 0;
  }
  // The table of result rows takes the place of a cell index: without it the
  // operation does not run.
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
