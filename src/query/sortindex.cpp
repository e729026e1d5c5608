// The sort index builder: one record per row that holds the key field, with
// the row's extent. The layout is in cellindex.h. A large block is scanned
// in parts of whole rows side by side, twice: to count each part's records,
// then to write them in their place.
#include "sortindex.h"

#include <cstring>
#include <vector>

#include "datablock.h"
#include "frame.h"
#include "indexwriter.h"
#include "scan.h"
#include "threads.h"

namespace zav {

namespace {

// The rows of p[begin, end) (whole rows): `out` null, they are counted
// (rows, records, the fields of the first row); else the records are
// written from record `first_record` on, rows numbered from `first_row` + 1.
struct PartCount {
  int32_t rows = 0;
  int32_t records = 0;
  int32_t first_fields = 0;
};

void ScanPart(const unsigned char *p, int32_t begin, int32_t end, int32_t col, PartCount *count,
              char *out, int32_t first_record, int32_t first_row) {
  int32_t start = begin, field = 0, row_start = begin, rows = 0, records = 0;
  cell_info *last = nullptr;
  auto key = [&](int32_t pos) {
    if (out != nullptr) {
      last = RecordAt(out, first_record + records);
      last->size = pos - start;
      last->offset = start;
      last->row = first_row + rows + 1;
    }
    ++records;
  };
  ScanFields(
      p + begin, end - begin, Separator(),
      [&](int32_t rel) {
        if (++field == col) key(begin + rel);
        start = begin + rel + 1;
      },
      [&](int32_t rel) {
        const int32_t pos = begin + rel;
        if (++field == col) key(pos);
        if (field >= col && last != nullptr) {
          last->LineOffset = row_start;
          last->LineSize = pos - row_start + 2;
        }
        if (++rows == 1 && count != nullptr) count->first_fields = field;
        field = 0;
        last = nullptr;
        start = row_start = pos + 2;
      });
  if (count != nullptr) {
    count->rows = rows;
    count->records = records;
  }
}

// The index built by parts of the block side by side (counted, then
// written), in one block of the size that growing it record by record
// would have given.
HGLOBAL BuildInParts(const unsigned char *p, int32_t end, int32_t col, size_t parts) {
  const std::vector<RowPart> cut = CutRows(p, 0, static_cast<size_t>(end), parts);
  std::vector<PartCount> counts(cut.size());
  RunParts(cut.size(), [&](size_t i) {
    ScanPart(p, static_cast<int32_t>(cut[i].begin), static_cast<int32_t>(cut[i].end), col,
             &counts[i], nullptr, 0, 0);
  });
  int64_t records = 0, rows = 0;
  for (const PartCount &c : counts) records += c.records;
  if (!SortIndexFits(records)) {
    ErrMsg();
    return 0;
  }
  int64_t cap = kSortIndexStep;
  while (records + 10 > cap) cap += kSortIndexStep;
  GlobalBlock block = GlobalBlock::Alloc(BlockBytes(cap));
  if (!block) {
    ErrMsg();
    return 0;
  }
  char *base = block.Lock();
  std::vector<int32_t> first_record(cut.size()), first_row(cut.size());
  records = 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    first_record[i] = static_cast<int32_t>(records);
    first_row[i] = static_cast<int32_t>(rows);
    records += counts[i].records;
    rows += counts[i].rows;
  }
  RunParts(cut.size(), [&](size_t i) {
    ScanPart(p, static_cast<int32_t>(cut[i].begin), static_cast<int32_t>(cut[i].end), col,
             nullptr, base, first_record[i], first_row[i]);
  });
  StoreHeader(base, static_cast<int32_t>(rows), counts.empty() ? 0 : counts[0].first_fields);
  return block.Release();
}

}  // namespace

HGLOBAL BuildSortFilterDataIndex(const char *lpData, int32_t col, int32_t length) {
  if (length < 0) length = lpData ? static_cast<int32_t>(std::strlen(lpData)) : 0;
  {
    const int32_t end = RowsLength(lpData, length);
    const size_t parts = PartsFor(static_cast<size_t>(end));
    if (parts > 1)
      return BuildInParts(reinterpret_cast<const unsigned char *>(lpData), end, col, parts);
  }
  IndexWriter w(kSortIndexStep);
  if (!w.ok()) {
    ErrMsg();
    return 0;
  }
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const int32_t end = RowsLength(lpData, length);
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

bool SortIndexFits(int64_t records) {
  const int64_t cap = (records + 10 + kSortIndexStep - 1) / kSortIndexStep * kSortIndexStep;
  return cap * 32 + 10 <= INT32_MAX;
}

cell_info *GetOneSortLineSize(const IndexView &lpIndex, int32_t row) {
  return lpIndex.Record(static_cast<int64_t>(row) - 1);
}

}  // namespace zav
