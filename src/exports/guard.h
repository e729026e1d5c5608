// The shells of the exports that are not table operations: no exception
// across the C boundary (an allocation that throws is reported as the memory
// error, and the export returns its failure value); Guarded also holds the
// process-wide lock for the whole run (helpers whose state is the process's).
// The table operations use the frames of call.h instead: no lock, messages
// shown after the work.
#ifndef ZAV_EXPORTS_GUARD_H
#define ZAV_EXPORTS_GUARD_H

#include <new>

#include "frame.h"
#include "platform.h"

namespace zav {

// The window exports run without the export lock: a window helper may run a
// message loop, a dialog, a menu or a host hook, and the host's procedures
// and hooks may call the library meanwhile. What they share guards itself
// (the window layer and the menu globals have locks of their own).
template <class Result, class Body>
Result Unlocked(Result failure, Body &&body) noexcept {
  try {
    return body();
  } catch (...) {
    ErrMsg();
    return failure;
  }
}

template <class Result, class Body>
Result Guarded(Result failure, Body &&body) noexcept {
  ExportLock lock;
  return Unlocked(failure, body);
}

}  // namespace zav

#endif  // ZAV_EXPORTS_GUARD_H
