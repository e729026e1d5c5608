// The floating popup menu and the subclassing of a host window.
//
// One set of globals serves every caller: the menu (made once, never
// destroyed), the replaced and the installed procedure, the hidden menu
// window's class. A small lock of their own guards them; it is never held
// while the message loop, a menu, a message box or another procedure runs,
// since the host's procedures, dispatched from the loop, may call the library
// again.
#include "floatmenu.h"

#include <mutex>

namespace zav {
namespace {

constexpr UINT kEllipse = 100;
constexpr UINT kRect = 101;
constexpr UINT kRound = 102;

struct MenuGlobals {
  std::mutex mutex;
  WNDPROC OldWndProc = nullptr;
  WNDPROC NewWndProc = nullptr;
  WNDCLASS wndclass{};
  char MenuClassName[100] = "";
  bool first = true;
  HMENU hmenu = nullptr;
};

MenuGlobals &G() {
  static MenuGlobals g;
  return g;
}

WNDPROC OldProc() {
  std::lock_guard<std::mutex> guard(G().mutex);
  return G().OldWndProc;
}

}  // namespace

int32_t ZavFloatMenu_C(HWND hWnd, const char * /*lpData*/, int32_t /*size*/) {
  HMENU menu;
  {
    std::lock_guard<std::mutex> guard(G().mutex);
    if (G().first) {
      G().hmenu = CreatePopupMenu();
      if (G().hmenu != nullptr) {
        AppendMenu(G().hmenu, MF_STRING, kEllipse, "Ellipse");
        AppendMenu(G().hmenu, MF_STRING, kRect, "Rect");
        AppendMenu(G().hmenu, MF_STRING, kRound, "Round");
        G().first = false;
      }
    }
    menu = G().hmenu;
  }
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, 100, 100, 0, hWnd, nullptr);
  return 1;
}

LRESULT ZAV_CALLBACK MenuWinProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  if (message == WM_COMMAND && (wParam == kEllipse || wParam == kRect || wParam == kRound))
    MessageBox(hWnd, "trap message", "work ???", MB_OK);
  const WNDPROC old = OldProc();
  // Before the first subclassing there is nothing to pass on to (and the
  // procedure never passes a message on to itself).
  if (old == nullptr || old == MenuWinProc) return DefWindowProc(hWnd, message, wParam, lParam);
  return CallWindowProc(old, hWnd, message, wParam, lParam);
}

int32_t RigisterFloatMenuClass(HINSTANCE hInstance) {
  WNDCLASS wc{};
  wc.style = 0;
  wc.lpfnWndProc = MenuWinProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIcon(0, IDI_APPLICATION);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszMenuName = nullptr;
  char className[100];
  wsprintf(className, "%d", static_cast<int>(hInstance));
  {
    std::lock_guard<std::mutex> guard(G().mutex);
    lstrcpy(G().MenuClassName, className);
    G().wndclass = wc;
    G().wndclass.lpszClassName = G().MenuClassName;
  }
  wc.lpszClassName = className;
  RegisterClass(&wc);  // a second call finds it registered and goes on
  CreateWindow(className, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
               CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int32_t>(msg.wParam);
}

int32_t ZavSubclassWindow_C(HWND hWnd) {
  if (!IsWindow(hWnd)) return 1;
  const HINSTANCE instance = GetWindowWord(hWnd, GWW_HINSTANCE);
  RigisterFloatMenuClass(instance);
  if (!IsWindow(hWnd)) return 1;  // destroyed while the loop ran
  const WNDPROC installed = MakeProcInstance(MenuWinProc, instance);
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLong(hWnd, GWL_WNDPROC));
  {
    std::lock_guard<std::mutex> guard(G().mutex);
    G().NewWndProc = installed;
    // Subclassing a window that runs MenuWinProc already keeps the procedure
    // it replaced: passing messages on to itself would never end.
    if (current != installed && current != MenuWinProc) G().OldWndProc = current;
  }
  SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(installed));
  return 1;
}

int32_t ZavCloseSubclass_C(HWND hWnd) {
  const WNDPROC old = OldProc();
  if (old != nullptr && IsWindow(hWnd)) SetWindowLong(hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  return 1;
}

}  // namespace zav
