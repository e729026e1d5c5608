// The user32 calls of the shared code: the message box shown when the host
// has set no hook, and the system's cursors.
#include <windows.h>

#include "os.h"

namespace zav::os {

int16_t ShowMessage(const char *text, const char *caption, uint32_t style) {
  return static_cast<int16_t>(MessageBoxA(nullptr, text, caption, style));
}

void *SystemCursor(int id) {
  return reinterpret_cast<void *>(LoadCursorA(nullptr, MAKEINTRESOURCEA(id)));
}

void *ShowSystemCursor(void *cursor) {
  return reinterpret_cast<void *>(SetCursor(static_cast<HCURSOR>(cursor)));
}

void *ShownSystemCursor() { return reinterpret_cast<void *>(GetCursor()); }

}  // namespace zav::os
