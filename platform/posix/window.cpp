// Headless windows: the handle table, classes, creation and destruction,
// placement, show state, the topmost flag and the z-order.
//
// Handles are numbers from a counter that never repeats, so a destroyed
// window's handle stays invalid. Siblings keep a z-order list (top-level
// windows one list, the children of each parent one list each), index 0
// being the top; topmost windows always stand above the others of their
// list.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "window_table.h"

namespace zav::headless {
namespace {

// An instance of 0 marks a built-in class: RegisterClass refuses to shadow its name and
// UnregisterClass never removes it.
struct Class {
  std::string name;
  HINSTANCE instance = 0;
  WNDPROC proc = nullptr;
  UINT style = 0;
};

// Everything here is read and written with `mutex` held. The maps keep their elements in place
// when others are added, so a Window pointer from Find stays good until that window is erased.
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Window> windows;
  std::map<HWND, std::vector<HWND>> zorder;  // key: parent, nullptr = top level
  std::vector<Class> classes;
  // Handles are keys of `windows`: 16, 20, 24 and so on. None is 0, so nullptr never names a
  // window.
  uintptr_t next = 0x10;
  int screen_w = 1024, screen_h = 768;
};

// The table is made on first use, so static constructors elsewhere may already create windows. The
// built-in classes go in first, with instance 0.
Table &T() {
  static Table *t = [] {
    auto *table = new Table;  // outlives every static destructor that may
                              // still destroy windows
    for (const auto &[name, proc] :
         {std::pair<const char *, WNDPROC>{"BUTTON", ButtonProc},
          {"EDIT", EditProc},
          {"LISTBOX", ListBoxProc},
          {"SCROLLBAR", DefWindowProc},
          {"STATIC", DefWindowProc},
          {"#32770", DialogProc}})
      table->classes.push_back(Class{name, 0, proc, 0});
    return table;
  }();
  return *t;
}

uintptr_t Key(HWND h) { return reinterpret_cast<uintptr_t>(h); }

// Which z-order list a window stands in. An owned top-level window has a parent too, but is kept
// in the nullptr list because it lacks WS_CHILD.
HWND ZKey(const Window &w) { return (w.style & WS_CHILD) != 0 ? w.parent : nullptr; }

// Makes an empty list on first use. The lists are map elements, so the reference survives the
// making of other lists.
std::vector<HWND> &Siblings(const Window &w) { return T().zorder[ZKey(w)]; }

// Puts `h` at the top of its band (topmost or not) in its sibling list.
void RaiseInBand(HWND h, const Window &w) {
  std::vector<HWND> &list = Siblings(w);
  // Erasing first avoids a double entry and does nothing for a window not yet listed. The
  // insertion point must be taken afterwards, since erasing invalidates iterators.
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
  auto at = list.begin();
  // An ordinary window goes below the leading topmost ones: raising D in [A, B, C, D] with A and B
  // topmost gives [A, B, D, C]. A topmost window goes to index 0. The caller must therefore set
  // `w.topmost` before the call.
  if (!w.topmost)
    while (at != list.end() && Find(*at) != nullptr && Find(*at)->topmost) ++at;
  list.insert(at, h);
}

// Does not look at bands: the caller clears `topmost` first, or a topmost window would end up
// below ordinary ones.
void LowerToBottom(HWND h, const Window &w) {
  std::vector<HWND> &list = Siblings(w);
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
  list.push_back(h);
}

// The class registered by this very instance wins; otherwise the first one of that name, whoever
// registered it, which is how built-in classes are found. The pointer goes into a vector, so it is
// good only until a class is added or removed.
Class *FindClass(const char *name, HINSTANCE instance) {
  Class *any = nullptr;
  for (Class &c : T().classes) {
    if (!SameName(c.name, name)) continue;
    if (c.instance == instance) return &c;
    if (any == nullptr) any = &c;
  }
  return any;
}

// Works out the screen position on each call and leaves `w.rect`, the normal placement, untouched,
// so that restoring a window needs no saved copy.
RECT ScreenRect(const Window &w) {
  const Table &t = T();
  RECT r = w.rect;
  if (w.placement == Placement::kMaximized && (w.style & WS_CHILD) == 0)
    return RECT{0, 0, t.screen_w, t.screen_h};
  // A minimized window, child or not, is reported as 160 by 24 far off the screen, and its
  // children follow through the recursion below.
  if (w.placement == Placement::kMinimized)
    return RECT{-32000, -32000, -32000 + 160, -32000 + 24};
  // A child's rectangle is relative to its parent: {10, 20, 110, 70} in a parent whose corner is
  // at (100, 200) becomes {110, 220, 210, 270}. An owned window is not shifted by its owner.
  if ((w.style & WS_CHILD) != 0) {
    if (const Window *p = Find(w.parent)) {
      const RECT pr = ScreenRect(*p);
      r.left += pr.left;
      r.right += pr.left;
      r.top += pr.top;
      r.bottom += pr.top;
    }
  }
  return r;
}

// Returns handles, not pointers, so that DestroyWindow can let go of the mutex before it destroys
// them one by one.
std::vector<HWND> ChildrenAndOwned(HWND h) {
  std::vector<uintptr_t> keys;
  for (const auto &[key, w] : T().windows)
    if (w.parent == h) keys.push_back(key);
  std::sort(keys.begin(), keys.end());  // creation order
  std::vector<HWND> out;
  for (uintptr_t k : keys) out.push_back(reinterpret_cast<HWND>(k));
  return out;
}

}  // namespace

std::mutex &TableMutex() { return T().mutex; }

Window *Find(HWND hWnd) {
  auto it = T().windows.find(Key(hWnd));
  return it == T().windows.end() ? nullptr : &it->second;
}

HWND FindChild(HWND parent, int id) {
  // 0 means none found yet, and becomes nullptr at the end. Keys grow with creation and the map
  // has no order, so the smallest key is the first-made child.
  uintptr_t best = 0;
  for (const auto &[key, w] : T().windows)
    if (w.parent == parent && (w.style & WS_CHILD) != 0 && w.id == id && !w.destroying &&
        (best == 0 || key < best))
      best = key;
  return reinterpret_cast<HWND>(best);
}

bool SameName(const std::string &a, const char *b) {
  return b != nullptr && lstrcmpi(a.c_str(), b) == 0;
}

}  // namespace zav::headless

using zav::headless::Find;
using zav::headless::Placement;
using zav::headless::Window;
using zav::headless::With;

ATOM RegisterClass(const WNDCLASS *wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      wc->lpszClassName[0] == '\0')
    return 0;
  std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
  auto &classes = zav::headless::T().classes;
  // A name is taken if the same instance or a built-in class has it; two different instances may
  // each register the same name.
  for (const auto &c : classes)
    if (zav::headless::SameName(c.name, wc->lpszClassName) &&
        (c.instance == wc->hInstance || c.instance == 0))
      return 0;
  classes.push_back({wc->lpszClassName, wc->hInstance, wc->lpfnWndProc, wc->style});
  // Six built-in classes come first, so the first registration gives 0xC007.
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClass(const char *className, HINSTANCE instance) {
  std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
  auto &classes = zav::headless::T().classes;
  // The test for instance 0 protects the built-in classes even from a caller that passes 0.
  // Existing windows go on working, as CreateWindow copied the class name and procedure into them.
  for (auto it = classes.begin(); it != classes.end(); ++it)
    if (it->instance != 0 && it->instance == instance &&
        zav::headless::SameName(it->name, className)) {
      classes.erase(it);
      return 1;
    }
  return 0;
}

HWND CreateWindow(const char *className, const char *title, DWORD style, int x,
                  int y, int width, int height, HWND parent, HMENU menu,
                  HINSTANCE instance, void *param) {
  HWND h = nullptr;
  {
    // This block ends before WM_CREATE is sent: the procedure may call window functions, and those
    // lock the same non-recursive mutex.
    std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
    auto &t = zav::headless::T();
    const zav::headless::Class *c = zav::headless::FindClass(className, instance);
    if (c == nullptr) return nullptr;
    // A child needs a living parent, and nullptr is never found. Any other window may have no
    // owner, but not one that is gone.
    if ((style & WS_CHILD) != 0 && Find(parent) == nullptr) return nullptr;
    if (parent != nullptr && Find(parent) == nullptr) return nullptr;
    Window w;
    w.class_name = c->name;
    w.title = title != nullptr ? title : "";
    // Minimized and maximized are kept in `placement` alone; GetWindowLong adds the bits back.
    w.style = style & ~(WS_MINIMIZE | WS_MAXIMIZE);
    w.parent = parent;
    w.instance = instance;
    w.proc = c->proc;
    w.task = GetCurrentTask();
    // For a child the menu argument carries the control id.
    if ((style & WS_CHILD) != 0) w.id = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
    // A default x also discards y. On a 1024 by 768 screen a top-level window with default width
    // as well becomes 768 by 576.
    if (x == CW_USEDEFAULT) {
      x = y = 0;
      if ((style & WS_CHILD) == 0 && width == CW_USEDEFAULT) {
        width = t.screen_w * 3 / 4;
        height = t.screen_h * 3 / 4;
      }
    }
    if (width == CW_USEDEFAULT) width = height = 0;
    w.rect = RECT{x, y, x + width, y + height};
    w.bars[SB_HORZ].visible = (style & WS_HSCROLL) != 0;
    w.bars[SB_VERT].visible = (style & WS_VSCROLL) != 0;
    // A scroll-bar control starts with the empty range 0 to 0 instead of the 0 to 100 that Bar has
    // by default.
    if (zav::headless::SameName(w.class_name, "SCROLLBAR")) {
      w.bars[SB_CTL].max = 0;
      w.bars[SB_CTL].visible = true;
    }
    if ((style & WS_MAXIMIZE) != 0) w.placement = Placement::kMaximized;
    // Tested last, so minimized wins when both bits are set.
    if ((style & WS_MINIMIZE) != 0) w.placement = Placement::kMinimized;
    h = reinterpret_cast<HWND>(t.next);
    t.next += 4;
    auto [it, inserted] = t.windows.emplace(zav::headless::Key(h), std::move(w));
    (void)inserted;
    // `w` has been moved from, so the stored window is used. It is not topmost yet and lands below
    // those that are.
    zav::headless::RaiseInBand(h, it->second);
  }
  // An answer of -1 refuses the creation; the window already exists by then and must be taken down
  // the regular way.
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  // The procedure may have destroyed its own window during WM_CREATE.
  return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
  // Test and set happen under one lock, so only one caller gets past this point. A second call,
  // for instance from the WM_DESTROY handler, returns 0 and the message is not sent twice.
  const bool ok = With(hWnd, false, [](Window &w) {
    if (w.destroying) return false;
    w.destroying = true;
    return true;
  });
  if (!ok) return 0;
  // The window hears of its end before its children do, while they all still exist.
  SendMessage(hWnd, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
    // Collected after WM_DESTROY, so children that the handler made or removed are accounted for.
    kids = zav::headless::ChildrenAndOwned(hWnd);
  }
  // Runs without the mutex, since each call locks it and sends messages. A handle that has died
  // meanwhile just returns 0.
  for (HWND k : kids) DestroyWindow(k);
  {
    std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
    // Looked up again because the mutex was free in between. The window leaves its sibling list
    // first, as Siblings needs `*w`, which the last erase destroys.
    if (Window *w = Find(hWnd)) {
      auto &list = zav::headless::Siblings(*w);
      list.erase(std::remove(list.begin(), list.end(), hWnd), list.end());
      zav::headless::T().zorder.erase(hWnd);
      zav::headless::T().windows.erase(zav::headless::Key(hWnd));
    }
  }
  // Comes last, so that messages queued by the handlers above are dropped too.
  zav::headless::ForgetMessagesOf(hWnd);
  return 1;
}

BOOL IsWindow(HWND hWnd) {
  // A window being destroyed still counts until its entry is erased.
  return With(hWnd, BOOL{0}, [](Window &) -> BOOL { return 1; });
}

LONG_PTR GetWindowLong(HWND hWnd, int index) {
  return With(hWnd, LONG_PTR{0}, [index](Window &w) -> LONG_PTR {
    switch (index) {
      case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w.proc);
      case GWL_STYLE: {
        DWORD s = w.style & ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (w.placement == Placement::kMinimized) s |= WS_MINIMIZE;
        if (w.placement == Placement::kMaximized) s |= WS_MAXIMIZE;
        return static_cast<LONG_PTR>(s);
      }
      case GWL_ID:
        return w.id;
      default:
        return 0;
    }
  });
}

LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value) {
  return With(hWnd, LONG_PTR{0}, [index, value](Window &w) -> LONG_PTR {
    LONG_PTR old = 0;
    switch (index) {
      case GWL_WNDPROC:
        if (value == 0) return 0;  // a window never runs without a procedure
        old = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWL_STYLE:
        old = static_cast<LONG_PTR>(w.style);
        // Placement cannot be changed through the style; the two bits are dropped here as in
        // CreateWindow.
        w.style = static_cast<DWORD>(value) & ~(WS_MINIMIZE | WS_MAXIMIZE);
        return old;
      case GWL_ID:
        old = w.id;
        w.id = static_cast<int>(value);
        return old;
      default:
        return 0;
    }
  });
}

WORD GetWindowWord(HWND hWnd, int index) {
  return With(hWnd, WORD{0}, [index](Window &w) -> WORD {
    return index == GWW_HINSTANCE ? w.instance : 0;
  });
}

LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam,
                       LPARAM lParam) {
  // Called without the mutex, with a procedure such as the one SetWindowLong returned when it was
  // replaced.
  return proc != nullptr ? proc(hWnd, msg, wParam, lParam) : 0;
}

LRESULT ZAV_CALLBACK DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      return SetWindowText(hWnd, reinterpret_cast<const char *>(lParam));
    case WM_GETTEXT:
      return GetWindowText(hWnd, reinterpret_cast<char *>(lParam),
                           static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      // The length in bytes without the terminator; a buffer for WM_GETTEXT needs one more.
      return With(hWnd, LRESULT{0},
                  [](Window &w) { return static_cast<LRESULT>(w.title.size()); });
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    default:
      return 0;
  }
}

HWND FindWindow(const char *className, const char *title) {
  std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
  // Searches top-level windows from the top down, so the uppermost match wins. A null argument
  // matches anything; the class ignores case, the title must match exactly.
  for (HWND h : zav::headless::T().zorder[nullptr]) {
    const Window *w = Find(h);
    if (w == nullptr || w->destroying) continue;
    if (className != nullptr && !zav::headless::SameName(w->class_name, className)) continue;
    if (title != nullptr && w->title != title) continue;
    return h;
  }
  return nullptr;
}

HWND GetParent(HWND hWnd) {
  return With(hWnd, HWND{nullptr}, [](Window &w) { return w.parent; });
}

BOOL ShowWindow(HWND hWnd, int cmd) {
  return With(hWnd, BOOL{0}, [hWnd, cmd](Window &w) -> BOOL {
    // The result is the visibility before the call, not success.
    const BOOL was = (w.style & WS_VISIBLE) != 0;
    bool visible = true;
    switch (cmd) {
      case SW_HIDE:
        visible = false;
        break;
      case SW_SHOWNORMAL:
      case SW_SHOWNOACTIVATE:
      case SW_RESTORE:
        w.placement = Placement::kNormal;
        break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
        w.placement = Placement::kMinimized;
        break;
      case SW_SHOWMAXIMIZED:
        w.placement = Placement::kMaximized;
        break;
      default:  // SW_SHOW, SW_SHOWNA and the rest keep the placement
        break;
    }
    if (visible) {
      w.style |= WS_VISIBLE;
      // The other showing commands, such as SW_SHOWNA and SW_SHOWNOACTIVATE, make the window
      // visible but leave its place in the z-order.
      if (cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED || cmd == SW_SHOW ||
          cmd == SW_RESTORE || cmd == SW_SHOWMINIMIZED)
        zav::headless::RaiseInBand(hWnd, w);
    } else {
      w.style &= ~WS_VISIBLE;
    }
    return was;
  });
}

BOOL IsWindowVisible(HWND hWnd) {
  return With(hWnd, BOOL{0}, [](Window &w) -> BOOL { return (w.style & WS_VISIBLE) != 0; });
}

BOOL IsIconic(HWND hWnd) {
  return With(hWnd, BOOL{0},
              [](Window &w) -> BOOL { return w.placement == Placement::kMinimized; });
}

BOOL IsZoomed(HWND hWnd) {
  return With(hWnd, BOOL{0},
              [](Window &w) -> BOOL { return w.placement == Placement::kMaximized; });
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy,
                  UINT flags) {
  return With(hWnd, BOOL{0}, [&](Window &w) -> BOOL {
    // Moving comes before sizing, which counts from the new corner: {10, 10, 110, 60} moved to
    // (50, 20) is {50, 20, 150, 70}, and sized to 200 by 100 it is {50, 20, 250, 120}.
    if ((flags & SWP_NOMOVE) == 0) {
      const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
      w.rect = RECT{x, y, x + width, y + height};
    }
    if ((flags & SWP_NOSIZE) == 0) {
      w.rect.right = w.rect.left + cx;
      w.rect.bottom = w.rect.top + cy;
    }
    if ((flags & SWP_SHOWWINDOW) != 0) w.style |= WS_VISIBLE;
    if ((flags & SWP_HIDEWINDOW) != 0) w.style &= ~WS_VISIBLE;
    if ((flags & SWP_NOZORDER) != 0) return 1;
    const bool child = (w.style & WS_CHILD) != 0;
    if (insertAfter == HWND_TOPMOST) {
      // Children never become topmost; for them this is a plain raise.
      if (!child) w.topmost = true;
      zav::headless::RaiseInBand(hWnd, w);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w.topmost = false;
      zav::headless::RaiseInBand(hWnd, w);
    } else if (insertAfter == HWND_TOP) {
      zav::headless::RaiseInBand(hWnd, w);
    } else if (insertAfter == HWND_BOTTOM) {
      w.topmost = false;
      // With `topmost` cleared above, the end of the list is a valid place.
      zav::headless::LowerToBottom(hWnd, w);
    } else if (Window *after = Find(insertAfter);
               after != nullptr && insertAfter != hWnd &&
               zav::headless::ZKey(*after) == zav::headless::ZKey(w)) {
      // Taking over the neighbour's band keeps the topmost windows together at the head of the
      // list. An `insertAfter` that is unknown, the window itself or from another list changes no
      // order, yet the call still returns 1.
      w.topmost = after->topmost;
      std::vector<HWND> &list = zav::headless::Siblings(w);
      list.erase(std::remove(list.begin(), list.end(), hWnd), list.end());
      // Searched only after the erase, which shifts positions; one past the neighbour is directly
      // beneath it.
      list.insert(std::find(list.begin(), list.end(), insertAfter) + 1, hWnd);
    }
    return 1;
  });
}

BOOL BringWindowToTop(HWND hWnd) {
  return With(hWnd, BOOL{0}, [hWnd](Window &w) -> BOOL {
    zav::headless::RaiseInBand(hWnd, w);
    return 1;
  });
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL /*repaint*/) {
  return With(hWnd, BOOL{0}, [&](Window &w) -> BOOL {
    // Sets the normal placement only: a maximized top-level window still reports the whole screen
    // until it is restored.
    w.rect = RECT{x, y, x + width, y + height};
    return 1;
  });
}

BOOL GetWindowRect(HWND hWnd, RECT *rect) {
  if (rect == nullptr) return 0;
  return With(hWnd, BOOL{0}, [rect](Window &w) -> BOOL {
    *rect = zav::headless::ScreenRect(w);
    return 1;
  });
}

int GetSystemMetrics(int index) {
  std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
  if (index == SM_CXSCREEN) return zav::headless::T().screen_w;
  if (index == SM_CYSCREEN) return zav::headless::T().screen_h;
  return 0;
}

namespace {

int CopyOut(const std::string &s, char *buf, int size) {
  if (buf == nullptr || size <= 0) return 0;
  // Leaves room for the terminator: "Hello" into 4 bytes gives "Hel" and returns 3. A size of 1
  // gives an empty string.
  const int n = std::min<int>(static_cast<int>(s.size()), size - 1);
  std::memcpy(buf, s.data(), static_cast<size_t>(n));
  buf[n] = '\0';
  return n;
}

}  // namespace

int GetWindowText(HWND hWnd, char *buf, int size) {
  return With(hWnd, 0, [buf, size](Window &w) { return CopyOut(w.title, buf, size); });
}

BOOL SetWindowText(HWND hWnd, const char *text) {
  return With(hWnd, BOOL{0}, [text](Window &w) -> BOOL {
    w.title = text != nullptr ? text : "";
    return 1;
  });
}

int GetDlgCtrlID(HWND hWnd) {
  return With(hWnd, 0, [](Window &w) { return w.id; });
}

int GetClassName(HWND hWnd, char *buf, int size) {
  return With(hWnd, 0, [buf, size](Window &w) { return CopyOut(w.class_name, buf, size); });
}

namespace zav {

bool GetScrollBarState(HWND hWnd, int bar, ScrollBarState *state) {
  // `bar` indexes the three entries of `bars` below, so it is checked before use.
  if (state == nullptr || bar < SB_HORZ || bar > SB_CTL) return false;
  return headless::With(hWnd, false, [bar, state](headless::Window &w) {
    if (bar == SB_CTL && !headless::SameName(w.class_name, "SCROLLBAR")) return false;
    const headless::Bar &b = w.bars[bar];
    // A control's visibility is its window style, which ShowScrollBar changes for SB_CTL, and not
    // the flag in its Bar.
    const bool visible = bar == SB_CTL ? (w.style & WS_VISIBLE) != 0 : b.visible;
    *state = ScrollBarState{b.min, b.max, b.pos, visible, b.arrows};
    return true;
  });
}

bool IsTopmost(HWND hWnd) {
  return headless::With(hWnd, false, [](headless::Window &w) { return w.topmost; });
}

// 0 is the top of the window's own sibling list; -1 means there is no such window.
int ZOrderOf(HWND hWnd) {
  return headless::With(hWnd, -1, [hWnd](headless::Window &w) {
    const std::vector<HWND> &list = headless::Siblings(w);
    const auto it = std::find(list.begin(), list.end(), hWnd);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  });
}

void SetScreenSize(int width, int height) {
  std::lock_guard<std::mutex> guard(headless::TableMutex());
  // One bad value resets both: (800, 0) gives 1024 by 768. Maximized windows follow at once,
  // because ScreenRect reads the size on each call.
  const bool reset = width <= 0 || height <= 0;
  headless::T().screen_w = reset ? 1024 : width;
  headless::T().screen_h = reset ? 768 : height;
}

}  // namespace zav
