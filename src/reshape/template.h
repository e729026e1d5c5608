// Template fill: the cells of a rectangle of a data block are rewritten
// through an edit mask.
#ifndef ZAV_RESHAPE_TEMPLATE_H
#define ZAV_RESHAPE_TEMPLATE_H

#include <cstdint>

#include "cellwalk.h"
#include "textout.h"

namespace zav {

inline constexpr int32_t kTemplateMaxRow = 32000;
inline constexpr int32_t kTemplateMaxCol = 999;

// 1 when the rectangle is acceptable (rows 0:0 or 1 <= start <= end <=
// 32000, columns 0:0 or 1 <= start <= end <= 999); else 0 after "Incorrect
// row information !" or "Incorrect Column information !" (rows first).
int32_t IsColRow(int32_t StartRow, int32_t StartCol, int32_t EndRow, int32_t EndCol);

// 1 when cell (row, col) lies in the rectangle (a start of 0 takes every
// row or every column).
int16_t IsTemplate(int32_t col, int32_t row, int32_t StartRow, int32_t StartCol,
                   int32_t EndRow, int32_t EndCol);

// Writes one cell formatted through the template.
void FormatTemplateCell(const char *lpTemp, int32_t temp_len, const char *cell,
                        int32_t cell_len, TextOut &out);

// Rebuilds the block of shape `shape` and text length `length` cell by
// cell, the rectangle's cells formatted, and writes a zero after the new
// text; with `zero_room`, zeros up to `size`, else the bytes after that
// zero hold anything. 1 when done; 0 after "memory error", or after "result
// does not fit in buffer" with the buffer unchanged. Shows the wait cursor
// while it works.
int32_t SetTemplate(const TableShape &shape, char *lpData, int32_t length, const char *lpTemp,
                    int32_t size, int32_t StartRow, int32_t StartCol, int32_t EndRow,
                    int32_t EndCol, bool zero_room);

// The export's body (see zavlib.h for its contract); without `zero_room`,
// the buffer after the new text's zero is left as SetTemplate leaves it.
int32_t ZavTemplate_C(char *lpData, const char *lpTemp, int32_t size,
                      int32_t StartRow, int32_t StartCol, int32_t EndRow,
                      int32_t EndCol, const char *lpSep, bool zero_room);

}  // namespace zav

#endif  // ZAV_RESHAPE_TEMPLATE_H
