// One forward pass over the rows of a data block that end with CR LF,
// handing each row to a callback with the extents of its first fields.
#ifndef ZAV_QUERY_ROWWALK_H
#define ZAV_QUERY_ROWWALK_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "datablock.h"
#include "scan.h"
#include "sqlfilter.h"

namespace zav {

// The fields 1 .. max_col of the row being visited.
class RowFields {
 public:
  explicit RowFields(int32_t max_col) : max_col_(max_col < 1 ? 1 : max_col) {
    bounds_.reserve(max_col_ < 64 ? static_cast<size_t>(max_col_) + 1 : 65);
  }
  int32_t start() const { return bounds_[0]; }
  int32_t eol() const { return eol_; }  // position of the row's CR
  // True and the extent [*begin, *end) when the row has field c (1 <= c <=
  // max_col).
  bool Field(int32_t c, int32_t *begin, int32_t *end) const {
    const int32_t seps = static_cast<int32_t>(bounds_.size()) - 1;
    if (c < 1 || c > max_col_ || c - 1 > seps) return false;
    *begin = bounds_[static_cast<size_t>(c) - 1];
    *end = c <= seps ? bounds_[static_cast<size_t>(c)] - 1 : eol_;
    return true;
  }

 private:
  template <class OnRow>
  friend void WalkRows(const char *, int32_t, RowFields &, OnRow &&);
  int32_t max_col_;
  // bounds_[k]: first byte of field k+1, for the fields up to max_col
  // (grown as separators are met, so a huge column number costs nothing).
  std::vector<int32_t> bounds_;
  int32_t eol_ = 0;
};

// Calls on_row(fields) for every row in [0, end), `end` as RowsLength gives.
template <class OnRow>
void WalkRows(const char *lpData, int32_t end, RowFields &f, OnRow &&on_row) {
  f.bounds_.assign(1, 0);
  const size_t limit = static_cast<size_t>(f.max_col_);
  ScanFields(
      reinterpret_cast<const unsigned char *>(lpData), end, Separator(),
      [&](int32_t pos) {
        if (f.bounds_.size() <= limit) f.bounds_.push_back(pos + 1);
      },
      [&](int32_t pos) {
        f.eol_ = pos;
        on_row(static_cast<const RowFields &>(f));
        f.bounds_.assign(1, pos + 2);
      });
}

// Bytes of the row's projection, without its CR LF.
inline int64_t ProjectedRowLength(const RowFields &r, const Projection &projection) {
  int64_t n = static_cast<int64_t>(projection.cols.size()) - 1;
  for (const int32_t c : projection.cols) {
    int32_t b, e;
    if (r.Field(c, &b, &e)) n += e - b;
  }
  return n < 0 ? 0 : n;
}

// Writes the row's projection, its fields joined by `sep`, and its CR LF at
// out (`text` being the text that the row's field extents count from);
// returns the bytes.
inline int64_t ProjectRow(const RowFields &r, const Projection &projection, const char *text,
                          char sep, char *out) {
  int64_t n = 0;
  bool first = true;
  for (const int32_t c : projection.cols) {
    if (!first) out[n++] = sep;
    first = false;
    int32_t b, e;
    if (r.Field(c, &b, &e)) {
      std::memcpy(out + n, text + b, static_cast<size_t>(e - b));
      n += e - b;
    }
  }
  out[n++] = '\r';
  out[n++] = '\n';
  return n;
}

inline int32_t MaxColumn(const Projection &projection, int32_t at_least) {
  int32_t m = at_least;
  for (const int32_t c : projection.cols) m = c > m ? c : m;
  return m;
}

inline int32_t TextRowsLength(const char *lpData) {
  return RowsLength(lpData, static_cast<int32_t>(std::strlen(lpData)));
}

}  // namespace zav

#endif  // ZAV_QUERY_ROWWALK_H
