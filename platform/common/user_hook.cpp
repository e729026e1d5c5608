// The host's user hook: what AskUser calls. The headless backend asks it
// for every modal interface; the Win32 backend shows the real interface and
// leaves the hook to modules that ask it themselves (a printer driver's
// setup through ZavAskUser).
#include <mutex>

#include "platform.h"

namespace {

struct UserState {
  std::mutex mutex;
  UserHook hook = nullptr;
  void *ctx = nullptr;
};

UserState &U() {
  static UserState state;
  return state;
}

}  // namespace

int32_t AskUser(UserEvent *event) {
  if (event == nullptr) return 0;
  UserHook hook;
  void *ctx;
  {
    std::lock_guard<std::mutex> guard(U().mutex);
    hook = U().hook;
    ctx = U().ctx;
  }
  return hook != nullptr ? hook(ctx, event) : 0;
}

namespace zav {

void SetUserHook(UserHook hook, void *ctx) {
  std::lock_guard<std::mutex> guard(U().mutex);
  U().hook = hook;
  U().ctx = ctx;
}

}  // namespace zav
