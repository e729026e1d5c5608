// Text results handed to the host as memory handles.
//
// The library remembers every handle it has handed over; only those can be
// measured or fetched, and fetching forgets the handle and frees its block.
// A zero handle, a handle already fetched or one never handed over is left
// alone: the size is 0 and nothing is written or freed.
#ifndef ZAV_CORE_HANDOFF_H
#define ZAV_CORE_HANDOFF_H

#include <cstdint>

#include "platform.h"

namespace zav {

// Hands the (unlocked) block over to the host as a result handle.
HGLOBAL IssueResultHandle(HGLOBAL hData);
bool IsResultHandle(HGLOBAL hData);

// Bytes of the handle's text plus one; 0 for a handle that is not a result.
int32_t ZavFilterGetDataSize_C(HGLOBAL hData);

// Copies the text, its leading spaces removed, and a zero into p, then frees
// the block. When text and zero do not fit in `size` bytes, p is left as it
// was, "result does not fit in buffer" is shown and the handle stays valid.
void ZavFilterGetData_C(char *p, int32_t size, HGLOBAL hData);

}  // namespace zav

#endif  // ZAV_CORE_HANDOFF_H
