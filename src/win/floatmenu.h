// The floating popup menu and the subclassing that traps its commands,
// written against the Win32-shaped calls of platform.h only.
#ifndef ZAV_WIN_FLOATMENU_H
#define ZAV_WIN_FLOATMENU_H

#include <cstdint>

#include "platform.h"

namespace zav {

// Shows the one floating menu ("Ellipse" 100, "Rect" 101, "Round" 102, made
// on the first call) at 100,100 for hWnd; 1.
int32_t ZavFloatMenu_C(HWND hWnd, const char *lpData, int32_t size);
// Runs the calling thread's message loop (after registering the hidden menu
// window's class and making that window) until WM_QUIT, then installs
// MenuWinProc on hWnd; 1. A handle that is no window: nothing, 1.
int32_t ZavSubclassWindow_C(HWND hWnd);
// Puts back the procedure the subclassing replaced; 1. Never installs a
// null procedure.
int32_t ZavCloseSubclass_C(HWND hWnd);
// The trapping procedure: the "trap message" box for commands 100..102,
// WM_QUIT when a window it serves is destroyed, and every message passed on
// to the replaced procedure (default handling while there is none).
LRESULT ZAV_CALLBACK MenuWinProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The wParam of the WM_QUIT that ended the loop.
int32_t RigisterFloatMenuClass(HINSTANCE hInstance);

}  // namespace zav

#endif  // ZAV_WIN_FLOATMENU_H
