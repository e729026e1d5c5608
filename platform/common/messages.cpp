// Message boxes through the host's hook, and the export lock.
//
// A message box goes to the host's hook when one is set; otherwise the
// backend shows it (os::ShowMessage: one line on standard error headless, the
// system's message box on Windows).
#include <mutex>

#include "os.h"
#include "platform.h"
#include "zavlib.h"

namespace {

// The hook and its context change together: a host may set them from one
// thread while another thread's call shows a message, so both are read and
// written under their own small lock (never the export lock, which a hook
// runs under).
struct MessageState {
  std::mutex mutex;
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

}  // namespace

extern "C" void ZavSetMessageHook(ZavMessageHook hook, void *ctx) {
  MessageState &m = messages();
  std::lock_guard<std::mutex> guard(m.mutex);
  m.hook = hook;
  m.ctx = ctx;
}

int16_t MessageBox(HWND /*owner*/, const char *text, const char *caption,
                   uint32_t style) {
  MessageState &m = messages();
  ZavMessageHook hook;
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

ExportLock::ExportLock() { export_mutex().lock(); }
ExportLock::~ExportLock() { export_mutex().unlock(); }

}  // namespace zav
