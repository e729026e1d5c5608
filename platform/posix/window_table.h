// The headless window system's state: one table of windows and classes
// under one mutex. The mutex guards the table only: no window procedure, hook
// or other callback ever runs while it is held, so a procedure may call any
// window function again.
#ifndef ZAV_PLATFORM_POSIX_WINDOW_TABLE_H
#define ZAV_PLATFORM_POSIX_WINDOW_TABLE_H

#include <mutex>
#include <string>
#include <vector>

#include "platform.h"

namespace zav::headless {

struct Bar {
  int min = 0, max = 100, pos = 0;
  bool visible = false;
  UINT arrows = ESB_ENABLE_BOTH;
};

enum class Placement { kNormal, kMinimized, kMaximized };

struct Window {
  std::string class_name;  // as the class was registered
  std::string title;
  DWORD style = 0;
  HWND parent = nullptr;  // the parent of a child, the owner of any other
  HINSTANCE instance = 0;
  int id = 0;             // a child's control id
  RECT rect{};            // normal placement; a child's is in its parent
  Placement placement = Placement::kNormal;
  bool topmost = false;
  WNDPROC proc = nullptr;
  Bar bars[3];  // SB_HORZ, SB_VERT, SB_CTL
  HTASK task = 0;
  bool destroying = false;
  // Controls.
  std::vector<std::string> items;
  int cursel = -1, caret = 0;
  int check = 0;
  // Dialogs.
  DLGPROC dlgproc = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

std::mutex &TableMutex();
// The window behind a handle, or nullptr; only with TableMutex held.
Window *Find(HWND hWnd);

// Runs `f(Window &)` under the table mutex; `fallback` for no window.
template <class R, class F>
R With(HWND hWnd, R fallback, F &&f) {
  std::lock_guard<std::mutex> guard(TableMutex());
  Window *w = Find(hWnd);
  return w != nullptr ? f(*w) : fallback;
}

// The first-made child of `parent` with control id `id`, or nullptr; only
// with TableMutex held.
HWND FindChild(HWND parent, int id);

// Case-insensitive ASCII equality (class and template names).
bool SameName(const std::string &a, const char *b);

// The procedures of the built-in classes (controls.cpp, dialog.cpp).
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);

// Drops every queued message of a window that is gone (queue.cpp).
void ForgetMessagesOf(HWND hWnd);

}  // namespace zav::headless

#endif  // ZAV_PLATFORM_POSIX_WINDOW_TABLE_H
