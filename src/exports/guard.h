// The shell of every export: the process-wide lock for the whole run, and no
// exception across the C boundary (an allocation that throws is reported as
// the memory error, and the export returns its failure value).
#ifndef ZAV_EXPORTS_GUARD_H
#define ZAV_EXPORTS_GUARD_H

#include <new>

#include "frame.h"
#include "platform.h"

namespace zav {

template <class Result, class Body>
Result Guarded(Result failure, Body &&body) noexcept {
  ExportLock lock;
  try {
    return body();
  } catch (...) {
    ErrMsg();
    return failure;
  }
}

}  // namespace zav

#endif  // ZAV_EXPORTS_GUARD_H
