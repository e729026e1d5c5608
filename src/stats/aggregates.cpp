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

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "number.h"
#include "scan.h"
#include "simd.h"
#include "threads.h"

namespace zav {

namespace {

constexpr int32_t kCellCut = 300;
constexpr size_t kPartsPerThread = 4;

// False when a cell that begins with `c` can hold no number: the atof rule
// reads digits only after white space, a sign or a point. Most text cells
// end here, without a call of the parser.
inline bool MayHoldNumber(unsigned char c) {
  return static_cast<unsigned>(c - '0') < 10u || c == '.' || c == '+' || c == '-' || c == ' ' ||
         (c >= '\t' && c <= '\r');
}

// The cell's value, and whether it counts. Inlined into each walk: most
// cells end at the first byte, and a call for each costs more than that.
[[gnu::always_inline]] inline bool ReadCell(const char *text, int32_t size, double *value) {
  if (size <= 0 || !MayHoldNumber(static_cast<unsigned char>(*text))) return false;
  const char *end = text + (size > kCellCut ? kCellCut : size);
  *value = ParseNumber(text, end);
  if (*value != 0.0) return true;
  const char *p = text;
  while (p < end && *p == ' ') ++p;
  return p < end && *p == '0';
}

// The rectangle of rows SRow..ERow and columns SCol..ECol (1-based, within
// the table) as field numbers: field k is the cell (k / cols, k % cols).
struct Rectangle {
  int64_t cols, first_row, last_row, first_col, last_col;
  int64_t FirstField() const { return first_row * cols; }
  int64_t LastField() const { return last_row * cols + last_col; }
};

// Calls on_field(begin, end, eol) for the fields of p[begin, end) (whole
// rows) in order, eol telling the last field of a row, as long as it
// returns true; false when it stopped. The fields are split at the field
// ends of the scanner (scan.h).
template <class OnField>
bool ForEachField(const unsigned char *p, size_t begin, size_t end, OnField &&on_field) {
  size_t pos = begin;  // the first byte of the next field
  FieldEndScanner scan(p, begin, end, Separator());
  while (scan.Next()) {
    for (size_t w = 0; w < scan.words(); ++w) {
      const uint64_t eols = scan.eols(w);
      const size_t at = scan.base() + 64 * w;
      for (uint64_t m = scan.seps(w) | eols; m != 0; m &= m - 1) {
        const int bit = LowestBit(m);
        const size_t q = at + static_cast<size_t>(bit);
        const bool eol = ((eols >> bit) & 1) != 0;
        if (!on_field(pos, q, eol)) return false;
        pos = q + (eol ? 2 : 1);
      }
    }
  }
  return true;
}

// Calls add(offset, size) for the cells of the rectangle among the fields
// of p[begin, end) (whole rows, the field at begin being number `first`),
// in reading order, up to the rectangle's last cell. The separator must
// not be LF (GetStats walks the cells for that one).
template <class Add>
void WalkFields(const unsigned char *p, size_t begin, size_t end, int64_t first,
                const Rectangle &rect, Add &&add) {
  const int64_t last = rect.LastField();
  if (first > last) return;
  int64_t k = first, r = first / rect.cols, c = first % rect.cols;
  ForEachField(p, begin, end, [&](size_t b, size_t e, bool) {
    if (r >= rect.first_row && c >= rect.first_col && c <= rect.last_col)
      add(static_cast<int32_t>(b), static_cast<int32_t>(e - b));
    if (++c == rect.cols) c = 0, ++r;
    return ++k <= last;
  });
}

// The first byte of the rectangle's first row, or `end` when the text ends
// before it: the fields before it are skipped by counting.
size_t RectangleStart(const unsigned char *p, size_t end, const Rectangle &rect) {
  if (rect.first_row == 0) return 0;
  const unsigned char sep = Separator();
  const size_t q = simd::FindFieldEnd(p, end, sep, static_cast<size_t>(rect.FirstField()) - 1);
  if (q >= end) return end;
  return q + (p[q] == sep ? 1 : 2);
}

// The running statistics, fed in reading order.
struct Accumulator {
  RangeStats s;
  void Add(double v) {
    s.sum += v;
    Extend(v);
  }
  // Count, minimum and maximum; they do not depend on the order of the
  // values (no value that counts is a NaN or a negative zero), so parts
  // keep their own and are merged.
  void Extend(double v) {
    if (s.count++ == 0) {
      s.min = s.max = v;
    } else {
      if (v > s.max) s.max = v;
      if (v < s.min) s.min = v;
    }
  }
  void Merge(const RangeStats &part) {
    if (part.count == 0) return;
    if (s.count == 0) {
      s.min = part.min, s.max = part.max;
    } else {
      if (part.max > s.max) s.max = part.max;
      if (part.min < s.min) s.min = part.min;
    }
    s.count += part.count;
  }
};

// The rectangle's statistics from parts of the text read side by side:
// each part keeps the values of its counting cells in order, and the values
// are then added in reading order, so that the sum rounds exactly as one
// walk's does. False when the work memory is not there.
bool ParallelStats(const unsigned char *p, size_t begin, size_t end, const Rectangle &rect,
                   size_t parts, Accumulator *acc) {
  std::vector<RowPart> cut;
  std::vector<std::vector<double>> values;
  std::vector<char> failed;
  std::vector<Accumulator> found;  // each part's count, minimum and maximum
  try {
    cut = SplitRows(p, begin, end, Separator(), rect.FirstField(), parts);
    values.resize(cut.size());
    found.resize(cut.size());
    failed.assign(cut.size(), 0);
    // Room for the part's cells of the rectangle's columns, so that no list
    // grows by copying while the parts run.
    const int64_t width = rect.last_col - rect.first_col + 1;
    for (size_t i = 0; i < cut.size(); ++i) {
      const int64_t next = i + 1 < cut.size() ? cut[i + 1].first_field : rect.LastField() + 1;
      const int64_t fields = next > cut[i].first_field ? next - cut[i].first_field : 0;
      values[i].reserve(static_cast<size_t>(fields / rect.cols * width + width));
    }
  } catch (...) {
    return false;
  }
  const char *text = reinterpret_cast<const char *>(p);
  RunParts(cut.size(), [&](size_t i) {
    try {
      // The list and the statistics are this thread's own while it runs:
      // the slots of the parts share cache lines.
      std::vector<double> out = std::move(values[i]);
      Accumulator part;
      WalkFields(p, cut[i].begin, cut[i].end, cut[i].first_field, rect,
                 [&](int32_t offset, int32_t size) {
                   double v;
                   if (!ReadCell(text + offset, size, &v)) return;
                   out.push_back(v);
                   part.Extend(v);
                 });
      values[i] = std::move(out);
      found[i] = part;
    } catch (...) {
      failed[i] = 1;
    }
  });
  for (const char f : failed)
    if (f) return false;
  // Only the sum is added in reading order.
  double sum = acc->s.sum;
  for (size_t i = 0; i < values.size(); ++i) {
    for (const double v : values[i]) sum += v;
    acc->Merge(found[i].s);
  }
  acc->s.sum = sum;
  return true;
}

// Calls add(offset, size) for the fields of columns first_col..last_col
// (from 0) of the rows of p[begin, end) (whole rows), counting the columns
// from each row's start; false as soon as a row turns out to have other
// than `cols` fields, whose cells the table's field numbers address.
template <class Add>
bool WalkRegularRows(const unsigned char *p, size_t begin, size_t end, int64_t cols,
                     int64_t first_col, int64_t last_col, Add &&add) {
  int64_t c = 0;
  return ForEachField(p, begin, end, [&](size_t b, size_t e, bool eol) {
    if (c >= first_col && c <= last_col)
      add(static_cast<int32_t>(b), static_cast<int32_t>(e - b));
    if (!eol) return ++c != cols;
    if (c + 1 != cols) return false;
    c = 0;
    return true;
  });
}

// The statistics of columns first_col..last_col (from 0) of every row of
// p[0, end) (whole rows), from parts read side by side with no count of
// their fields first: each part counts its columns from its rows' starts,
// which addresses the cells as the field numbers do as long as every row
// has the first row's `cols` fields. The values are added in reading order
// while the parts run, by whichever thread ends a part while nobody else
// adds (the rest once all have run), so the sum rounds as one walk's does.
// False, with *acc as it was, when a row has other fields (the walk by
// field numbers then decides) or the work memory is not there.
bool RegularRowStats(const unsigned char *p, size_t end, int64_t cols, int64_t first_col,
                     int64_t last_col, size_t parts, Accumulator *acc) {
  std::vector<RowPart> cut;
  std::vector<std::vector<double>> values;
  std::vector<Accumulator> found;  // each part's count, minimum and maximum
  std::vector<char> failed;
  std::unique_ptr<std::atomic<bool>[]> done;
  try {
    cut = CutRows(p, 0, end, parts);
    values.resize(cut.size());
    found.resize(cut.size());
    failed.assign(cut.size(), 0);
    done.reset(new std::atomic<bool>[cut.size()]);
    // Room for a part's cells as far as the first row's length tells, so
    // that the lists seldom grow by copying while the parts run.
    const void *lf = std::memchr(p, '\n', end);
    const size_t row = lf != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1 : end;
    const int64_t width = last_col - first_col + 1;
    for (size_t i = 0; i < cut.size(); ++i) {
      done[i].store(false, std::memory_order_relaxed);
      const size_t bytes = cut[i].end - cut[i].begin;
      values[i].reserve(std::min(bytes, bytes / row * 5 / 4 * static_cast<size_t>(width) + 16));
    }
  } catch (...) {
    return false;
  }
  const char *text = reinterpret_cast<const char *>(p);
  std::mutex adding;  // held by the thread that adds the parts' values
  size_t added = 0;   // the parts whose values are in `sum`
  double sum = acc->s.sum;
  std::atomic<bool> give_up{false};
  const auto add_done_parts = [&] {
    std::unique_lock<std::mutex> lock(adding, std::try_to_lock);
    if (!lock.owns_lock()) return;
    while (added < cut.size() && !give_up.load(std::memory_order_relaxed) &&
           done[added].load(std::memory_order_acquire)) {
      for (const double v : values[added]) sum += v;
      ++added;
    }
  };
  RunParts(cut.size(), [&](size_t i) {
    try {
      // The list and the statistics are this thread's own while it runs:
      // the slots of the parts share cache lines.
      std::vector<double> out = std::move(values[i]);
      Accumulator part;
      if (give_up.load(std::memory_order_relaxed) ||
          !WalkRegularRows(p, cut[i].begin, cut[i].end, cols, first_col, last_col,
                           [&](int32_t offset, int32_t size) {
                             double v;
                             if (!ReadCell(text + offset, size, &v)) return;
                             out.push_back(v);
                             part.Extend(v);
                           })) {
        give_up.store(true, std::memory_order_relaxed);
        return;
      }
      values[i] = std::move(out);
      found[i] = part;
    } catch (...) {
      failed[i] = 1;
      give_up.store(true, std::memory_order_relaxed);
      return;
    }
    done[i].store(true, std::memory_order_release);
    add_done_parts();
  });
  if (give_up.load()) return false;
  for (; added < cut.size(); ++added)
    for (const double v : values[added]) sum += v;
  for (size_t i = 0; i < cut.size(); ++i) acc->Merge(found[i].s);
  acc->s.sum = sum;
  return true;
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
                    int32_t ECol, int32_t length, const RangeStats *start) {
  const unsigned char sep = Separator();
  if (SRow == 0 && length >= 0 && sep != '\n' && sep != '\r') {
    // Every row: when the rows all have the first row's fields, the parts
    // need neither the table's shape nor their fields' numbers first.
    const int32_t end = RowsLength(lpData, length);
    const size_t parts = end > 0 ? PartsFor(static_cast<size_t>(end)) : 1;
    if (parts > 1) {
      const int32_t cols = FirstRowColumns(lpData, end);
      const int32_t first_col = SCol == 0 ? 1 : SCol;
      const int32_t last_col = SCol == 0 ? cols : std::min(ECol, cols);
      Accumulator acc;
      if (start != nullptr) acc.s = *start;
      if (first_col > last_col ||
          RegularRowStats(reinterpret_cast<const unsigned char *>(lpData),
                          static_cast<size_t>(end), cols, first_col - 1, last_col - 1,
                          parts * kPartsPerThread, &acc)) {
        RangeStats s = acc.s;
        s.average = s.count == 0 ? 0.0 : s.sum / static_cast<double>(s.count);
        return s;
      }
    }
  }
  const TableShape shape = length >= 0 ? ShapeOf(lpData, length) : ShapeOf(lpData);
  if (SRow == 0) SRow = 1, ERow = shape.rows;
  if (SCol == 0) SCol = 1, ECol = shape.cols;
  if (ERow > shape.rows) ERow = shape.rows;
  if (ECol > shape.cols) ECol = shape.cols;
  Accumulator first;
  if (start != nullptr) first.s = *start;
  Accumulator acc = first;
  auto add = [&](int32_t offset, int32_t size) {
    double v;
    if (ReadCell(lpData + offset, size, &v)) acc.Add(v);
  };
  // Cells come in row-major order, the order in which the rectangle is
  // summed, so the rounding of the sum is that of a row-by-row visit.
  if (sep == '\n') {
    // An LF of CR LF would count as a field end of its own in the vector
    // scan: the plain walk reads the whole text.
    WalkCells(lpData, shape, [&](int64_t r, int64_t c, int32_t offset, int32_t size) {
      if (r >= SRow - 1 && r < ERow && c >= SCol - 1 && c < ECol) add(offset, size);
    });
  } else if (SRow <= ERow && SCol <= ECol) {
    const auto *p = reinterpret_cast<const unsigned char *>(lpData);
    const size_t end = static_cast<size_t>(shape.end);
    const Rectangle rect{shape.cols, SRow - 1, ERow - 1, SCol - 1, ECol - 1};
    const size_t begin = RectangleStart(p, end, rect);
    // Several parts per thread, so that the threads that are free take
    // over the parts of one that another process holds up.
    const size_t threads = begin < end ? PartsFor(end - begin) : 1;
    if (threads <= 1 || !ParallelStats(p, begin, end, rect, threads * kPartsPerThread, &acc)) {
      acc = first;
      WalkFields(p, begin, end, rect.FirstField(), rect, add);
    }
  }
  RangeStats s = acc.s;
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
