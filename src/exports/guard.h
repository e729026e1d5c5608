// The shell of the exports that still take the process-wide lock for their
// whole run (helpers whose state is the process's), with no exception across
// the C boundary (an allocation that throws is reported as the memory error,
// and the export returns its failure value). The table operations use the
// frames of call.h instead: no lock, messages shown after the work.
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
