// The host window API: windows and controls a host makes and drives, and the
// state the window helpers change, read back. Written against the
// Win32-shaped calls of platform.h, so a Win32 backend serves it as well.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "guard.h"
#include "platform.h"
#include "zavlib.h"

// Lets a host create windows and controls, drive them with messages and read their state back
// through plain C calls. Handles and procedures pass between host and window layer unchanged,
// which is why the procedure types must be identical. Most entries run their body through Safe,
// which turns an exception into a failure value; a few simple ones call the layer directly. No
// export lock is held, so a procedure reached from one of these calls may call the library again.
// Posted messages wait until the host runs ZavPumpMessages or ZavRunMessageLoop.
static_assert(std::is_same_v<ZavWndProc, WNDPROC>,
              "a host procedure is a window procedure of the layer");

namespace {

// The instance the host's windows report (GWW_HINSTANCE).
constexpr HINSTANCE kHostInstance = 0x1000;

// A control's id travels in the menu parameter of CreateWindow, as Win32 has it for child windows;
// id 5 becomes the handle value 5.
HMENU IdParam(int32_t id) { return reinterpret_cast<HMENU>(static_cast<intptr_t>(id)); }

// A child window needs a parent, so a control made without one becomes a popup that can stand
// alone.
DWORD ControlStyle(ZavHwnd parent) {
  return parent != nullptr ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
}

// R is named at each call because a failure value such as nullptr could not tell the template its
// result type.
template <class R, class Body>
R Safe(R failure, Body &&body) {
  return zav::Unlocked<R>(failure, body);
}

}  // namespace

extern "C" {

ZavHwnd ZavCreateWindow(const char *className, const char *title, ZavWndProc proc,
                        ZavHwnd parent) {
  return Safe<ZavHwnd>(nullptr, [&]() -> ZavHwnd {
    if (className == nullptr || className[0] == '\0') return nullptr;
    WNDCLASS wc{};
    // The class gets the default procedure and the host's is set on each window, so windows of one
    // class can have different procedures.
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kHostInstance;
    wc.lpszClassName = className;
    RegisterClass(&wc);  // taken already: the class as it is
    const bool child = parent != nullptr;
    const HWND h = CreateWindow(className, title, child ? WS_CHILD : WS_OVERLAPPEDWINDOW,
                                child ? 0 : CW_USEDEFAULT, child ? 0 : CW_USEDEFAULT,
                                child ? 100 : CW_USEDEFAULT, child ? 100 : CW_USEDEFAULT,
                                parent, nullptr, kHostInstance, nullptr);
    // Set only once the window exists: messages sent during CreateWindow, WM_CREATE among them, go
    // to the class's procedure and not to proc.
    if (h != nullptr && proc != nullptr)
      SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    return h;
  });
}

ZavHwnd ZavCreateScrollBar(ZavHwnd parent, int32_t id) {
  return Safe<ZavHwnd>(nullptr, [&] {
    return CreateWindow("SCROLLBAR", "", ControlStyle(parent) | SBS_HORZ, 0, 0, 100, 16,
                        parent, IdParam(id), kHostInstance, nullptr);
  });
}

ZavHwnd ZavCreateEdit(ZavHwnd parent, int32_t id, const char *text) {
  return Safe<ZavHwnd>(nullptr, [&] {
    return CreateWindow("EDIT", text, ControlStyle(parent) | WS_BORDER | WS_HSCROLL, 0, 0,
                        200, 24, parent, IdParam(id), kHostInstance, nullptr);
  });
}

// Only the low 16 bits of style, which hold the button's own styles, are used: 0x10000003 gives 3,
// so the host cannot change the general window styles here.
ZavHwnd ZavCreateButton(ZavHwnd parent, int32_t id, const char *text, uint32_t style) {
  return Safe<ZavHwnd>(nullptr, [&] {
    return CreateWindow("BUTTON", text, ControlStyle(parent) | (style & 0xFFFF), 0, 0, 80,
                        24, parent, IdParam(id), kHostInstance, nullptr);
  });
}

// LBS_NOTIFY is needed for ZavListBoxSetCurSel to tell the parent about a new selection.
ZavHwnd ZavCreateListBox(ZavHwnd parent, int32_t id) {
  return Safe<ZavHwnd>(nullptr, [&] {
    return CreateWindow("LISTBOX", "", ControlStyle(parent) | WS_BORDER | LBS_NOTIFY, 0, 0,
                        160, 120, parent, IdParam(id), kHostInstance, nullptr);
  });
}

int32_t ZavDestroyWindow(ZavHwnd hwnd) {
  return Safe<int32_t>(0, [&] { return DestroyWindow(hwnd) != 0 ? 1 : 0; });
}

int32_t ZavIsWindow(ZavHwnd hwnd) { return IsWindow(hwnd) != 0 ? 1 : 0; }

// Returns the procedure that was replaced, so the host can pass messages on to it or restore it. A
// null proc changes nothing.
ZavWndProc ZavSetWindowProc(ZavHwnd hwnd, ZavWndProc proc) {
  if (proc == nullptr) return nullptr;
  return reinterpret_cast<ZavWndProc>(
      SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

intptr_t ZavDefWindowProc(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return Safe<intptr_t>(0, [&] { return DefWindowProc(hwnd, msg, wParam, lParam); });
}

intptr_t ZavSendMessage(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return Safe<intptr_t>(0, [&] { return SendMessage(hwnd, msg, wParam, lParam); });
}

int32_t ZavPostMessage(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return Safe<int32_t>(0, [&] { return PostMessage(hwnd, msg, wParam, lParam) != 0 ? 1 : 0; });
}

// Safe needs a value to return, hence the unused 0.
void ZavPostQuitMessage(int32_t code) {
  Safe<int>(0, [&] {
    PostQuitMessage(code);
    return 0;
  });
}

int32_t ZavPumpMessages(void) {
  return Safe<int32_t>(0, [] {
    int32_t count = 0;
    MSG msg;
    // Looks before removing, so a WM_QUIT stays queued for the loop that should end on it. With
    // three messages ahead of it, the call dispatches them and returns 3; an empty queue ends the
    // loop without waiting.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
      PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      ++count;
    }
    return count;
  });
}

int32_t ZavRunMessageLoop(void) {
  return Safe<int32_t>(0, [] {
    MSG msg{};
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // WM_QUIT carries the exit code in wParam: after ZavPostQuitMessage(7) this returns 7.
    return static_cast<int32_t>(msg.wParam);
  });
}

void ZavSetScreenSize(int32_t width, int32_t height) { zav::SetScreenSize(width, height); }

ZavHwnd ZavGetDlgItem(ZavHwnd dialog, int32_t id) {
  return Safe<ZavHwnd>(nullptr, [&] { return GetDlgItem(dialog, id); });
}

// The click is sent, not posted, so its handlers have finished on return. The result 1 says that
// the button was found, not what the click did.
int32_t ZavPressButton(ZavHwnd dialog, int32_t id) {
  return Safe<int32_t>(0, [&] {
    const HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) return 0;
    SendMessage(button, BM_CLICK, 0, 0);
    return 1;
  });
}

int32_t ZavListBoxCount(ZavHwnd list) {
  return Safe<int32_t>(0, [&] {
    return IsWindow(list) ? static_cast<int32_t>(SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
  });
}

// Returns the full text length even when the copy is cut, or -1 on failure. For "Printer" and a
// size of 4, buf gets "Pri" and the result is 7; a null buf just asks for the length.
int32_t ZavListBoxText(ZavHwnd list, int32_t index, char *buf, int32_t size) {
  return Safe<int32_t>(-1, [&]() -> int32_t {
    if (!IsWindow(list)) return -1;
    const LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return -1;
    // One byte more than the length, for the zero that LB_GETTEXT writes.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    if (buf != nullptr && size > 0) {
      const size_t copy = std::min<size_t>(static_cast<size_t>(n), static_cast<size_t>(size) - 1);
      std::memcpy(buf, text.data(), copy);
      buf[copy] = '\0';
    }
    return static_cast<int32_t>(n);
  });
}

int32_t ZavListBoxCurSel(ZavHwnd list) {
  return Safe<int32_t>(-1, [&] {
    return IsWindow(list) ? static_cast<int32_t>(SendMessage(list, LB_GETCURSEL, 0, 0)) : -1;
  });
}

// Acts like a user's choice: LB_SETCURSEL alone sends no notification, so the parent is told by
// hand.
int32_t ZavListBoxSetCurSel(ZavHwnd list, int32_t index) {
  return Safe<int32_t>(0, [&]() -> int32_t {
    if (!IsWindow(list)) return 0;
    if (SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0) == LB_ERR) return 0;
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
    const HWND parent = GetParent(list);
    if (parent != nullptr && (GetWindowLong(list, GWL_STYLE) & static_cast<LONG_PTR>(LBS_NOTIFY)) != 0) {
      // WM_COMMAND packs the control id in the low 16 bits and the notification code above it: id
      // 5 with LBN_SELCHANGE (1) gives 0x10005.
      const auto id = static_cast<uint32_t>(GetDlgCtrlID(list)) & 0xFFFF;
      SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(id | (LBN_SELCHANGE << 16)),
                  reinterpret_cast<LPARAM>(list));
    }
    return 1;
  });
}

int32_t ZavGetScrollState(ZavHwnd hwnd, int32_t bar, ZavScrollState *state) {
  return Safe<int32_t>(0, [&]() -> int32_t {
    zav::ScrollBarState s{};
    if (state == nullptr || !zav::GetScrollBarState(hwnd, bar, &s)) return 0;
    *state = ZavScrollState{s.min, s.max, s.pos, s.visible ? 1 : 0, static_cast<int32_t>(s.arrows)};
    return 1;
  });
}

// Filled in a local copy first, so a failed call leaves the host's structure untouched.
int32_t ZavGetWindowState(ZavHwnd hwnd, ZavWindowState *state) {
  return Safe<int32_t>(0, [&]() -> int32_t {
    RECT r{};
    if (state == nullptr || !GetWindowRect(hwnd, &r)) return 0;
    ZavWindowState s{};
    s.left = r.left;
    s.top = r.top;
    s.right = r.right;
    s.bottom = r.bottom;
    s.visible = IsWindowVisible(hwnd) != 0;
    s.iconic = IsIconic(hwnd) != 0;
    s.zoomed = IsZoomed(hwnd) != 0;
    s.topmost = zav::IsTopmost(hwnd) ? 1 : 0;
    s.zorder = zav::ZOrderOf(hwnd);
    s.style = static_cast<uint32_t>(GetWindowLong(hwnd, GWL_STYLE));
    GetClassName(hwnd, s.class_name, sizeof s.class_name);
    GetWindowText(hwnd, s.title, sizeof s.title);
    // Needs the class name and style read above. The ES_READONLY bit has other meanings in other
    // classes, so it counts only for an edit control.
    s.readonly = lstrcmpi(s.class_name, "EDIT") == 0 && (s.style & ES_READONLY) != 0;
    *state = s;
    return 1;
  });
}

}  // extern "C"
