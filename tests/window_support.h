// Helpers for the tests of the headless window layer: a host window that
// records the messages its procedure receives, windows destroyed at the end
// of a test, and a scripted user behind the user hook.
#ifndef ZAV_TESTS_WINDOW_SUPPORT_H
#define ZAV_TESTS_WINDOW_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zavlib.h"

namespace zav::test {

struct Received {
  ZavHwnd hwnd;
  uint32_t msg;
  uintptr_t wParam;
  intptr_t lParam;
};

// Every message that RecordingProc received, in order, and what it answers
// (a test may replace it; the default passes on to the default procedure).
struct Recorder {
  std::vector<Received> messages;
  std::function<intptr_t(ZavHwnd, uint32_t, uintptr_t, intptr_t)> answer;

  static Recorder &Get() {
    static Recorder r;
    return r;
  }
  void Reset() {
    messages.clear();
    answer = nullptr;
  }
  std::vector<Received> Of(uint32_t msg) const {
    std::vector<Received> out;
    for (const Received &m : messages)
      if (m.msg == msg) out.push_back(m);
    return out;
  }
};

inline intptr_t RecordingProc(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  Recorder &r = Recorder::Get();
  r.messages.push_back({hwnd, msg, wParam, lParam});
  if (r.answer) return r.answer(hwnd, msg, wParam, lParam);
  return ZavDefWindowProc(hwnd, msg, wParam, lParam);
}

// A window that is destroyed with the object.
class OwnedWindow {
 public:
  explicit OwnedWindow(ZavHwnd h = nullptr) : h_(h) {}
  ~OwnedWindow() {
    if (h_ != nullptr) ZavDestroyWindow(h_);
  }
  OwnedWindow(const OwnedWindow &) = delete;
  OwnedWindow &operator=(const OwnedWindow &) = delete;
  ZavHwnd get() const { return h_; }
  operator ZavHwnd() const { return h_; }

 private:
  ZavHwnd h_;
};

// The window's state as the host API reads it back.
inline ZavWindowState State(ZavHwnd h) {
  ZavWindowState s{};
  EXPECT_EQ(ZavGetWindowState(h, &s), 1);
  return s;
}

// One question the user was asked, with its texts copied.
struct Asked {
  int32_t kind;
  ZavHwnd window;
  std::string name, detail;
  uintptr_t menu;
  int32_t x, y;
  std::vector<std::pair<uint32_t, std::string>> items;
  uint32_t command;
  uintptr_t data;
  uint32_t color;
};

// Plays the user for its lifetime: `act` answers every question (0 when
// unset) and may change the event (a colour chosen, an orientation).
class ScriptedUser {
 public:
  std::function<int32_t(ZavUserEvent &)> act;
  std::vector<Asked> asked;

  ScriptedUser() { ZavSetUserHook(&Hook, this); }
  ~ScriptedUser() { ZavSetUserHook(nullptr, nullptr); }
  ScriptedUser(const ScriptedUser &) = delete;
  ScriptedUser &operator=(const ScriptedUser &) = delete;

 private:
  static int32_t Hook(void *ctx, ZavUserEvent *e) {
    auto *self = static_cast<ScriptedUser *>(ctx);
    Asked a{e->kind, e->window, e->name ? e->name : "", e->detail ? e->detail : "",
            e->menu, e->x, e->y, {}, e->command, e->data, e->color};
    for (int32_t i = 0; i < e->item_count; ++i)
      a.items.emplace_back(e->items[i].id, e->items[i].text);
    self->asked.push_back(a);
    return self->act ? self->act(*e) : 0;
  }
};

// WM_ numbers of the host API (Win32).
constexpr uint32_t kWM_DESTROY = 0x0002;
constexpr uint32_t kWM_QUIT = 0x0012;
constexpr uint32_t kWM_COMMAND = 0x0111;
constexpr uint32_t kWM_HSCROLL = 0x0114;
constexpr uint32_t kWM_VSCROLL = 0x0115;
constexpr uint32_t kWM_USER = 0x0400;

}  // namespace zav::test

#endif  // ZAV_TESTS_WINDOW_SUPPORT_H
