// Range texts and series.
//
// A range text is a first cell, a colon and a last cell; a cell is column
// letters followed by the row number (B2:D10, AA1:AC40). The text is
// upper-cased in the host's buffer before anything else, whatever follows.
// Column codes are taken as signed bytes and not checked to be letters; a
// column of 0 or a row of 0 makes the range invalid. Neither the order of
// the two cells nor their place in the block is checked here.
//
// A cell text is its first 255 bytes; a cell that the index does not hold
// (outside the block, or a row or column below 1) reads as the empty text,
// and as 0.0 when taken as a number.
#include "ranges.h"

#include <cstring>

#include "datablock.h"
#include "frame.h"
#include "number.h"
#include "platform.h"

namespace zav {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t Code(char c) { return static_cast<signed char>(c); }

int32_t Letters(const char *p, size_t n) {
  if (n == 1) return Code(p[0]) - 64;
  if (n == 2) return (Code(p[0]) - 64) * 26 + (Code(p[1]) - 64);
  return 0;
}

// Length of the coordinate as the 16-byte copy holds it.
size_t CoordLength(const char *coord) { return strnlen(coord, kCoordMax); }

// The cell's text, zero-terminated in `str` (kWorkString bytes).
void CellText(const char *lpBuf, const IndexView &index, int32_t row, int32_t col,
              char *str) {
  cell_info cell{};
  int32_t n = 0;
  if (FilterGetCell(index, row, col, &cell) == 1 && cell.size > 0) {
    n = cell.size > kCellTextMax ? kCellTextMax : cell.size;
    MemCopy(str, lpBuf + cell.offset, n);
  }
  str[n] = 0;
}

double CellValue(const char *lpBuf, const IndexView &index, int32_t row, int32_t col) {
  cell_info cell{};
  if (FilterGetCell(index, row, col, &cell) != 1 || cell.size <= 0) return 0.0;
  const int32_t n = cell.size > kCellTextMax ? kCellTextMax : cell.size;
  return ParseNumber(lpBuf + cell.offset, lpBuf + cell.offset + n);
}

int32_t Rows(cell_coord Right, cell_coord Left) { return Right.row - Left.row + 1; }
int32_t Cols(cell_coord Right, cell_coord Left) { return Right.col - Left.col + 1; }

// The texts of `n` cells, the k-th at cell(k), into a new text block.
template <class CellOf>
int16_t FillTexts(const char *lpBuf, const IndexView &index, const char **lpTexts,
                  GlobalBlock *phTexts, int32_t n, int16_t *lpCount, CellOf cell) {
  *lpCount = 0;
  *phTexts = GlobalBlock::Alloc(kTextBlockBytes);
  char *base = *phTexts ? phTexts->Lock() : nullptr;
  if (base == nullptr) {
    phTexts->Reset();
    ErrMsg();
    return 0;
  }
  char str[kWorkString];
  int32_t fill = 0;
  for (int32_t k = 0; k < n; ++k) {
    int32_t row, col;
    cell(k, &row, &col);
    CellText(lpBuf, index, row, col, str);
    const int32_t len = static_cast<int32_t>(std::strlen(str));
    std::memcpy(base + fill, str, static_cast<size_t>(len) + 1);
    lpTexts[k] = base + fill;
    fill += len + 2;
    if (fill > kTextBlockFill) break;
    ++*lpCount;
  }
  return 1;
}

}  // namespace

int16_t GetRange(cell_coord *Left, cell_coord *Right, char *range) {
  if (range == nullptr) return 0;
  AnsiUpper(range);
  if (lstrlen(range) > kRangeTextMax) return 0;
  char first[kRangeTextMax + 1];
  std::memcpy(first, range, static_cast<size_t>(lstrlen(range)) + 1);
  char *colon = std::strchr(first, ':');
  if (colon == nullptr) return 0;
  *colon = 0;
  const char *second = colon + 1;
  if (std::strlen(first) > kCoordMax || std::strlen(second) > kCoordMax) return 0;
  if ((Left->row = GetRowNbRange(first)) == 0) return 0;
  if ((Left->col = GetColNbRange(first)) == 0) return 0;
  if ((Right->row = GetRowNbRange(second)) == 0) return 0;
  if ((Right->col = GetColNbRange(second)) == 0) return 0;
  return 1;
}

int32_t GetColNbRange(const char *coord) {
  if (coord == nullptr) return 0;
  const size_t n = CoordLength(coord);
  size_t letters = 0;
  while (letters < n && !IsDigit(coord[letters])) ++letters;
  return Letters(coord, letters);
}

int32_t GetRowNbRange(const char *coord) {
  if (coord == nullptr) return 0;
  const size_t n = CoordLength(coord);
  size_t at = 0;
  while (at < n && !IsDigit(coord[at])) ++at;
  if (at == n) return 0;
  size_t end = at;
  while (end < n && IsDigit(coord[end])) ++end;
  return ParseLong(coord + at, coord + end);
}

int32_t GetGSWLabelsCol(const char *Labels) {
  if (Labels == nullptr) return 0;
  const size_t n = std::strlen(Labels);
  if (n == 0) return 0;
  if (n > 2) return -1;
  if (n == 1 && Labels[0] == '0') return 0;
  return Letters(Labels, n);
}

void GetGSWData1(double *lpData, const char *lpBuf, const IndexView &lpIndex,
                 cell_coord Right, cell_coord Left) {
  const int32_t nb_row = Rows(Right, Left), nb_col = Cols(Right, Left);
  for (int32_t j = 0; j < nb_row; ++j)
    for (int32_t i = 0; i < nb_col; ++i)
      lpData[static_cast<int64_t>(j) * nb_col + i] =
          CellValue(lpBuf, lpIndex, Left.row + j, Left.col + i);
}

void GetGSWData(double *lpData, const char *lpBuf, const IndexView &lpIndex,
                cell_coord Right, cell_coord Left) {
  const int32_t nb_row = Rows(Right, Left);
  for (int32_t j = 0; j < nb_row; ++j) {
    double sum = 0.0;
    for (int32_t c = Left.col; c <= Right.col; ++c)
      sum += CellValue(lpBuf, lpIndex, Left.row + j, c);
    lpData[j] = sum;
  }
}

int16_t GetGSWLabel(const char *lpBuf, const IndexView &lpIndex, const char **lpLabel,
                    GlobalBlock *phLab, cell_coord Right, cell_coord Left,
                    int32_t LabCol, int16_t *lpCount) {
  return FillTexts(lpBuf, lpIndex, lpLabel, phLab, Rows(Right, Left), lpCount,
                   [&](int32_t k, int32_t *row, int32_t *col) {
                     *row = Left.row + k;
                     *col = LabCol;
                   });
}

int16_t GetGSWLegend(const char *lpBuf, const IndexView &lpIndex, const char **lpLegend,
                     GlobalBlock *phLeg, cell_coord Right, cell_coord Left,
                     int32_t LegRow, int16_t *lpCount) {
  return FillTexts(lpBuf, lpIndex, lpLegend, phLeg, Cols(Right, Left), lpCount,
                   [&](int32_t k, int32_t *row, int32_t *col) {
                     *row = LegRow;
                     *col = Left.col + k;
                   });
}

}  // namespace zav
