// The user of the headless backend: the host's user hook, and the modal
// interface that only asks it (the colour dialog and help).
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

BOOL ChooseColor(CHOOSECOLOR *cc) {
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLOR)) return 0;
  UserEvent event{};
  event.kind = UserEvent::kColor;
  event.window = cc->hwndOwner;
  event.color = (cc->Flags & CC_RGBINIT) != 0 ? cc->rgbResult : 0;
  if (AskUser(&event) == 0) return 0;
  cc->rgbResult = event.color & 0x00FFFFFFu;  // a colour has no top byte
  return 1;
}

BOOL WinHelp(HWND hWnd, const char *helpFile, UINT command, uintptr_t data) {
  UserEvent event{};
  event.kind = UserEvent::kHelp;
  event.window = hWnd;
  event.name = helpFile;
  event.command = command;
  event.data = data;
  return AskUser(&event) != 0 ? 1 : 0;
}

namespace zav {

void SetUserHook(UserHook hook, void *ctx) {
  std::lock_guard<std::mutex> guard(U().mutex);
  U().hook = hook;
  U().ctx = ctx;
}

}  // namespace zav
