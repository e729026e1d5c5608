// The edit and button helpers and the edit word-break procedure, written
// against the Win32-shaped calls of platform.h only.
#ifndef ZAV_WIN_CONTROLS_H
#define ZAV_WIN_CONTROLS_H

#include <cstdint>

#include "platform.h"

namespace zav {

// Hides the horizontal bar and empties its range; 1.
int32_t ZavEditWordWrap_C(HWND hWnd);
// EM_SETREADONLY with the low 16 bits of `val`; 1.
int32_t ZavEditProtect_C(HWND hWnd, int32_t val);
// BM_SETSTYLE with BS_DEFPUSHBUTTON / BS_AUTO3STATE and redraw; 1.
int32_t ZavDefPushButton_C(HWND hWnd);
int32_t ZavThreeStateChkBox_C(HWND hWnd);

// Word-break procedure: the "wordWrap" box on every call, then action 0
// (left), 1 (right) or 2 (is delimiter) with the space as the only
// delimiter. Reads lpText only at positions 0..size-1.
int32_t WordWrapProc(const char *lpText, int16_t CurPos, int16_t size,
                     int16_t action);

}  // namespace zav

#endif  // ZAV_WIN_CONTROLS_H
