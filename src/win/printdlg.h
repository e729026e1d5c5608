// The printer selection dialog: the printers of WIN.INI's "devices" in a
// list, the driver's own setup behind Setup, the default printer written on
// OK, and a per-task record of what the driver setup reported.
#ifndef ZAV_WIN_PRINTDLG_H
#define ZAV_WIN_PRINTDLG_H

#include <cstdint>

#include "platform.h"

namespace zav {

// Runs the dialog modally over hWnd and returns 1 when the driver setup was
// confirmed during it with portrait last (orientation 1), 2 when confirmed
// with another orientation, 0 when it never was or the calling task had no
// record (ten dialogs open already). Holds no lock while the dialog runs.
int32_t ZavPrintSetupDlg_C(HWND hWnd, int32_t mode);

// The dialog procedure of the "ZavPrintDlg" template; always 0.
uint32_t ZavPrint(HWND hWnd, UINT Msg, uint16_t wParam, int32_t lParam);

// Centres hWnd over hParentWnd (over the screen when that is null), kept
// inside the screen's right and bottom edges and at 0,0 or beyond; 1.
int CenterPopup(HWND hWnd, HWND hParentWnd);

// The dialog's template, as registered for DialogBoxParam.
const DialogTemplate &PrintDlgTemplate();

}  // namespace zav

#endif  // ZAV_WIN_PRINTDLG_H
