// The locks of what the legacy exports share across calls and threads: the
// chart component's binding (one chart at a time) and the table of result
// handles. Held only around the work that touches it, never while a message
// reaches the host.
#ifndef ZAV_EXPORTS_SHARED_STATE_H
#define ZAV_EXPORTS_SHARED_STATE_H

#include <mutex>

namespace zav {

inline std::mutex &ChartMutex() {
  static std::mutex m;
  return m;
}

inline std::mutex &HandleMutex() {
  static std::mutex m;
  return m;
}

}  // namespace zav

#endif  // ZAV_EXPORTS_SHARED_STATE_H
