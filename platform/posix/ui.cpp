// Headless message boxes, cursors and the export lock.
//
// A message box goes to the host's hook when one is set; otherwise it is one
// line on standard error and the answer is OK. The cursor is a counted
// stand-in: it remembers which cursor is shown so that tests can prove that
// every operation puts the previous one back.
#include <cstdio>
#include <atomic>
#include <mutex>

#include "platform.h"
#include "testing.h"

namespace {

// The hook and its context change together: a host may set them from one
// thread while another thread's call shows a message, so both are read and
// written under their own small lock, which is not held while the hook
// runs (a hook may set another one).
struct MessageState {
  std::mutex mutex;
  zav::MessageHandler hook = nullptr;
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

// What the headless "screen" shows. Each thread has its own, as each thread
// of a Windows program has its own input state: calls on several threads
// put back each its own cursor.
thread_local HCURSOR g_cursor = IDC_ARROW;
thread_local int g_set_cursor_calls = 0;

}  // namespace

void zav::SetMessageHandler(MessageHandler hook, void *ctx) {
  MessageState &m = messages();
  std::lock_guard<std::mutex> guard(m.mutex);
  m.hook = hook;
  m.ctx = ctx;
}

int16_t MessageBox(HWND /*owner*/, const char *text, const char *caption,
                   uint32_t style) {
  MessageState &m = messages();
  zav::MessageHandler hook;
  void *ctx;
  {
    std::lock_guard<std::mutex> guard(m.mutex);
    hook = m.hook;
    ctx = m.ctx;
  }
  if (hook != nullptr) return hook(ctx, text, caption, style);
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

namespace {
std::atomic<int> g_export_locks{0};
}  // namespace

ExportLock::ExportLock() {
  export_mutex().lock();
  ++g_export_locks;
}
ExportLock::~ExportLock() { export_mutex().unlock(); }

namespace testing {

int ExportLockAcquisitions() { return g_export_locks.load(); }
HCURSOR CurrentCursor() { return g_cursor; }
int SetCursorCalls() { return g_set_cursor_calls; }
void ResetCursorCalls() { g_set_cursor_calls = 0; }

}  // namespace testing
}  // namespace zav
