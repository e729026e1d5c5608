// Chart ranges and series: the range text ("B2:D10"), the label-column text
// ("A"), and the values, row sums, labels and legends read from a data block
// in one walk over its cells each, which stops once the range's last row
// has passed, with no cell index, in the layouts that the chart component
// takes.
#ifndef ZAV_CHART_RANGES_H
#define ZAV_CHART_RANGES_H

#include <cstdint>

#include "block.h"

namespace zav {

// A cell position, both numbers from 1.
struct cell_coord {
  int32_t col;
  int32_t row;
};

inline constexpr int32_t kRangeTextMax = 31;  // characters of a range text
inline constexpr int32_t kCoordMax = 15;      // characters of one cell of it
inline constexpr int32_t kCellTextMax = 255;  // a cell is read on this many bytes
inline constexpr int32_t kWorkString = 270;
inline constexpr uint32_t kTextBlockBytes = 61000;
inline constexpr int32_t kTextBlockFill = 60000;

// Upper-cases the host's `range` in place, then reads it into Left and Right
// (each field stored as soon as it is read). 1 when all four numbers are
// valid; 0, silently, for a text without ':', a cell without a valid column
// or row, a text over 31 characters or a cell over 15.
int16_t GetRange(cell_coord *Left, cell_coord *Right, char *range);
// Column letters before the first digit: one gives code - 64, two give
// (first - 64) * 26 + (second - 64), codes as signed bytes (A..Z = 1..26,
// AA = 27, ZZ = 702); any other length gives 0.
int32_t GetColNbRange(const char *coord);
// The decimal number from the first digit on (letters after it ignored),
// 32-bit, saturating; 0 without a digit.
int32_t GetRowNbRange(const char *coord);
// 0 for an empty text or "0", -1 for more than two characters, else the
// column by the rule of GetColNbRange (not upper-cased: "a" gives 33).
int32_t GetGSWLabelsCol(const char *Labels);

// The series below take the zero-terminated block (with the separator in
// TAB set) and address its cells as the cell index does.
//
// The values of the range, row after row: range row j, column i at
// j * NbCol + i. Cells outside the block read as 0.0.
void GetGSWData1(double *lpData, const char *lpBuf, cell_coord Right, cell_coord Left);
// One sum per range row.
void GetGSWData(double *lpData, const char *lpBuf, cell_coord Right, cell_coord Left);

// The texts of column LabCol of each range row (GetGSWLabel) or of row
// LegRow of each range column (GetGSWLegend), cut to 255 bytes, copied one
// after another into a new 61000-byte block left locked in *phLab / *phLeg,
// each followed by two zero bytes; entry k of the pointer array points to
// text k. The count stops before the text that takes the fill past 60000
// bytes (that text is still stored). 0, after the memory error, when the
// block cannot be had.
int16_t GetGSWLabel(const char *lpBuf, const char **lpLabel,
                    GlobalBlock *phLab, cell_coord Right, cell_coord Left,
                    int32_t LabCol, int16_t *lpCount);
int16_t GetGSWLegend(const char *lpBuf, const char **lpLegend,
                     GlobalBlock *phLeg, cell_coord Right, cell_coord Left,
                     int32_t LegRow, int16_t *lpCount);

}  // namespace zav

#endif  // ZAV_CHART_RANGES_H
