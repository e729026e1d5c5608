// The select stage: the list is normalised to column numbers, then every
// row is rebuilt from the listed fields, in list order, joined by the
// separator. A column may repeat; a column that a row lacks (or a negative
// one) gives an empty field, so every listed column yields one field in
// every row. Every output row ends with CR LF, and a block without rows
// becomes a single CR LF.
#include <cstring>
#include <string>
#include <vector>

#include "block.h"
#include "frame.h"
#include "number.h"
#include "rowwalk.h"
#include "sqlfilter.h"
#include "threads.h"

namespace zav {

namespace {

// An item handed to the projection is read on its first 99 characters.
constexpr int32_t kItemCut = 99;

// The projection of parts of the block read side by side: the bytes of each
// part's rows first, then each part written at the sum of those before it.
// False when the work memory is not there; *n the bytes, *any whether there
// were rows, *fits whether they fit `size` (else nothing is written).
bool ProjectInParts(const char *lpData, int32_t end, int32_t size, char *out,
                    const Projection &projection, size_t parts, int64_t *n, bool *any,
                    bool *fits) {
  std::vector<RowPart> cut;
  std::vector<int64_t> bytes;
  std::vector<char> failed, rows;
  try {
    cut = CutRows(reinterpret_cast<const unsigned char *>(lpData), 0, static_cast<size_t>(end),
                  parts);
    bytes.assign(cut.size(), 0);
    failed.assign(cut.size(), 0);
    rows.assign(cut.size(), 0);
  } catch (...) {
    return false;
  }
  const int32_t max_col = MaxColumn(projection, 1);
  auto walk = [&](size_t i, auto &&on_row) {
    try {
      RowFields fields(max_col);
      WalkRows(lpData + cut[i].begin, static_cast<int32_t>(cut[i].end - cut[i].begin), fields,
               on_row);
    } catch (...) {
      failed[i] = 1;
    }
  };
  // Summed in locals: slots of neighbouring parts share cache lines.
  RunParts(cut.size(), [&](size_t i) {
    int64_t b = 0;
    bool any_row = false;
    walk(i, [&](const RowFields &r) {
      b += ProjectedRowLength(r, projection) + 2;
      any_row = true;
    });
    bytes[i] = b;
    rows[i] = any_row ? 1 : 0;
  });
  int64_t total = 0;
  *any = false;
  for (size_t i = 0; i < cut.size(); ++i) {
    if (failed[i]) return false;
    const int64_t b = bytes[i];
    bytes[i] = total;  // from here on: where the part's rows go
    total += b;
    *any = *any || rows[i] != 0;
  }
  *n = total;
  // The rows are checked one by one against size as they are written: the
  // last one decides.
  *fits = total + 1 <= size;
  if (!*any || !*fits) return true;
  RunParts(cut.size(), [&](size_t i) {
    char *at = out + bytes[i];
    const char *text = lpData + cut[i].begin;
    const char sep = TAB[0];
    walk(i, [&](const RowFields &r) { at += ProjectRow(r, projection, text, sep, at); });
  });
  for (const char f : failed)
    if (f) return false;
  return true;
}

}  // namespace

void PerpareSelectCol(const char *Column, char *Select) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(lstrlen(Select)) + 10);
  if (!work) {
    ErrMsg();
    return;
  }
  char *out = work.Lock();
  int32_t n = 0;
  std::string item;
  for (const char *p = Select;; ++p) {
    if (*p != ',' && *p != 0) {
      item.push_back(*p);
      continue;
    }
    const int32_t col = MatchCol(Column, item.c_str());
    if (col != 0) n += wsprintf(out + n, "%ld,", col);
    item.clear();
    if (*p == 0) break;
  }
  if (n > 0) out[n - 1] = 0;
  lstrcpy(Select, out);
}

Projection ReadProjection(const char *Cond) {
  Projection projection;
  projection.active = true;
  const char *p = Cond;
  for (;;) {
    const char *end = std::strchr(p, ',');
    const char *stop = end != nullptr ? end : p + std::strlen(p);
    const int32_t c = ParseLong(p, stop - p > kItemCut ? p + kItemCut : stop);
    if (c == 0) break;
    projection.cols.push_back(c);
    if (end == nullptr) break;
    p = end + 1;
  }
  return projection;
}

StageResult ProjectRows(const char *lpData, int32_t length, int32_t size, const char *Cond,
                        char *out, int64_t *bytes) {
  const Projection projection = ReadProjection(Cond);
  const int32_t end = RowsLength(lpData, length);
  const unsigned char sep = Separator();
  const size_t parts = sep == '\r' || sep == '\n' ? 1 : PartsFor(static_cast<size_t>(end));
  int64_t n = 0;
  bool fits = true, any = false;
  if (parts <= 1 || !ProjectInParts(lpData, end, size, out, projection, parts, &n, &any, &fits)) {
    n = 0, fits = true, any = false;
    RowFields fields(MaxColumn(projection, 1));
    WalkRows(lpData, end, fields, [&](const RowFields &r) {
      any = true;
      if (!fits) return;
      // The row, its CR LF and the text's zero must stay within size.
      if (n + ProjectedRowLength(r, projection) + 3 > size) {
        fits = false;
        return;
      }
      n += ProjectRow(r, projection, lpData, sep, out + n);
    });
  }
  if (!any) {
    if (size < 3) return StageResult::kNoFit;
    out[n++] = '\r';
    out[n++] = '\n';
  }
  if (!fits) return StageResult::kNoFit;
  out[n] = out[n + 1] = 0;  // parts given up on may have written past the rows
  *bytes = n;
  return StageResult::kDone;
}

StageResult SelectData(char *lpData, int32_t size, const char *Cond) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size) + 10);
  if (!work) {
    ErrMsg();
    return StageResult::kMemory;
  }
  char *out = work.Lock();
  int64_t n = 0;
  const StageResult r = ProjectRows(lpData, lstrlen(lpData), size, Cond, out, &n);
  if (r != StageResult::kDone) return r;
  const int64_t copy = n + 2 <= size ? n + 2 : size;
  std::memcpy(lpData, out, static_cast<size_t>(copy));
  return StageResult::kDone;
}

}  // namespace zav
