// Transpose: column k of a data block becomes row k of the result.
#ifndef ZAV_RESHAPE_TRANSPOSE_H
#define ZAV_RESHAPE_TRANSPOSE_H

#include <cstdint>

#include "block.h"
#include "cellwalk.h"

namespace zav {

enum class InvertResult {
  kDone,      // the buffer holds the transposed block
  kNoMemory,  // "memory error" shown; the buffer keeps its text
  kNoFit,     // the result would not fit in `size`; nothing shown yet
};

// Rewrites the block in lpData (capacity `size`): NbCol rows of NbRow fields,
// cell (r, c) of the result being the cell index's lookup of (c, r), and the
// text after the last row kept at the end. `columns` is a zero-filled block
// of NbCol 64-bit slots. Shows the wait cursor while the new text is built.
InvertResult InvertProc(char *lpData, int32_t size, const TableShape &shape,
                        GlobalBlock &columns);

// The export's body (see zavlib.h for its contract), for the text of
// `length` bytes followed by a zero. With `check_zero`, a zero byte within
// the text is found in the pass that reads its shape, and the call then
// reports ZAV_BAD_INPUT before it has shown anything, the text as it was.
int32_t ZavMatrixTranspose_C(char *lpData, int32_t size, int32_t length, const char *lpSep,
                             bool check_zero);

}  // namespace zav

#endif  // ZAV_RESHAPE_TRANSPOSE_H
