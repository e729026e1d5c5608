// The shell of the window exports. They take no export lock: a window
// helper may run a message loop, a dialog, a menu or a host hook, and the
// host's procedures and hooks may call the library meanwhile. What they
// share guards itself (the window layer and the menu globals have locks of
// their own). No exception crosses the C boundary.
#ifndef ZAV_EXPORTS_WINDOW_GUARD_H
#define ZAV_EXPORTS_WINDOW_GUARD_H

#include "frame.h"

namespace zav {

template <class Result, class Body>
Result Unlocked(Result failure, Body &&body) noexcept {
  try {
    return body();
  } catch (...) {
    ErrMsg();
    return failure;
  }
}

}  // namespace zav

#endif  // ZAV_EXPORTS_WINDOW_GUARD_H
