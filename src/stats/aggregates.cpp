// Range aggregates.
//
// Each cell is read on its first 300 bytes. A cell counts when its value is
// not 0 or when its text, trimmed of spaces, begins with the digit 0: so 0,
// 00 and 0.5 count, while empty, blank, non-numeric, -0 and .0 cells do not.
// Sum and average add the counting cells; maximum and minimum keep the first
// counting value and replace it only on a strict comparison.
#include "aggregates.h"

#include <cstring>

#include "datablock.h"
#include "frame.h"
#include "number.h"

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

double GetAggregate(Aggregate kind, const char *lpData, const IndexView &lpIndex,
                    int32_t SRow, int32_t SCol, int32_t ERow, int32_t ECol) {
  const int32_t nb_row = lpIndex.NbRow(), nb_col = lpIndex.NbCol();
  if (SRow == 0) SRow = 1, ERow = nb_row;
  if (SCol == 0) SCol = 1, ECol = nb_col;
  if (ERow > nb_row) ERow = nb_row;
  if (ECol > nb_col) ECol = nb_col;
  double sum = 0.0, result = 0.0;
  int32_t count = 0;
  bool first = true;
  cell_info cell{};
  for (int32_t r = SRow; r <= ERow; ++r) {
    for (int32_t c = SCol; c <= ECol; ++c) {
      FilterGetCell(lpIndex, r, c, &cell);
      double v;
      if (!ReadCell(lpData + cell.offset, cell.size, &v)) continue;
      sum += v;
      ++count;
      if (first) {
        result = v;
        first = false;
      } else if ((kind == Aggregate::kMax && v > result) ||
                 (kind == Aggregate::kMin && v < result)) {
        result = v;
      }
    }
  }
  switch (kind) {
    case Aggregate::kSum:
      return sum;
    case Aggregate::kAverage:
      return count == 0 ? 0.0 : sum / count;
    default:
      return result;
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
  Index index(BuildFilterDataIndex(lpData));
  if (!index) {
    ErrMsg();
    return 0.0;
  }
  const double value = GetAggregate(kind, lpData, index.view(), SRow, SCol, ERow, ECol);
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
