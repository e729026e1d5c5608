// Cursors: the system's own, under the 16-bit handles that the library
// passes around.
//
// A cursor of the system's set has its id (IDC_WAIT ...) for handle, as on
// the headless backend; any other cursor that SetCursor hands back (the
// host's own) gets a number of its own below the ids, kept for the life of
// the process, so that putting it back shows that very cursor again. 0 is
// no cursor.
#include <mutex>

#include "os.h"
#include "platform.h"
#include "testing.h"

namespace {

struct Known {
  HCURSOR number;
  void *system;
};

struct Cursors {
  std::mutex mutex;
  Known known[64];
  int count = 0;
  int set_calls = 0;
};

Cursors &cursors() {
  static Cursors c;
  return c;
}

constexpr HCURSOR kFirstForeign = 1;

// The ids of the system's cursor set (IDC_ARROW ... IDC_HELP).
constexpr int kSystemIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                              32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};

// The number of a system cursor, given one if it has none: its id when it
// is one of the system's set (the host may have shown it before the library
// ever loaded it), else a number of its own.
HCURSOR NumberOf(Cursors &c, void *system) {
  if (system == nullptr) return 0;
  for (int i = 0; i < c.count; ++i)
    if (c.known[i].system == system) return c.known[i].number;
  if (c.count == static_cast<int>(sizeof c.known / sizeof c.known[0])) return 0;
  HCURSOR number = static_cast<HCURSOR>(kFirstForeign + c.count);
  for (const int id : kSystemIds)
    if (zav::os::SystemCursor(id) == system) number = static_cast<HCURSOR>(id);
  c.known[c.count++] = Known{number, system};
  return number;
}

void *SystemOf(Cursors &c, HCURSOR number) {
  for (int i = 0; i < c.count; ++i)
    if (c.known[i].number == number) return c.known[i].system;
  return nullptr;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE /*instance*/, int id) {
  Cursors &c = cursors();
  std::lock_guard<std::mutex> guard(c.mutex);
  const HCURSOR number = static_cast<HCURSOR>(id);
  if (SystemOf(c, number) != nullptr) return number;
  void *system = zav::os::SystemCursor(id);
  if (system == nullptr) return 0;
  for (int i = 0; i < c.count; ++i)
    if (c.known[i].system == system) return c.known[i].number;
  if (c.count == static_cast<int>(sizeof c.known / sizeof c.known[0])) return 0;
  c.known[c.count++] = Known{number, system};
  return number;
}

HCURSOR SetCursor(HCURSOR cursor) {
  Cursors &c = cursors();
  std::lock_guard<std::mutex> guard(c.mutex);
  ++c.set_calls;
  return NumberOf(c, zav::os::ShowSystemCursor(SystemOf(c, cursor)));
}

namespace zav::testing {

HCURSOR CurrentCursor() {
  Cursors &c = cursors();
  std::lock_guard<std::mutex> guard(c.mutex);
  return NumberOf(c, zav::os::ShownSystemCursor());
}

int SetCursorCalls() {
  Cursors &c = cursors();
  std::lock_guard<std::mutex> guard(c.mutex);
  return c.set_calls;
}

void ResetCursorCalls() {
  Cursors &c = cursors();
  std::lock_guard<std::mutex> guard(c.mutex);
  c.set_calls = 0;
}

}  // namespace zav::testing
