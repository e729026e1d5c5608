// Separator choice, end-of-data repair and the row and field scanners.
#include "datablock.h"

#include <cstring>

#include "frame.h"
#include "report.h"
#include "scan.h"
#include "simd.h"

namespace zav {

thread_local char TAB[5];
thread_local char CR[5];
const int32_t VER = 1;
HINSTANCE ZavLib_hInst = 0;

namespace {

inline bool IsLineEnd(const char *p) { return p[0] == '\r' && p[1] == '\n'; }
// The separator is read once per walk: it is the thread's, and a read of
// thread-local storage in every step would cost a call in a shared library.
inline bool IsSep(const char *p, unsigned char sep) {
  return static_cast<unsigned char>(*p) == sep;
}

}  // namespace

void FilterInit(const char *Sep) {
  if (Sep == nullptr || Sep[0] == 0 || lstrcmp(Sep, "\\t") == 0)
    TAB[0] = '\t';
  else
    TAB[0] = Sep[0];
  TAB[1] = 0;
  std::memcpy(CR, "\r\n", 3);
}

bool CheckEndOfFile(char *lpData, int32_t size) {
  if (lpData == nullptr || lpData[0] == 0) return true;
  return RepairEnd(lpData, size, static_cast<int32_t>(std::strlen(lpData))) >= 0;
}

int32_t RepairEnd(char *lpData, int32_t size, int32_t length, EndRepairUndo *undo) {
  if (lpData == nullptr || length <= 0) return length < 0 ? 0 : length;
  const int32_t end = length;
  int32_t q = end - 1;
  while (q > 0 && (lpData[q] == ' ' || lpData[q] == '\t')) --q;
  if (lpData[q] == '\n') return end;
  if (q == 0 && (lpData[0] == ' ' || lpData[0] == '\t')) return end;
  // CR at q+1, LF at q+2, and a zero after the LF when it lands on or past
  // the old terminating zero.
  const int32_t last = q + 2 >= end ? q + 3 : q + 2;
  if (last >= size) return -1;
  if (undo != nullptr) {
    undo->at = q + 1;
    undo->count = last - q;
    for (int32_t i = 0; i < undo->count; ++i) undo->bytes[i] = lpData[q + 1 + i];
  }
  lpData[q + 1] = '\r';
  lpData[q + 2] = '\n';
  if (q + 2 >= end) lpData[q + 3] = 0;
  return q + 2 >= end ? q + 3 : end;
}

int32_t FilterGetDataNbCol(const char *lpData, int32_t length) {
  if (lpData == nullptr) return 0;
  const unsigned char sep = Separator();
  int32_t seps = 0;
  for (const char *p = lpData; p - lpData < length && *p != 0; ++p) {
    if (IsSep(p, sep))
      ++seps;
    else if (IsLineEnd(p))
      return seps + 1;
  }
  return seps;
}

int32_t FindCellSize(const char *lpData) {
  if (lpData == nullptr) return 0;
  const unsigned char sep = Separator();
  const char *p = lpData;
  while (*p != 0 && !IsSep(p, sep) && !IsLineEnd(p)) ++p;
  return static_cast<int32_t>(p - lpData);
}

const char *GoToFilterCurCol1(const char *lpData, int32_t col, int32_t *lpSize) {
  int32_t count = 0;
  const char *result = nullptr;
  if (lpData != nullptr && col == 1) {
    result = lpData;
  } else if (lpData != nullptr) {
    const unsigned char sep = Separator();
    int32_t field = 1;
    for (const char *p = lpData; *p != 0; ++p) {
      if (IsSep(p, sep)) {
        ++count;
        if (++field == col) {
          result = p + 1;
          break;
        }
      } else if (IsLineEnd(p)) {
        break;
      } else {
        ++count;
      }
    }
  }
  if (lpSize != nullptr) *lpSize = count;
  return result;
}

const char *GoToFilterCurCol(const char *lpData, int32_t col) {
  return GoToFilterCurCol1(lpData, col, nullptr);
}

const char *NextLineEnd(const char *p) {
  for (const char *q = p; (q = std::strchr(q, '\n')) != nullptr; ++q)
    if (q > p && q[-1] == '\r') return q - 1;
  return nullptr;
}

namespace {

// The next line end that the scanners see: a CR that is the separator
// begins no line end, so with CR as separator there is none.
const char *ScannerLineEnd(const char *p) {
  return Separator() == '\r' ? nullptr : NextLineEnd(p);
}

}  // namespace

const char *GoToFilterNextLine1(const char *lpData, int32_t *lpSize) {
  int32_t count = 0;
  const char *result = nullptr;
  if (lpData != nullptr) {
    if (const char *cr = ScannerLineEnd(lpData)) result = cr + 2;
    count = result != nullptr ? static_cast<int32_t>(result - lpData)
                              : static_cast<int32_t>(std::strlen(lpData));
  }
  if (lpSize != nullptr) *lpSize = count;
  return result;
}

const char *GoToFilterNextLine(const char *lpData) {
  return GoToFilterNextLine1(lpData, nullptr);
}

int32_t RowsLength(const char *lpData, int32_t length) {
  if (lpData == nullptr || Separator() == '\r') return 0;
  for (int32_t i = length - 2; i >= 0; --i)
    if (lpData[i] == '\r' && lpData[i + 1] == '\n') return i + 2;
  return 0;
}

void DeleteLeadingBlank(char *p) {
  size_t lead = 0;
  while (p[lead] == ' ') ++lead;
  if (lead > 0) std::memmove(p, p + lead, std::strlen(p + lead) + 1);
}

void DeleteTrailBlank(char *p) {
  size_t n = std::strlen(p);
  while (n > 0 && p[n - 1] == ' ') p[--n] = 0;
}

void MemCopy(char *lpDest, const char *lpSorc, int32_t size) {
  if (size > 0) std::memmove(lpDest, lpSorc, static_cast<size_t>(size));
}

namespace {

// Into the open call report, or on the screen when there is none.
void Message(const char *text, const char *caption) {
  if (CallReport *report = CallReport::Current())
    report->Record(text, caption);
  else
    MessageBox(0, text, caption, MB_OK);
}

}  // namespace

void ShowMessage(const char *text) { Message(text, nullptr); }
void ErrMsg() {
  CountMemoryError();
  Message(kMemoryError, "error");
}
void NoFitMsg() { ShowMessage(kNoFit); }

bool ValidBlock(const char *lpData, int32_t size, int32_t *length) {
  const void *zero =
      lpData != nullptr && size > 0 ? std::memchr(lpData, 0, static_cast<size_t>(size)) : nullptr;
  if (zero != nullptr) {
    if (length != nullptr) *length = static_cast<int32_t>(static_cast<const char *>(zero) - lpData);
    return true;
  }
  ShowMessage(kInvalidBlock);
  return false;
}

}  // namespace zav
