// The select stage: the list is normalised to column numbers, then every
// row is rebuilt from the listed fields, in list order, joined by the
// separator. A column may repeat; a column that a row lacks (or a negative
// one) gives an empty field, so every listed column yields one field in
// every row. Every output row ends with CR LF, and a block without rows
// becomes a single CR LF.
#include <cstring>
#include <string>

#include "block.h"
#include "frame.h"
#include "number.h"
#include "rowwalk.h"
#include "sqlfilter.h"

namespace zav {

namespace {

// An item handed to the projection is read on its first 99 characters.
constexpr int32_t kItemCut = 99;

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

StageResult SelectData(char *lpData, int32_t size, const char *Cond) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size) + 10);
  if (!work) {
    ErrMsg();
    return StageResult::kMemory;
  }
  char *out = work.Lock();
  const Projection projection = ReadProjection(Cond);
  const char sep = TAB[0];
  RowFields fields(MaxColumn(projection, 1));
  int64_t n = 0;
  bool fits = true, any = false;
  WalkRows(lpData, TextRowsLength(lpData), fields, [&](const RowFields &r) {
    any = true;
    if (!fits) return;
    // The row, its CR LF and the text's zero must stay within size.
    if (n + ProjectedRowLength(r, projection) + 3 > size) {
      fits = false;
      return;
    }
    bool first = true;
    for (const int32_t c : projection.cols) {
      if (!first) out[n++] = sep;
      first = false;
      int32_t b, e;
      if (r.Field(c, &b, &e)) {
        std::memcpy(out + n, lpData + b, static_cast<size_t>(e - b));
        n += e - b;
      }
    }
    out[n++] = '\r';
    out[n++] = '\n';
  });
  if (!any) {
    if (size < 3) return StageResult::kNoFit;
    out[n++] = '\r';
    out[n++] = '\n';
  }
  if (!fits) return StageResult::kNoFit;
  const int64_t copy = n + 2 <= size ? n + 2 : size;
  std::memcpy(lpData, out, static_cast<size_t>(copy));
  return StageResult::kDone;
}

}  // namespace zav
