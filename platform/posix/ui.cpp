// Headless message boxes and cursors.
//
// A message box without a hook is one line on standard error and the answer
// is OK. The cursor is a counted stand-in: it remembers which cursor is shown
// so that tests can prove that every operation puts the previous one back.
#include <cstdio>

#include "os.h"
#include "platform.h"
#include "testing.h"

namespace {

HCURSOR g_cursor = IDC_ARROW;  // what the headless "screen" shows
int g_set_cursor_calls = 0;

}  // namespace

int16_t zav::os::ShowMessage(const char *text, const char *caption, uint32_t /*style*/) {
  if (caption != nullptr)
    std::fprintf(stderr, "%s: %s\n", caption, text);
  else
    std::fprintf(stderr, "%s\n", text);
  return IDOK;
}

HCURSOR LoadCursor(HINSTANCE /*instance*/, int id) {
  return static_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_cursor;
  g_cursor = cursor;
  ++g_set_cursor_calls;
  return previous;
}

namespace zav::testing {

HCURSOR CurrentCursor() { return g_cursor; }
int SetCursorCalls() { return g_set_cursor_calls; }
void ResetCursorCalls() { g_set_cursor_calls = 0; }

}  // namespace zav::testing
