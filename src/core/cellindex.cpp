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

namespace zav {

namespace {

// The records of the fields of p[0, end), from the scanner's field ends. A
// stretch of 64 bytes holds at most 64 of them: while those cannot reach a
// growth point they are written without the per-record test, so the
// records and the growth steps are those of one test per record.
bool IndexFields(IndexWriter &w, const unsigned char *p, int32_t end, unsigned char sep,
                 int32_t *rows_out, int32_t *nb_col_out) {
  int32_t start = 0, rows = 0, nb_col = 0;
  // One field end with the growth test after its record.
  auto hit = [&](int32_t pos, int32_t eol) {
    cell_info *r = w.Next();
    r->size = pos - start;
    r->offset = start;
    if (!w.Commit()) return false;
    start = pos + 1 + eol;
    if (eol != 0 && ++rows == 1) nb_col = w.count();
    return true;
  };
  FieldEndScanner scan(p, 0, end > 0 ? static_cast<size_t>(end) : 0, sep);
  while (scan.Next()) {
    for (size_t word = 0; word < scan.words(); ++word) {
      const uint64_t eols = scan.eols(word);
      uint64_t mask = scan.seps(word) | eols;
      if (mask == 0) continue;
      const auto at = static_cast<int32_t>(scan.base() + 64 * word);
      if (rows == 0 || !w.Room(64)) {
        for (; mask != 0; mask &= mask - 1) {
          const int bit = LowestBit(mask);
          if (!hit(at + bit, static_cast<int32_t>((eols >> bit) & 1))) return false;
        }
        continue;
      }
      // Each field end closes a field; a line end skips its LF.
      for (; mask != 0; mask &= mask - 1) {
        const int bit = LowestBit(mask);
        const int32_t pos = at + bit;
        const auto eol = static_cast<int32_t>((eols >> bit) & 1);
        w.Put(pos - start, start);
        start = pos + 1 + eol;
        rows += eol;
      }
    }
  }
  *rows_out = rows;
  *nb_col_out = nb_col;
  return true;
}

}  // namespace

HGLOBAL BuildFilterDataIndex(const char *lpData) {
  IndexWriter w(kCellIndexStep);
  if (!w.ok()) {
    ErrMsg();
    return 0;
  }
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const int32_t end = RowsLength(lpData, lpData ? static_cast<int32_t>(std::strlen(lpData)) : 0);
  int32_t rows = 0, nb_col = 0;
  if (!IndexFields(w, p, end, Separator(), &rows, &nb_col)) {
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
