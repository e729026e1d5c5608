// The user hook: the host's callback that plays the user of the headless
// window layer. The layer asks through its own record (UserEvent); this file
// translates it to the public record and back, so the layer never sees the
// public header.
#include <mutex>
#include <string>
#include <vector>

#include "platform.h"
#include "zavlib.h"

namespace {

struct HostHook {
  std::mutex mutex;
  ZavUserHook hook = nullptr;
  void *ctx = nullptr;
};

HostHook &H() {
  static HostHook h;
  return h;
}

int32_t Trampoline(void * /*ctx*/, UserEvent *event) {
  ZavUserHook hook;
  void *ctx;
  {
    std::lock_guard<std::mutex> guard(H().mutex);
    hook = H().hook;
    ctx = H().ctx;
  }
  if (hook == nullptr) return 0;
  // The menu's items, read now: the hook sees the menu as it is shown.
  std::vector<std::string> texts;
  std::vector<ZavMenuItem> items;
  const int count = event->menu != nullptr ? GetMenuItemCount(event->menu) : 0;
  for (int i = 0; i < count; ++i) {
    char text[256];
    GetMenuString(event->menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts.emplace_back(text);
  }
  for (int i = 0; i < count; ++i)
    items.push_back(ZavMenuItem{GetMenuItemID(event->menu, i), texts[static_cast<size_t>(i)].c_str()});
  ZavUserEvent e{};
  e.kind = event->kind;
  e.window = event->window;
  e.name = event->name;
  e.detail = event->detail;
  e.menu = reinterpret_cast<uintptr_t>(event->menu);
  e.x = event->x;
  e.y = event->y;
  e.item_count = count;
  e.items = items.empty() ? nullptr : items.data();
  e.command = event->command;
  e.data = event->data;
  e.color = event->color;
  e.orientation = event->orientation;
  const int32_t answer = hook(ctx, &e);
  event->color = e.color;
  event->orientation = e.orientation;
  return answer;
}

}  // namespace

extern "C" {

void ZavSetUserHook(ZavUserHook hook, void *ctx) {
  {
    std::lock_guard<std::mutex> guard(H().mutex);
    H().hook = hook;
    H().ctx = ctx;
  }
  zav::SetUserHook(hook != nullptr ? Trampoline : nullptr, nullptr);
}

int32_t ZavAskUser(ZavUserEvent *event) {
  if (event == nullptr) return 0;
  UserEvent e{};
  e.kind = static_cast<UserEvent::Kind>(event->kind);
  e.window = event->window;
  e.name = event->name;
  e.detail = event->detail;
  e.menu = reinterpret_cast<HMENU>(event->menu);
  e.x = event->x;
  e.y = event->y;
  e.command = event->command;
  e.data = event->data;
  e.color = event->color;
  e.orientation = event->orientation;
  const int32_t answer = AskUser(&e);
  event->color = e.color;
  event->orientation = e.orientation;
  return answer;
}

}  // extern "C"
