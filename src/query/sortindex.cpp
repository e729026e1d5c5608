// The sort index builder: one record per row that holds the key field, with
// the row's extent. The layout is in cellindex.h.
#include "sortindex.h"

#include <cstring>

#include "datablock.h"
#include "frame.h"
#include "indexwriter.h"
#include "scan.h"

namespace zav {

HGLOBAL BuildSortFilterDataIndex(const char *lpData, int32_t col) {
  IndexWriter w(kSortIndexStep);
  if (!w.ok()) {
    ErrMsg();
    return 0;
  }
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const int32_t end = RowsLength(lpData, lpData ? static_cast<int32_t>(std::strlen(lpData)) : 0);
  int32_t start = 0, rows = 0, nb_col = 0;
  int32_t field = 0;       // fields completed in the current row
  int32_t row_start = 0;   // offset of the current row's first byte
  bool key_written = false;
  bool ok = true;
  auto key = [&](int32_t pos) {
    cell_info *r = w.Next();
    r->size = pos - start;
    r->offset = start;
    r->row = rows + 1;
    return r;
  };
  ScanFields(
      p, end, Separator(),
      [&](int32_t pos) {
        if (++field == col && ok) {
          key(pos);
          ok = w.Commit();
          key_written = ok;
        }
        start = pos + 1;
      },
      [&](int32_t pos) {
        cell_info *r = nullptr;
        if (++field == col && ok) {
          r = key(pos);
        } else if (key_written) {
          r = w.Last();
        }
        if (r != nullptr) {
          r->LineOffset = row_start;
          r->LineSize = pos - row_start + 2;
          if (field == col) ok = w.Commit();
        }
        if (++rows == 1) nb_col = field;
        field = 0;
        key_written = false;
        start = row_start = pos + 2;
      });
  if (!ok) {
    ErrMsg();
    return 0;
  }
  return w.Finish(rows, nb_col);
}

cell_info *GetOneSortLineSize(const IndexView &lpIndex, int32_t row) {
  return lpIndex.Record(static_cast<int64_t>(row) - 1);
}

}  // namespace zav
