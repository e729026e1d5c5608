// Headless message boxes, cursors and the export lock.
//
// A message box goes to the host's hook when one is set; otherwise it is one
// line on standard error and the answer is OK. The cursor is a counted
// stand-in: it remembers which cursor is shown so that tests can prove that
// every operation puts the previous one back.
#include <cstdio>
#include <mutex>

#include "platform.h"
#include "testing.h"
#include "zavlib.h"

namespace {

struct MessageState {
  ZavMessageHook hook = nullptr;
  void *ctx = nullptr;
};

MessageState &messages() {
  static MessageState state;
  return state;
}

std::mutex &export_mutex() {
  static std::mutex m;
  return m;
}

HCURSOR g_cursor = IDC_ARROW;  // what the headless "screen" shows
int g_set_cursor_calls = 0;

}  // namespace

extern "C" void ZavSetMessageHook(ZavMessageHook hook, void *ctx) {
  messages().hook = hook;
  messages().ctx = ctx;
}

int16_t MessageBox(HWND /*owner*/, const char *text, const char *caption,
                   uint32_t style) {
  const MessageState &m = messages();
  if (m.hook != nullptr) return m.hook(m.ctx, text, caption, style);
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

namespace zav {

ExportLock::ExportLock() { export_mutex().lock(); }
ExportLock::~ExportLock() { export_mutex().unlock(); }

namespace testing {

HCURSOR CurrentCursor() { return g_cursor; }
int SetCursorCalls() { return g_set_cursor_calls; }
void ResetCursorCalls() { g_set_cursor_calls = 0; }

}  // namespace testing
}  // namespace zav
