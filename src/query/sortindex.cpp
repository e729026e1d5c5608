// The sort index builder: one record per row that holds the key field, with
// the row's extent. The layout is in cellindex.h. A large block is scanned
// in parts of whole rows side by side, each part's records then copied to
// their place.
#include "sortindex.h"

#include <cstring>
#include <new>
#include <vector>

#include "datablock.h"
#include "frame.h"
#include "indexwriter.h"
#include "scan.h"
#include "threads.h"

namespace zav {

namespace {

// The records of the rows in p[begin, end) (whole rows), offsets in the
// block, row numbers counted from this part's first row; the part's rows
// and the fields of its first row.
struct PartRecords {
  std::vector<cell_info> records;
  int32_t rows = 0;
  int32_t first_fields = 0;
};

void ScanPart(const unsigned char *p, int32_t begin, int32_t end, int32_t col,
              PartRecords *out) {
  int32_t start = begin, field = 0, row_start = begin;
  bool key_written = false;
  auto key = [&](int32_t pos) {
    cell_info r{};
    r.size = pos - start;
    r.offset = start;
    r.row = out->rows + 1;
    out->records.push_back(r);
  };
  ScanFields(
      p + begin, end - begin, Separator(),
      [&](int32_t rel) {
        const int32_t pos = begin + rel;
        if (++field == col) {
          key(pos);
          key_written = true;
        }
        start = pos + 1;
      },
      [&](int32_t rel) {
        const int32_t pos = begin + rel;
        if (++field == col) {
          key(pos);
          key_written = true;
        }
        if (key_written) {
          cell_info &r = out->records.back();
          r.LineOffset = row_start;
          r.LineSize = pos - row_start + 2;
        }
        if (++out->rows == 1) out->first_fields = field;
        field = 0;
        key_written = false;
        start = row_start = pos + 2;
      });
}

// The index built by parts of the block side by side, in one block of the
// size that growing it record by record would have given.
HGLOBAL BuildInParts(const unsigned char *p, int32_t end, int32_t col, size_t parts) {
  const std::vector<RowPart> cut = CutRows(p, 0, static_cast<size_t>(end), parts);
  std::vector<PartRecords> found(cut.size());
  std::vector<char> failed(cut.size(), 0);
  RunParts(cut.size(), [&](size_t i) {
    try {
      ScanPart(p, static_cast<int32_t>(cut[i].begin), static_cast<int32_t>(cut[i].end), col,
               &found[i]);
    } catch (const std::bad_alloc &) {
      failed[i] = 1;
    }
  });
  for (const char f : failed)
    if (f != 0) {
      ErrMsg();
      return 0;
    }
  int64_t count = 0, rows = 0;
  for (const PartRecords &f : found) count += static_cast<int64_t>(f.records.size());
  int64_t cap = kSortIndexStep;
  while (count + 10 > cap) cap += kSortIndexStep;
  if (cap * 32 + 10 > INT32_MAX) {
    ErrMsg();
    return 0;
  }
  GlobalBlock block = GlobalBlock::Alloc(BlockBytes(cap));
  if (!block) {
    ErrMsg();
    return 0;
  }
  char *base = block.Lock();
  std::vector<int64_t> first_record(found.size()), first_row(found.size());
  count = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    first_record[i] = count;
    first_row[i] = rows;
    count += static_cast<int64_t>(found[i].records.size());
    rows += found[i].rows;
  }
  RunParts(found.size(), [&](size_t i) {
    int32_t n = static_cast<int32_t>(first_record[i]);
    for (cell_info r : found[i].records) {
      r.row += static_cast<int32_t>(first_row[i]);
      std::memcpy(RecordAt(base, n++), &r, sizeof r);
    }
  });
  StoreHeader(base, static_cast<int32_t>(rows), found.empty() ? 0 : found[0].first_fields);
  return block.Release();
}

}  // namespace

HGLOBAL BuildSortFilterDataIndex(const char *lpData, int32_t col) {
  {
    const int32_t length = lpData ? static_cast<int32_t>(std::strlen(lpData)) : 0;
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
