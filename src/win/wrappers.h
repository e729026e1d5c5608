// Thin wrappers over window, scroll-bar, resource, colour and help calls,
// written against the Win32-shaped calls of platform.h only.
#ifndef ZAV_WIN_WRAPPERS_H
#define ZAV_WIN_WRAPPERS_H

#include <cstdint>

#include "platform.h"

namespace zav {

int32_t ZavFreeSysResource_C(int16_t val);  // percentage, sign-extended
uint32_t ZavFreeSpace_C(int16_t val);       // bytes
HWND ZavFindWindow_C(const char *ClassName, const char *Title);
int32_t ZavNormalWindow_C(HWND hWnd);
int32_t ZavMaxWindow_C(HWND hWnd);
int32_t ZavMinWindow_C(HWND hWnd);
int32_t ZavWinAlwaysTop_C(HWND hWnd);
int32_t ZavBringWindowTop_C(HWND hWnd);
int32_t ZavIsWindowIcon_C(HWND hWnd);

// Scroll bars by type code: 0 horizontal, 1 vertical, 2 the control itself,
// 3 both (show, hide, enable and disable only). Any other code: 0, nothing
// done.
int32_t ZavSetScrollRange_C(HWND hWnd, int32_t Range, int16_t type);
int32_t ZavGetScrollRange_C(HWND hWnd, int16_t type);
int32_t ZavSetScrollPos_C(HWND hWnd, int32_t pos, int16_t type);
int32_t ZavGetScrollPos_C(HWND hWnd, int16_t type);
int32_t ZavEnableScroll_C(HWND hWnd, int16_t type);
int32_t ZavDisableScroll_C(HWND hWnd, int16_t type);
int32_t ZavShowScroll_C(HWND hWnd, int16_t type);
int32_t ZavHideScroll_C(HWND hWnd, int16_t type);

// The colour chosen (0x00BBGGRR) or -1 when cancelled.
int32_t ZavColorDlg_C(HWND hWnd, uint32_t clr);

int32_t ZavWinHelpOnSearch_C(HWND hWnd, const char *Path);
int32_t ZavWinHelpOnHelp_C(HWND hWnd);
int32_t ZavWinHelpContent_C(HWND hWnd, const char *Path);
int32_t ZavWinHelpClose_C(HWND hWnd, const char *Path);

}  // namespace zav

#endif  // ZAV_WIN_WRAPPERS_H
