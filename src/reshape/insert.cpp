// Row and column insertion.
//
// A row insertion moves whole rows and ignores the separator: the target is
// copied up to the start of row Drow, then the source's row Srow with its
// CR LF, then the rest of the target. A Drow beyond the last row puts the new
// row after the last complete row; a target's text after its last CR LF
// (blanks, or a row ended by a bare LF) stays at the very end.
//
// A column insertion walks the target row by row and the source in step
// with it (source row k goes with target row k). Past the source's last row
// its terminating zero reads as one more row whose field 1 is empty; after
// that the source has no rows. Per target row:
//   Dcol <= fields of the first row: the fields before Dcol, the new cell and
//     a separator, then the rest of the row. A missing source field is an
//     empty cell. A row too short to have field Dcol gets empty fields up to
//     column Dcol - 1, then the new cell as its last field.
//   Dcol beyond the first row's fields: the row, then a separator and the new
//     cell, unless the source row has no such field (the row then keeps its
//     old number of fields).
// A constant column (Scol <= 0) inserts the whole source text in every row.
// The target's text after its last CR LF is carried over unchanged.
#include "insert.h"

#include <cstring>

#include "block.h"
#include "datablock.h"
#include "frame.h"
#include "report.h"
#include "textout.h"

namespace zav {

namespace {

int32_t TextLength(const char *p, int32_t size) {
  return static_cast<int32_t>(strnlen(p, static_cast<size_t>(size)));
}

// Offset just after the n-th CR LF pair of text[0, len), or after the last
// one when there are fewer (0 without any); *found = the pairs passed.
// The text ends with its zero at or before `len` (the blocks were checked).
int32_t AfterLineEnds(const char *text, int32_t len, int32_t n, int32_t *found) {
  int32_t at = 0, count = 0;
  for (const char *p = text; count < n;) {
    const char *cr = NextLineEnd(p);
    if (cr == nullptr || cr + 2 > text + len) break;
    ++count;
    p = cr + 2;
    at = static_cast<int32_t>(p - text);
  }
  *found = count;
  return at;
}

int32_t CountSeparators(const char *p, int32_t n) {
  const char sep = TAB[0];
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) count += p[i] == sep;
  return count;
}

}  // namespace

HGLOBAL InsertRowData(const char *lpDest, int32_t Dsize, const char *lpSour,
                      int32_t Ssize, int32_t Drow, int32_t Srow, bool *lpNoFit) {
  *lpNoFit = false;
  const int32_t dlen = TextLength(lpDest, Dsize);
  const int32_t slen = TextLength(lpSour, Ssize);
  int32_t found = 0;
  const int32_t cut = AfterLineEnds(lpDest, dlen, Drow - 1, &found);
  const int32_t row_start = AfterLineEnds(lpSour, slen, Srow - 1, &found);
  int32_t row_len = 0;
  if (found == Srow - 1) {
    // Only a complete row moves: a last source row without CR LF would run
    // into the target's next row.
    int32_t one = 0;
    const int32_t end = AfterLineEnds(lpSour + row_start, slen - row_start, 1, &one);
    if (one == 1) row_len = end;
  }

  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(Dsize));
  if (!work) {
    ReportStatus(ZAV_NO_MEMORY);  // the export shows no message here
    return 0;
  }
  TextOut out(work.Lock(), Dsize - 1);
  out.Put(lpDest, cut);
  out.Put(lpSour + row_start, row_len);
  out.Put(lpDest + cut, dlen - cut);
  if (!out.ok()) {
    *lpNoFit = true;
    return 0;
  }
  return work.Release();
}

HGLOBAL InsertData(const char *lpDest, int32_t Dsize, const char *lpSour,
                   int32_t Ssize, int32_t Dcol, int32_t Scol, bool *lpNoFit) {
  *lpNoFit = false;
  const int32_t DNbCol = FilterGetDataNbCol(lpDest);
  const bool append = Dcol > DNbCol;
  if (append) Dcol = DNbCol + 1;
  const bool constant = Scol <= 0;
  const int32_t constant_len = constant ? TextLength(lpSour, Ssize) : 0;

  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(Dsize) + 10);
  if (!work) {
    ErrMsg();
    return 0;
  }
  TextOut out(work.Lock(), Dsize - 1);
  const char sep = TAB[0];
  const char *row = lpDest;
  const char *source = lpSour;  // nullptr once the source has no row
  int32_t len = 0;
  for (const char *next; out.ok() && (next = GoToFilterNextLine1(row, &len)) != nullptr;
       row = next) {
    const int32_t content = len - 2;  // the row without its CR LF
    // The new cell; field == nullptr: the source row has no such field.
    const char *field = constant ? lpSour : GoToFilterCurCol(source, Scol);
    const int32_t field_len = constant ? constant_len : FindCellSize(field);
    if (append) {
      out.Put(row, content);
      if (field != nullptr) {
        out.Put(sep);
        out.Put(field, field_len);
      }
      out.Put(CR, 2);
    } else {
      int32_t before = 0;
      const char *at = GoToFilterCurCol1(row, Dcol, &before);
      if (at != nullptr) {
        out.Put(row, before);
        out.Put(field, field != nullptr ? field_len : 0);
        out.Put(sep);
        out.Put(at, static_cast<int32_t>(next - at));
      } else {
        // A short row: empty fields up to column Dcol - 1, then the cell.
        out.Put(row, content);
        out.Fill(sep, Dcol - 1 - CountSeparators(row, content));
        out.Put(field, field != nullptr ? field_len : 0);
        out.Put(CR, 2);
      }
    }
    if (source != nullptr) source = GoToFilterNextLine(source);
  }
  out.Put(row, TextLength(row, Dsize - static_cast<int32_t>(row - lpDest)));
  if (!out.ok()) {
    *lpNoFit = true;
    return 0;
  }
  return work.Release();
}

namespace {

// Copies the new text of `work` over the target, its zero included (the
// work block holds it, and it fits: the builders checked).
int32_t CopyBack(HGLOBAL work, char *lpDest) {
  GlobalBlock block(work);
  const char *text = block.Lock();
  std::memcpy(lpDest, text, std::strlen(text) + 1);
  return 1;
}

}  // namespace

int32_t ZavInsertRow_C(char *lpDest, int32_t Dsize, int32_t Drow, char *lpSour,
                       int32_t Ssize, int32_t Srow, const char *Sep) {
  WaitCursor wait;
  if (!ValidBlock(lpDest, Dsize) || !ValidBlock(lpSour, Ssize)) return 0;
  FilterInit(Sep);
  if (!CheckEndOfFile(lpDest, Dsize) || !CheckEndOfFile(lpSour, Ssize)) {
    NoFitMsg();
    return 0;
  }
  if (Drow < 1 || Srow < 1) {
    ReportStatus(ZAV_BAD_POSITION);
    return 0;
  }
  bool no_fit = false;
  const HGLOBAL work = InsertRowData(lpDest, Dsize, lpSour, Ssize, Drow, Srow, &no_fit);
  if (work == 0) {
    if (no_fit) NoFitMsg();
    return 0;
  }
  return CopyBack(work, lpDest);
}

namespace {

// lpRepair: the source again when its end is to be repaired, else nullptr.
int32_t InsertColumn(char *lpDest, int32_t Dsize, const char *lpSour, int32_t Ssize,
                     int32_t Dcol, int32_t Scol, const char *Sep, char *lpRepair) {
  WaitCursor wait;
  if (!ValidBlock(lpDest, Dsize) || !ValidBlock(lpSour, Ssize)) return 0;
  FilterInit(Sep);
  if (Dcol < 1) {
    ReportStatus(ZAV_BAD_POSITION);
    return -1;
  }
  if (!CheckEndOfFile(lpDest, Dsize) ||
      (lpRepair != nullptr && !CheckEndOfFile(lpRepair, Ssize))) {
    NoFitMsg();
    return 0;
  }
  bool no_fit = false;
  const HGLOBAL work = InsertData(lpDest, Dsize, lpSour, Ssize, Dcol, Scol, &no_fit);
  if (work == 0) {
    if (no_fit) NoFitMsg();
    return 0;
  }
  return CopyBack(work, lpDest);
}

}  // namespace

int32_t ZavInsertCol_C(char *lpDest, int32_t Dsize, char *lpSour, int32_t Ssize,
                       int32_t Dcol, int32_t Scol, const char *Sep) {
  return InsertColumn(lpDest, Dsize, lpSour, Ssize, Dcol, Scol, Sep, lpSour);
}

int32_t ZavInsertConstCol_C(char *lpDest, int32_t Dsize, const char *lpSour,
                            int32_t Ssize, int32_t Dcol, int32_t Scol,
                            const char *Sep) {
  return InsertColumn(lpDest, Dsize, lpSour, Ssize, Dcol, Scol, Sep, nullptr);
}

}  // namespace zav
