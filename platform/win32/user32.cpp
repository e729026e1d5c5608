// The window layer on real user32, comdlg32 and kernel32: thin mappings, the
// system's handles passed through as they are.
#include <windows.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "user32.h"

namespace zav::os {

namespace {

HWND W(Hwnd h) { return static_cast<HWND>(h); }
HMENU M(void *m) { return static_cast<HMENU>(m); }

// The module that holds this code (ZAVLIB.DLL, or the program it is linked
// into): the instance of every class and window the library makes.
HINSTANCE Module() {
  static const HINSTANCE module = [] {
    HMODULE m = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Module), &m);
    return static_cast<HINSTANCE>(m);
  }();
  return module;
}

}  // namespace

uint16_t RegisterWindowClass(uint32_t style, WindowProc proc, int clsExtra, int wndExtra,
                             bool icon, bool brush, const char *menu, const char *name) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = reinterpret_cast<WNDPROC>(proc);
  wc.cbClsExtra = clsExtra;
  wc.cbWndExtra = wndExtra;
  wc.hInstance = Module();
  wc.hIcon = icon ? LoadIconA(nullptr, MAKEINTRESOURCEA(32512)) : nullptr;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = brush ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : nullptr;
  wc.lpszMenuName = menu;
  wc.lpszClassName = name;
  return RegisterClassA(&wc);
}

bool UnregisterWindowClass(const char *name) { return UnregisterClassA(name, Module()) != 0; }

Hwnd MakeWindow(const char *className, const char *title, uint32_t style, int x, int y,
                int width, int height, Hwnd parent, uintptr_t menu, void *param) {
  return CreateWindowExA(0, className, title, style, x, y, width, height, W(parent),
                         reinterpret_cast<HMENU>(menu), Module(), param);
}

bool DestroyWin(Hwnd h) { return DestroyWindow(W(h)) != 0; }
bool IsWin(Hwnd h) { return h != nullptr && IsWindow(W(h)) != 0; }
intptr_t GetWinLong(Hwnd h, int index) { return GetWindowLongPtrA(W(h), index); }
intptr_t SetWinLong(Hwnd h, int index, intptr_t value) {
  return SetWindowLongPtrA(W(h), index, value);
}

intptr_t CallProc(WindowProc proc, Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return CallWindowProcA(reinterpret_cast<WNDPROC>(proc), W(h), msg, wParam, lParam);
}

intptr_t DefProc(Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcA(W(h), msg, wParam, lParam);
}

// The system compares titles without case; the layer's titles match exactly.
Hwnd FindWin(const char *className, const char *title) {
  for (HWND w = FindWindowExA(nullptr, nullptr, className, title); w != nullptr;
       w = FindWindowExA(nullptr, w, className, title)) {
    if (title == nullptr) return w;
    char text[1024] = "";
    const int n = GetWindowTextA(w, text, sizeof text);
    if (n >= 0 && static_cast<size_t>(n) == std::strlen(title) && std::strcmp(text, title) == 0)
      return w;
  }
  return nullptr;
}
Hwnd ParentOf(Hwnd h) { return GetParent(W(h)); }
bool ShowWin(Hwnd h, int cmd) { return ShowWindow(W(h), cmd) != 0; }
bool IsVisible(Hwnd h) { return IsWindowVisible(W(h)) != 0; }
bool IsIconicWin(Hwnd h) { return IsIconic(W(h)) != 0; }
bool IsZoomedWin(Hwnd h) { return IsZoomed(W(h)) != 0; }

bool IsTopmostWin(Hwnd h) {
  return IsWindow(W(h)) && (GetWindowLongPtrA(W(h), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

int ZOrder(Hwnd h) {
  if (!IsWindow(W(h))) return -1;
  int place = 0;
  for (HWND w = GetWindow(W(h), GW_HWNDPREV); w != nullptr; w = GetWindow(w, GW_HWNDPREV))
    ++place;
  return place;
}

bool SetWinPos(Hwnd h, Hwnd after, int x, int y, int cx, int cy, uint32_t flags) {
  return SetWindowPos(W(h), W(after), x, y, cx, cy, flags) != 0;
}

bool BringToTop(Hwnd h) { return BringWindowToTop(W(h)) != 0; }
bool MoveWin(Hwnd h, int x, int y, int width, int height, bool repaint) {
  return MoveWindow(W(h), x, y, width, height, repaint) != 0;
}

bool WinRect(Hwnd h, Rect *r) {
  RECT rc{};
  if (!GetWindowRect(W(h), &rc)) return false;
  *r = Rect{rc.left, rc.top, rc.right, rc.bottom};
  return true;
}

int SystemMetric(int index) { return GetSystemMetrics(index); }

int WinText(Hwnd h, char *buf, int size) {
  if (buf == nullptr || size <= 0) return 0;
  buf[0] = 0;
  return GetWindowTextA(W(h), buf, size);
}

bool SetWinText(Hwnd h, const char *text) { return SetWindowTextA(W(h), text) != 0; }
int CtrlId(Hwnd h) { return GetDlgCtrlID(W(h)); }

int ClassNameOf(Hwnd h, char *buf, int size) {
  if (buf == nullptr || size <= 0) return 0;
  buf[0] = 0;
  return GetClassNameA(W(h), buf, size);
}

void SetWinValue(Hwnd h, const char *name, uintptr_t value) {
  SetPropA(W(h), name, reinterpret_cast<HANDLE>(value));
}

uintptr_t WinValue(Hwnd h, const char *name) {
  return reinterpret_cast<uintptr_t>(GetPropA(W(h), name));
}

intptr_t Send(Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return SendMessageA(W(h), msg, wParam, lParam);
}

bool Post(Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (h == nullptr) return PostThreadMessageA(GetCurrentThreadId(), msg, wParam, lParam) != 0;
  return PostMessageA(W(h), msg, wParam, lParam) != 0;
}

static_assert(sizeof(Message) == sizeof(MSG), "Message has the layout of MSG");

int GetMsg(Message *m, Hwnd h, uint32_t min, uint32_t max) {
  return GetMessageA(reinterpret_cast<MSG *>(m), W(h), min, max);
}

bool PeekMsg(Message *m, Hwnd h, uint32_t min, uint32_t max, uint32_t remove) {
  return PeekMessageA(reinterpret_cast<MSG *>(m), W(h), min, max, remove) != 0;
}

bool TranslateMsg(const Message *m) {
  return TranslateMessage(reinterpret_cast<const MSG *>(m)) != 0;
}

intptr_t DispatchMsg(const Message *m) {
  return DispatchMessageA(reinterpret_cast<const MSG *>(m));
}

void PostQuit(int code) { PostQuitMessage(code); }
uint32_t CurrentThread() { return GetCurrentThreadId(); }

bool ShowBar(Hwnd h, int bar, bool show) { return ShowScrollBar(W(h), bar, show) != 0; }
bool EnableBar(Hwnd h, unsigned bar, unsigned arrows) {
  return EnableScrollBar(W(h), bar, arrows) != 0;
}
bool SetBarRange(Hwnd h, int bar, int min, int max, bool redraw) {
  return SetScrollRange(W(h), bar, min, max, redraw) != 0;
}
bool GetBarRange(Hwnd h, int bar, int *min, int *max) {
  return GetScrollRange(W(h), bar, min, max) != 0;
}
int SetBarPos(Hwnd h, int bar, int pos, bool redraw) {
  return SetScrollPos(W(h), bar, pos, redraw);
}
int GetBarPos(Hwnd h, int bar) { return GetScrollPos(W(h), bar); }

bool BarState(Hwnd h, int bar, int *min, int *max, int *pos, bool *visible,
              unsigned *arrows) {
  if (!IsWindow(W(h))) return false;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  if (!GetScrollInfo(W(h), bar, &si)) {
    // A window bar that was never given a range reports none; a window's
    // own bars exist always (0..0 when unset), a control's only on itself.
    if (bar == SB_CTL) return false;
    si.nMin = si.nMax = si.nPos = 0;
  }
  *min = si.nMin;
  *max = si.nMax;
  *pos = si.nPos;
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof sbi;
  const LONG object = bar == SB_HORZ ? OBJID_HSCROLL : bar == SB_VERT ? OBJID_VSCROLL : OBJID_CLIENT;
  if (GetScrollBarInfo(W(h), object, &sbi)) {
    *visible = (sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
    // rgstate[1] is the up/left arrow, [5] the down/right one.
    *arrows = ((sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) != 0 ? ESB_DISABLE_LTUP : 0) |
              ((sbi.rgstate[5] & STATE_SYSTEM_UNAVAILABLE) != 0 ? ESB_DISABLE_RTDN : 0);
  } else {
    const LONG_PTR style = GetWindowLongPtrA(W(h), GWL_STYLE);
    *visible = bar == SB_HORZ   ? (style & WS_HSCROLL) != 0
               : bar == SB_VERT ? (style & WS_VSCROLL) != 0
                                : (style & WS_VISIBLE) != 0;
    *arrows = 0;
  }
  return true;
}

intptr_t DialogFromTemplate(const void *tmpl, Hwnd owner, DialogProc proc, intptr_t param) {
  return DialogBoxIndirectParamA(Module(), static_cast<LPCDLGTEMPLATEA>(tmpl), W(owner),
                                 reinterpret_cast<DLGPROC>(proc), param);
}

bool DialogFromResource(const char *name, Hwnd owner, DialogProc proc, intptr_t param,
                        intptr_t *result) {
  if (name == nullptr || FindResourceA(Module(), name, RT_DIALOG) == nullptr)
    return false;
  *result = DialogBoxParamA(Module(), name, W(owner), reinterpret_cast<DLGPROC>(proc), param);
  return true;
}

bool EndDlg(Hwnd h, intptr_t result) { return EndDialog(W(h), result) != 0; }
Hwnd DlgItem(Hwnd h, int id) { return GetDlgItem(W(h), id); }
intptr_t SendDlgItem(Hwnd h, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return SendDlgItemMessageA(W(h), id, msg, wParam, lParam);
}

void *NewPopupMenu() { return CreatePopupMenu(); }
bool AppendItem(void *menu, unsigned flags, uintptr_t id, const char *text) {
  return AppendMenuA(M(menu), flags, id, text) != 0;
}
bool DestroyMenuHandle(void *menu) { return DestroyMenu(M(menu)) != 0; }
int MenuItemCount(void *menu) { return GetMenuItemCount(M(menu)); }
unsigned MenuItemId(void *menu, int pos) { return GetMenuItemID(M(menu), pos); }
int MenuString(void *menu, unsigned item, char *buf, int size, unsigned flags) {
  if (buf != nullptr && size > 0) buf[0] = 0;
  return GetMenuStringA(M(menu), item, buf, size, flags);
}

bool TrackMenu(void *menu, unsigned flags, int x, int y, Hwnd owner, const Rect *exclude) {
  RECT rc{};
  if (exclude != nullptr) rc = RECT{exclude->left, exclude->top, exclude->right, exclude->bottom};
  return TrackPopupMenu(M(menu), flags, x, y, 0, W(owner), exclude != nullptr ? &rc : nullptr) !=
         0;
}

bool PickColor(Hwnd owner, uint32_t *rgb, uint32_t *custom, uint32_t flags) {
  static COLORREF spare[16];  // the dialog needs custom colours to show
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = W(owner);
  cc.rgbResult = *rgb;
  cc.lpCustColors = custom != nullptr ? reinterpret_cast<COLORREF *>(custom) : spare;
  cc.Flags = flags & (CC_RGBINIT | CC_FULLOPEN | CC_PREVENTFULLOPEN);
  if (!ChooseColorA(&cc)) return false;
  *rgb = cc.rgbResult & 0x00FFFFFFu;
  return true;
}

bool DriverSetup(Hwnd owner, const char *printer, int16_t *orientation) {
  std::string name = printer;  // the spooler takes the name as writable
  HANDLE h = nullptr;
  if (!OpenPrinterA(name.data(), &h, nullptr)) return false;
  bool confirmed = false;
  const LONG size = DocumentPropertiesA(W(owner), h, name.data(), nullptr, nullptr, 0);
  if (size >= static_cast<LONG>(sizeof(DEVMODEA))) {
    // DEVMODEA and the driver's private part behind it, suitably aligned.
    std::vector<uint64_t> buffer((static_cast<size_t>(size) + 7) / 8);
    auto *dm = reinterpret_cast<DEVMODEA *>(buffer.data());
    if (DocumentPropertiesA(W(owner), h, name.data(), dm, nullptr,
                            DM_IN_PROMPT | DM_OUT_BUFFER) == IDOK) {
      *orientation = dm->dmOrientation;
      confirmed = true;
    }
  }
  ClosePrinter(h);
  return confirmed;
}

bool Help(Hwnd h, const char *file, unsigned command, uintptr_t data) {
  return WinHelpA(W(h), file, command, data) != 0;
}

bool MemoryFigures(uint64_t *total, uint64_t *available) {
  MEMORYSTATUSEX ms{};
  ms.dwLength = sizeof ms;
  if (!GlobalMemoryStatusEx(&ms)) return false;
  *total = ms.ullTotalPhys;
  *available = ms.ullAvailPhys;
  return true;
}

uint32_t ProfileString(const char *section, const char *key, const char *def, char *buf,
                       uint32_t length, const char *file) {
  if (buf == nullptr || length == 0) return 0;
  return file == nullptr ? GetProfileStringA(section, key, def, buf, length)
                         : GetPrivateProfileStringA(section, key, def, buf, length, file);
}

bool WriteProfile(const char *section, const char *key, const char *value, const char *file) {
  return (file == nullptr ? WriteProfileStringA(section, key, value)
                          : WritePrivateProfileStringA(section, key, value, file)) != 0;
}

}  // namespace zav::os
