// The cells of a block in reading order, addressed as the cell index
// addresses them, for operations that visit a rectangle once and need no
// index of their own.
//
// Field k of the block (from 0, in reading order over the rows that end with
// CR LF) is the cell (k / NbCol, k % NbCol), 0-based, NbCol being the number
// of fields of the first row: in a ragged table later cells shift exactly as
// lookups through the index shift. Fields that land beyond the last row
// (rows longer than the first) are not visited, and cells that no field
// reaches are empty, so they are not visited either.
#ifndef ZAV_CORE_CELLWALK_H
#define ZAV_CORE_CELLWALK_H

#include <cstdint>
#include <cstring>

#include "datablock.h"
#include "scan.h"

namespace zav {

struct TableShape {
  int32_t rows = 0;  // NbRow: rows that end with CR LF
  int32_t cols = 0;  // NbCol: fields of the first row, 0 without rows
  int32_t end = 0;   // bytes of the text that hold whole rows
};

// The shape of the zero-terminated block, or of its first `length` bytes
// (p[length] readable), in one pass of the scanner, cut into parts when the
// call may use threads (scan.cpp). With `zero`, the same pass tells whether
// those bytes hold a zero byte (and the shape is then empty); without it,
// they must hold none.
TableShape ShapeOf(const char *lpData);
TableShape ShapeOf(const char *lpData, int32_t length, bool *zero = nullptr);

// The fields of the first row of p[0, length) (up to its line end), 0
// without a line end: ShapeOf's columns, without the pass over the rest.
int32_t FirstRowColumns(const char *lpData, int32_t length);

// The rows of a block and those whose number of fields differs from the
// first row's (which gives the columns).
struct RowShape {
  int32_t rows = 0, columns = 0, ragged_rows = 0;
  int32_t first_ragged_row = 0;  // 1-based, 0 for none
};
// The RowShape of p[0, length) in one pass, which also checks the text for
// zero bytes (unless told that the caller has): false when it holds one.
// Reads nothing beyond p[length - 1].
bool ScanRowShape(const char *lpData, size_t length, RowShape *out, bool check_zero = true);

// Calls on_cell(row, col, offset, size) for every cell that a field
// reaches, rows and columns from 0, and returns the number of those cells:
// the cells from there to rows * cols are the empty ones.
template <class OnCell>
int64_t WalkCells(const char *lpData, const TableShape &shape, OnCell &&on_cell) {
  if (shape.cols <= 0) return 0;
  int64_t r = 0, c = 0, visited = 0;
  int32_t start = 0;
  auto field = [&](int32_t pos) {
    if (r < shape.rows) on_cell(r, c, start, pos - start), ++visited;
    if (++c == shape.cols) c = 0, ++r;
  };
  ScanFields(
      reinterpret_cast<const unsigned char *>(lpData), shape.end, Separator(),
      [&](int32_t pos) {
        field(pos);
        start = pos + 1;
      },
      [&](int32_t pos) {
        field(pos);
        start = pos + 2;
      });
  return visited;
}

}  // namespace zav

#endif  // ZAV_CORE_CELLWALK_H
