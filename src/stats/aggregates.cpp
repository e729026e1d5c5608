// Range aggregates.
//
// Each cell is read on its first 300 bytes. A cell counts when its value is
// not 0 or when its text, trimmed of spaces, begins with the digit 0: so 0,
// 00 and 0.5 count, while empty, blank, non-numeric, -0 and .0 cells do not.
// Sum and average add the counting cells; maximum and minimum keep the first
// counting value and replace it only on a strict comparison.
//
// The cells are read in one pass over the text, addressed as a cell index
// would address them (cellwalk.h), so no work memory is needed: the
// aggregates cannot run out of memory.
#include "aggregates.h"

#include <cstring>

#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "number.h"
#include "simd.h"

namespace zav {

namespace {

constexpr int32_t kCellCut = 300;

// The cell's value, and whether it counts.
bool ReadCell(const char *text, int32_t size, double *value) {
  const char *end = text + (size > kCellCut ? kCellCut : size);
  *value = ParseNumber(text, end);
  if (*value != 0.0) return true;
  const char *p = text;
  while (p < end && *p == ' ') ++p;
  return p < end && *p == '0';
}

// The field ends of a text in order, taken from the vector scan 64 at a
// time, so that its call is paid once for several rows.
class FieldEnds {
 public:
  FieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t from)
      : p_(p), n_(n), sep_(sep), next_(from) {}
  // The next field end, false when there is none.
  bool Next(size_t *q) {
    if (i_ == count_) {
      if (next_ >= n_) return false;
      base_ = next_;
      count_ = simd::NextFieldEnds(p_ + base_, n_ - base_, sep_, 64, ends_);
      i_ = 0;
      if (count_ == 0) return false;
      const size_t last = base_ + ends_[count_ - 1];
      next_ = last + (p_[last] == sep_ ? 1 : 2);
    }
    *q = base_ + ends_[i_++];
    return true;
  }

 private:
  const unsigned char *p_;
  size_t n_;
  unsigned char sep_;
  size_t next_, base_ = 0, count_ = 0, i_ = 0;
  size_t ends_[64];
};

// Calls add(offset, size) for the cells of rows SRow..ERow and columns
// SCol..ECol (1-based, within the table) in row-major order, addressed as
// WalkCells addresses them: the fields before the first row are skipped
// by counting, then the fields are split at their ends, which the vector
// scan finds, and the walk ends with the rectangle's last cell. The
// separator must not be LF (see CountFieldEnds).
template <class Add>
void WalkRectangle(const char *lpData, const TableShape &shape, int32_t SRow, int32_t SCol,
                   int32_t ERow, int32_t ECol, Add &&add) {
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const unsigned char sep = Separator();
  const size_t end = static_cast<size_t>(shape.end), cols = static_cast<size_t>(shape.cols);
  auto after = [&](size_t q) { return q + (p[q] == sep ? 1 : 2); };
  size_t pos = 0;  // the first byte of the next field
  if (SRow > 1) {
    const size_t q = simd::FindFieldEnd(p, end, sep, static_cast<size_t>(SRow - 1) * cols - 1);
    if (q >= end) return;
    pos = after(q);
  }
  const size_t lead = static_cast<size_t>(SCol) - 1, stop = static_cast<size_t>(ECol);
  FieldEnds ends(p, end, sep, pos);
  for (int32_t r = SRow; r <= ERow; ++r) {
    const size_t row_end = r == ERow ? stop : cols;
    for (size_t c = 0; c < row_end; ++c) {
      size_t q;
      if (!ends.Next(&q)) return;  // the text ends before the rectangle does
      if (c >= lead && c < stop) add(static_cast<int32_t>(pos), static_cast<int32_t>(q - pos));
      pos = after(q);
    }
  }
}

}  // namespace

int16_t CheckRowCol(int32_t SRow, int32_t SCol, int32_t ERow, int32_t ECol) {
  const char *message = nullptr;
  if (SRow < 0 || SCol < 0 || ERow < 0 || ECol < 0)
    message = "Error in Row and Column number";
  else if (SRow > ERow)
    message = "Start Row bigger than End Row";
  else if (SCol > ECol)
    message = "Start Column bigger than End Column";
  else if (SRow == 0 && ERow != 0)
    message = "End Row must zero if Start Row is zero";
  else if (SCol == 0 && ECol != 0)
    message = "End Col must zero if Start Col is zero";
  if (message == nullptr) return 1;
  ShowMessage(message);
  return 0;
}

RangeStats GetStats(const char *lpData, int32_t SRow, int32_t SCol, int32_t ERow,
                    int32_t ECol) {
  const TableShape shape = ShapeOf(lpData);
  if (SRow == 0) SRow = 1, ERow = shape.rows;
  if (SCol == 0) SCol = 1, ECol = shape.cols;
  if (ERow > shape.rows) ERow = shape.rows;
  if (ECol > shape.cols) ECol = shape.cols;
  RangeStats s;
  auto add = [&](int32_t offset, int32_t size) {
    double v;
    if (!ReadCell(lpData + offset, size, &v)) return;
    s.sum += v;
    if (s.count++ == 0) {
      s.min = s.max = v;
    } else {
      if (v > s.max) s.max = v;
      if (v < s.min) s.min = v;
    }
  };
  // Cells come in row-major order, the order in which the rectangle is
  // summed, so the rounding of the sum is that of a row-by-row visit.
  const unsigned char sep = Separator();
  if (sep == '\n') {
    // An LF of CR LF would count as a field end of its own in the vector
    // scan: the plain walk reads the whole text.
    WalkCells(lpData, shape, [&](int64_t r, int64_t c, int32_t offset, int32_t size) {
      if (r >= SRow - 1 && r < ERow && c >= SCol - 1 && c < ECol) add(offset, size);
    });
  } else if (SRow <= ERow && SCol <= ECol) {
    WalkRectangle(lpData, shape, SRow, SCol, ERow, ECol, add);
  }
  s.average = s.count == 0 ? 0.0 : s.sum / static_cast<double>(s.count);
  return s;
}

double GetAggregate(Aggregate kind, const char *lpData, int32_t SRow, int32_t SCol,
                    int32_t ERow, int32_t ECol) {
  const RangeStats s = GetStats(lpData, SRow, SCol, ERow, ECol);
  switch (kind) {
    case Aggregate::kSum:
      return s.sum;
    case Aggregate::kAverage:
      return s.average;
    case Aggregate::kMax:
      return s.max;
    default:
      return s.min;
  }
}

double ZavAggregate_C(Aggregate kind, char *lpData, int32_t size, int32_t SRow,
                      int32_t SCol, int32_t ERow, int32_t ECol, const char *lpSep) {
  WaitCursor wait;
  if (!ValidBlock(lpData, size)) return 0.0;
  if (!CheckEndOfFile(lpData, size)) {
    NoFitMsg();
    return 0.0;
  }
  FilterInit(lpSep);
  if (!CheckRowCol(SRow, SCol, ERow, ECol)) return 0.0;
  const double value = GetAggregate(kind, lpData, SRow, SCol, ERow, ECol);
  char text[kFixedMax + 3];
  const int n = FormatFixed(value, text);
  std::memcpy(text + n, "\r\n", 3);
  if (n + 3 > size) {
    NoFitMsg();
    return 0.0;
  }
  std::memcpy(lpData, text, static_cast<size_t>(n) + 3);
  return value;
}

}  // namespace zav
