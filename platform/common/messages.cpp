// Message boxes through the handler the export layer installs, and the
// export lock.
//
// A message box goes to the handler (the host's hook) when one is set;
// otherwise the backend shows it (os::ShowMessage: one line on standard
// error headless, the system's message box on Windows).
#include <atomic>
#include <mutex>

#include "os.h"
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

std::atomic<int> g_export_locks{0};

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
  return zav::os::ShowMessage(text, caption, style);
}

namespace zav {

ExportLock::ExportLock() {
  export_mutex().lock();
  ++g_export_locks;
}
ExportLock::~ExportLock() { export_mutex().unlock(); }

namespace testing {

int ExportLockAcquisitions() { return g_export_locks.load(); }

}  // namespace testing
}  // namespace zav
