// The data block: the host's table as zero-terminated text, rows ended by
// CR LF, fields split by the one separator byte held in TAB.
//
// At each byte the scanners test, in this order: the terminating zero, the
// separator, a CR followed by LF. A lone CR or LF is cell content, and a
// separator equal to CR turns every CR into a field break. Bytes after the
// last CR LF belong to no row.
#ifndef ZAV_CORE_DATABLOCK_H
#define ZAV_CORE_DATABLOCK_H

#include <cstdint>

#include "platform.h"

namespace zav {

// The current separator as a one-character text, and the line end CR LF.
// Set by FilterInit at the start of every table operation. Each thread has
// its own, so calls on different threads never see each other's separator.
extern thread_local char TAB[5];
extern thread_local char CR[5];
extern const int32_t VER;
extern HINSTANCE ZavLib_hInst;

inline unsigned char Separator() { return static_cast<unsigned char>(TAB[0]); }

// "" (or nullptr) and the two characters \t give TAB; otherwise the first
// byte of Sep is the separator.
void FilterInit(const char *Sep);

// Makes the last row end with CR LF, replacing trailing blanks (spaces and
// tabs) or appending. Returns false, writing nothing, when the repaired text
// and its zero would not fit in `size` bytes.
bool CheckEndOfFile(char *lpData, int32_t size);
// The bytes an end repair overwrote, so that an operation that refuses the
// text after repairing it can leave the table as it was.
struct EndRepairUndo {
  int32_t at = 0, count = 0;
  char bytes[3] = {};
  void Apply(char *lpData) const {
    for (int32_t i = 0; i < count; ++i) lpData[at + i] = bytes[i];
  }
};
// The same for a text whose length (the offset of its zero) is known;
// returns the length after the repair, or -1 when it would not fit. With
// `undo`, what it overwrote is kept there.
int32_t RepairEnd(char *lpData, int32_t size, int32_t length, EndRepairUndo *undo = nullptr);

// The fields of the first row, read up to the text's zero or its first
// `length` bytes (a text read where the host keeps it may have no zero).
int32_t FilterGetDataNbCol(const char *lpData, int32_t length = INT32_MAX);
int32_t FindCellSize(const char *lpData);
const char *GoToFilterCurCol(const char *lpData, int32_t col);
const char *GoToFilterCurCol1(const char *lpData, int32_t col, int32_t *lpSize);
const char *GoToFilterNextLine(const char *lpData);
const char *GoToFilterNextLine1(const char *lpData, int32_t *lpSize);

// The CR of the first CR LF pair of the zero-terminated text at p, or
// nullptr: the one forward search for a line end, under the scanners below
// (which add the separator's precedence) and the operations that walk rows.
const char *NextLineEnd(const char *p);

// Length of the text that holds whole rows: the offset just after the last
// CR LF that the scanners see as a line end (0 when there is none).
int32_t RowsLength(const char *lpData, int32_t length);
// The rows in the first `end` bytes (end from RowsLength): every CR LF there
// is a line end, as the separator can only be CR when there is none.
int32_t CountLineEnds(const char *lpData, int32_t end);

void DeleteLeadingBlank(char *p);  // spaces only
void DeleteTrailBlank(char *p);    // spaces only
void MemCopy(char *lpDest, const char *lpSorc, int32_t size);

}  // namespace zav

#endif  // ZAV_CORE_DATABLOCK_H
