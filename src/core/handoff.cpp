// Result handles: which ones are out, their size, their delivery.
#include "handoff.h"

#include <bitset>
#include <cstring>

#include "block.h"
#include "datablock.h"
#include "frame.h"

namespace zav {

namespace {

// Handles out with the host. The exports touch it only under their handle
// lock (src/exports/shared_state.h).
std::bitset<65536> &Issued() {
  static std::bitset<65536> issued;
  return issued;
}

}  // namespace

HGLOBAL IssueResultHandle(HGLOBAL hData) {
  if (hData != 0) Issued().set(hData);
  return hData;
}

bool IsResultHandle(HGLOBAL hData) { return hData != 0 && Issued().test(hData); }

int32_t ZavFilterGetDataSize_C(HGLOBAL hData) {
  if (!IsResultHandle(hData)) return 0;
  const char *text = static_cast<const char *>(GlobalLock(hData));
  if (text == nullptr) return 0;
  const uint32_t bytes = GlobalSize(hData);
  const void *zero = std::memchr(text, 0, bytes);
  const int32_t length =
      zero != nullptr ? static_cast<int32_t>(static_cast<const char *>(zero) - text)
                      : static_cast<int32_t>(bytes);
  GlobalUnlock(hData);
  return length + 1;
}

void ZavFilterGetData_C(char *p, int32_t size, HGLOBAL hData) {
  if (!IsResultHandle(hData)) return;
  GlobalBlock block(hData);
  char *text = block.Lock();
  if (text == nullptr) {
    block.Release();
    return;
  }
  // Every result block ends with a zero of its own (they are zero-filled
  // and written short of their end).
  DeleteLeadingBlank(text);
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  if (p == nullptr || size <= 0 || length + 1 > size) {
    NoFitMsg();
    block.Release();  // still the host's: it may fetch again with more room
    return;
  }
  MemCopy(p, text, length);
  p[length] = 0;
  Issued().reset(hData);
}

}  // namespace zav
