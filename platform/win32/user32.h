// The window layer of platform.h as the Win32 backend asks it of user32,
// comdlg32 and kernel32, in plain types: window_api.cpp (which sees
// platform.h) forwards to these, user32.cpp (which sees <windows.h>)
// implements them. Handles are the system's own; a window procedure carries
// the system's calling convention (ZAV_CALLBACK).
#ifndef ZAV_PLATFORM_WIN32_USER32_H
#define ZAV_PLATFORM_WIN32_USER32_H

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define ZAV_OS_CALLBACK __stdcall
#else
#define ZAV_OS_CALLBACK
#endif

namespace zav::os {

using Hwnd = void *;
using WindowProc = intptr_t(ZAV_OS_CALLBACK *)(Hwnd, uint32_t, uintptr_t, intptr_t);

struct Rect {
  int32_t left, top, right, bottom;
};
// The layout of the system's MSG.
struct Message {
  Hwnd hwnd;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  uint32_t time;
  int32_t x, y;
};

// ---- windows and classes ----
uint16_t RegisterWindowClass(uint32_t style, WindowProc proc, int clsExtra, int wndExtra,
                             bool icon, bool brush, const char *menu, const char *name);
bool UnregisterWindowClass(const char *name);
Hwnd MakeWindow(const char *className, const char *title, uint32_t style, int x, int y,
                int width, int height, Hwnd parent, uintptr_t menu, void *param);
bool DestroyWin(Hwnd h);
bool IsWin(Hwnd h);
intptr_t GetWinLong(Hwnd h, int index);
intptr_t SetWinLong(Hwnd h, int index, intptr_t value);
intptr_t CallProc(WindowProc proc, Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
intptr_t DefProc(Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
Hwnd FindWin(const char *className, const char *title);
Hwnd ParentOf(Hwnd h);
bool ShowWin(Hwnd h, int cmd);
bool IsVisible(Hwnd h);
bool IsIconicWin(Hwnd h);
bool IsZoomedWin(Hwnd h);
bool IsTopmostWin(Hwnd h);
int ZOrder(Hwnd h);
bool SetWinPos(Hwnd h, Hwnd after, int x, int y, int cx, int cy, uint32_t flags);
bool BringToTop(Hwnd h);
bool MoveWin(Hwnd h, int x, int y, int width, int height, bool repaint);
bool WinRect(Hwnd h, Rect *r);
int SystemMetric(int index);
int WinText(Hwnd h, char *buf, int size);
bool SetWinText(Hwnd h, const char *text);
int CtrlId(Hwnd h);
int ClassNameOf(Hwnd h, char *buf, int size);
// A value of the library's own kept with the window (the 16-bit instance).
void SetWinValue(Hwnd h, const char *name, uintptr_t value);
uintptr_t WinValue(Hwnd h, const char *name);

// ---- messages ----
intptr_t Send(Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
bool Post(Hwnd h, uint32_t msg, uintptr_t wParam, intptr_t lParam);
int GetMsg(Message *m, Hwnd h, uint32_t min, uint32_t max);  // -1 for an error
bool PeekMsg(Message *m, Hwnd h, uint32_t min, uint32_t max, uint32_t remove);
bool TranslateMsg(const Message *m);
intptr_t DispatchMsg(const Message *m);
void PostQuit(int code);
uint32_t CurrentThread();

// ---- scroll bars ----
bool ShowBar(Hwnd h, int bar, bool show);
bool EnableBar(Hwnd h, unsigned bar, unsigned arrows);
bool SetBarRange(Hwnd h, int bar, int min, int max, bool redraw);
bool GetBarRange(Hwnd h, int bar, int *min, int *max);
int SetBarPos(Hwnd h, int bar, int pos, bool redraw);
int GetBarPos(Hwnd h, int bar);
// What the system reports of a bar: range, position, whether it is shown
// and which arrows are disabled (ESB_* value).
bool BarState(Hwnd h, int bar, int *min, int *max, int *pos, bool *visible,
              unsigned *arrows);

// ---- dialogs ----
using DialogProc = intptr_t(ZAV_OS_CALLBACK *)(Hwnd, uint32_t, uintptr_t, intptr_t);
// A modal dialog from an in-memory template (DLGTEMPLATE and its items).
intptr_t DialogFromTemplate(const void *tmpl, Hwnd owner, DialogProc proc, intptr_t param);
// A modal dialog from the RT_DIALOG resource `name` of the module that holds
// the library (names match without regard to case). False, with *result
// untouched, when the module has no such resource.
bool DialogFromResource(const char *name, Hwnd owner, DialogProc proc, intptr_t param,
                        intptr_t *result);
bool EndDlg(Hwnd h, intptr_t result);
Hwnd DlgItem(Hwnd h, int id);
intptr_t SendDlgItem(Hwnd h, int id, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// ---- menus ----
void *NewPopupMenu();
bool AppendItem(void *menu, unsigned flags, uintptr_t id, const char *text);
bool DestroyMenuHandle(void *menu);
int MenuItemCount(void *menu);
unsigned MenuItemId(void *menu, int pos);
int MenuString(void *menu, unsigned item, char *buf, int size, unsigned flags);
bool TrackMenu(void *menu, unsigned flags, int x, int y, Hwnd owner, const Rect *exclude);

// ---- common dialogs, help, memory ----
// The colour dialog; true with *rgb set when confirmed.
bool PickColor(Hwnd owner, uint32_t *rgb, uint32_t *custom, uint32_t flags);
bool Help(Hwnd h, const char *file, unsigned command, uintptr_t data);
// The printer's document properties with the driver's own prompt; true with
// dmOrientation when the user confirmed.
bool DriverSetup(Hwnd owner, const char *printer, int16_t *orientation);
// Physical memory: total and available bytes.
bool MemoryFigures(uint64_t *total, uint64_t *available);

// ---- profiles ----
uint32_t ProfileString(const char *section, const char *key, const char *def, char *buf,
                       uint32_t length, const char *file);
bool WriteProfile(const char *section, const char *key, const char *value, const char *file);

}  // namespace zav::os

#endif  // ZAV_PLATFORM_WIN32_USER32_H
