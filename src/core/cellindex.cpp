// The cell index builder and record access. The layout is in cellindex.h.
//
// Only the text up to the last line end is scanned: bytes after it, and any
// separators among them, produce no record and no row.
#include "cellindex.h"

#include <cstring>

#include "datablock.h"
#include "frame.h"
#include "indexwriter.h"
#include "scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zav {


#if defined(__SSE2__)
// The cell index for a separator other than CR and LF, where a CR LF never
// overlaps a separator: sixteen bytes are classified at a time into field
// ends (separators, and CRs followed by LF), and while a chunk's hits (at
// most 16) cannot reach a growth point they are written without the
// per-record test. Same records and growth steps as the general pass below.
bool IndexFields(IndexWriter &w, const unsigned char *p, int32_t end, unsigned char sep,
                 int32_t *rows_out, int32_t *nb_col_out) {
  int32_t start = 0, rows = 0, nb_col = 0;
  // One hit with the growth test after its record.
  auto hit = [&](int32_t pos) {
    const bool eol = p[pos] != sep;
    if (eol && p[pos + 1] != '\n') return true;  // a lone CR is cell content
    cell_info *r = w.Next();
    r->size = pos - start;
    r->offset = start;
    if (!w.Commit()) return false;
    start = pos + 1 + eol;
    if (eol && ++rows == 1) nb_col = w.count();
    return true;
  };
  const __m128i vsep = _mm_set1_epi8(static_cast<char>(sep));
  const __m128i vcr = _mm_set1_epi8('\r');
  const __m128i vlf = _mm_set1_epi8('\n');
  int32_t i = 0;
  // p[i + 16] is readable: at most the text's terminating zero.
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
    const unsigned seps = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vsep)));
    const unsigned eols = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(v, vcr), _mm_cmpeq_epi8(next, vlf))));
    unsigned mask = seps | eols;
    if (mask == 0) continue;
    if (rows == 0 || !w.Room(16)) {
      for (; mask != 0; mask &= mask - 1)
        if (!hit(i + __builtin_ctz(mask))) return false;
      continue;
    }
    // Each hit closes a field; a line end skips its LF.
    for (; mask != 0; mask &= mask - 1) {
      const int bit = __builtin_ctz(mask);
      const int32_t pos = i + bit;
      const int32_t eol = static_cast<int32_t>((eols >> bit) & 1);
      w.Put(pos - start, start);
      start = pos + 1 + eol;
      rows += eol;
    }
  }
  for (; i < end; ++i)
    if ((p[i] == sep || p[i] == '\r') && !hit(i)) return false;
  *rows_out = rows;
  *nb_col_out = nb_col;
  return true;
}
#endif

HGLOBAL BuildFilterDataIndex(const char *lpData) {
  IndexWriter w(kCellIndexStep);
  if (!w.ok()) {
    ErrMsg();
    return 0;
  }
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const int32_t end = RowsLength(lpData, lpData ? static_cast<int32_t>(std::strlen(lpData)) : 0);
  int32_t start = 0, rows = 0, nb_col = 0;
#if defined(__SSE2__)
  if (Separator() != '\r' && Separator() != '\n') {
    if (!IndexFields(w, p, end, Separator(), &rows, &nb_col)) {
      ErrMsg();
      return 0;
    }
    return w.Finish(rows, nb_col);
  }
#endif
  bool ok = true;
  auto cell = [&](int32_t pos) {
    cell_info *r = w.Next();
    r->size = pos - start;
    r->offset = start;
    return w.Commit();
  };
  ScanFields(
      p, end, Separator(),
      [&](int32_t pos) {
        if (ok) ok = cell(pos);
        start = pos + 1;
      },
      [&](int32_t pos) {
        if (ok) ok = cell(pos);
        if (++rows == 1) nb_col = w.count();
        start = pos + 2;
      });
  if (!ok) {
    ErrMsg();
    return 0;
  }
  return w.Finish(rows, nb_col);
}

int32_t IndexView::Header(int i) const {
  int32_t v = 0;
  if (base_ != nullptr && bytes_ >= 8) std::memcpy(&v, base_ + 4 * i, 4);
  return v;
}

cell_info *IndexView::Record(int64_t k) const {
  const int64_t at = 32 * (k + 1);
  if (base_ == nullptr || k < 0 || at + 32 > static_cast<int64_t>(bytes_)) return nullptr;
  return reinterpret_cast<cell_info *>(const_cast<char *>(base_) + at);
}

int16_t FilterGetCell(const IndexView &lpIndex, int32_t row, int32_t col,
                      cell_info *lpCell) {
  if (row <= 0 || col <= 0) return 0;
  const int32_t nb_row = lpIndex.NbRow(), nb_col = lpIndex.NbCol();
  if (row > nb_row || col > nb_col) {
    lpCell->size = 0;
    lpCell->offset = 0;
    return 0;
  }
  const cell_info *r =
      lpIndex.Record(static_cast<int64_t>(row - 1) * nb_col + (col - 1));
  lpCell->size = r != nullptr ? r->size : 0;
  lpCell->offset = r != nullptr ? r->offset : 0;
  return 1;
}

}  // namespace zav
