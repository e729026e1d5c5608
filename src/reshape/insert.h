// Row and column insertion: a target data block takes one row, one column or
// a constant column from a second text. The new text is built in a work
// block and copied over the target.
#ifndef ZAV_RESHAPE_INSERT_H
#define ZAV_RESHAPE_INSERT_H

#include <cstdint>

#include "platform.h"

namespace zav {

// Builds the target with the source's row Srow before its row Drow (both
// from 1). Returns the unlocked work block holding the new text, or 0: when
// memory ran out (no message), or when the text and its zero would not fit
// in Dsize bytes (*lpNoFit then true).
HGLOBAL InsertRowData(const char *lpDest, int32_t Dsize, const char *lpSour,
                      int32_t Ssize, int32_t Drow, int32_t Srow, bool *lpNoFit);

// Builds the target with a new column before its column Dcol (a Dcol beyond
// the first row's fields appends a last column). Scol >= 1 takes field Scol
// of the source row that goes with each target row; Scol <= 0 inserts the
// whole source text in every row. Returns the work block, or 0 after the
// memory error, or 0 with *lpNoFit true when the result would not fit in
// Dsize bytes.
HGLOBAL InsertData(const char *lpDest, int32_t Dsize, const char *lpSour,
                   int32_t Ssize, int32_t Dcol, int32_t Scol, bool *lpNoFit);

// The exports' bodies (see zavlib.h for their contracts).
int32_t ZavInsertRow_C(char *lpDest, int32_t Dsize, int32_t Drow, char *lpSour,
                       int32_t Ssize, int32_t Srow, const char *Sep);
int32_t ZavInsertCol_C(char *lpDest, int32_t Dsize, char *lpSour, int32_t Ssize,
                       int32_t Dcol, int32_t Scol, const char *Sep);
int32_t ZavInsertConstCol_C(char *lpDest, int32_t Dsize, const char *lpSour,
                            int32_t Ssize, int32_t Dcol, int32_t Scol,
                            const char *Sep);

}  // namespace zav

#endif  // ZAV_RESHAPE_INSERT_H
