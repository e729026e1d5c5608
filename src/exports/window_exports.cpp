// Window and control helper exports: edit and button styles, the word-break
// procedure, the window, scroll-bar, resource, colour and help wrappers, the
// floating menu and the subclassing, and the stub of ordinal 40.
#include "controls.h"
#include "floatmenu.h"
#include "guard.h"
#include "wrappers.h"
#include "zavlib.h"

namespace {

// Runs a body that returns int32_t and answers 0 if it throws. Exports with another result type or
// another failure value call zav::Unlocked directly.
template <class Body>
int32_t One(Body &&body) {
  return zav::Unlocked<int32_t>(0, body);
}

}  // namespace

extern "C" {

ZAVAPI int32_t ZAVEDITWORDWRAP_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavEditWordWrap_C(hWnd); });
}

ZAVAPI int32_t ZAVEDITPROTECT_C(ZavHwnd hWnd, int32_t val) {
  return One([&] { return zav::ZavEditProtect_C(hWnd, val); });
}

ZAVAPI int32_t ZAVDEFPUSHBUTTON_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavDefPushButton_C(hWnd); });
}

// The exported name has the digit 3 where the function behind it spells the number out, so a
// search for one name does not find the other.
ZAVAPI int32_t ZAV3STATECHKBOX_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavThreeStateChkBox_C(hWnd); });
}

// CurPos and size are 16-bit, so a caller cannot express a text offset beyond 32767.
ZAVAPI int32_t WORDWRAPPROC(char *lpText, int16_t CurPos, int16_t size, int16_t action) {
  return One([&] { return zav::WordWrapProc(lpText, CurPos, size, action); });
}

ZAVAPI int32_t ZAVFREESYSRESOURCE_C(int16_t val) {
  return One([&] { return zav::ZavFreeSysResource_C(val); });
}

// This bypasses One because the result is unsigned: through int32_t, a value above 2147483647
// would turn negative. An exception gives 0.
ZAVAPI uint32_t ZAVFREESPACE_C(int16_t val) {
  return zav::Unlocked<uint32_t>(0, [&] { return zav::ZavFreeSpace_C(val); });
}

// The result is a handle, so an exception gives a null one instead of the 0 of One.
ZAVAPI ZavHwnd ZAVFINDWINDOW_C(const char *ClassName, const char *Title) {
  return zav::Unlocked<ZavHwnd>(nullptr, [&] { return zav::ZavFindWindow_C(ClassName, Title); });
}

ZAVAPI int32_t ZAVNORMALWINDOW_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavNormalWindow_C(hWnd); });
}

ZAVAPI int32_t ZAVMAXWINDOW_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavMaxWindow_C(hWnd); });
}

ZAVAPI int32_t ZAVMINWINDOW_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavMinWindow_C(hWnd); });
}

ZAVAPI int32_t ZAVWINALWAYSTOP_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavWinAlwaysTop_C(hWnd); });
}

ZAVAPI int32_t ZAVBRINGWINDOWTOP_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavBringWindowTop_C(hWnd); });
}

ZAVAPI int32_t ZAVISWINDOWICON_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavIsWindowIcon_C(hWnd); });
}

// Range is 32-bit while type is 16-bit, and both go on unchecked; the scroll position export below
// has the same shape.
ZAVAPI int32_t ZAVSETSCROLLRANGE_C(ZavHwnd hWnd, int32_t Range, int16_t type) {
  return One([&] { return zav::ZavSetScrollRange_C(hWnd, Range, type); });
}

ZAVAPI int32_t ZAVGETSCROLLRANGE_C(ZavHwnd hWnd, int16_t type) {
  return One([&] { return zav::ZavGetScrollRange_C(hWnd, type); });
}

ZAVAPI int32_t ZAVSETSCROLLPOS_C(ZavHwnd hWnd, int32_t pos, int16_t type) {
  return One([&] { return zav::ZavSetScrollPos_C(hWnd, pos, type); });
}

// An exception gives 0 here, which the host cannot tell from a scroll position of 0.
ZAVAPI int32_t ZAVGETSCROLLPOS_C(ZavHwnd hWnd, int16_t type) {
  return One([&] { return zav::ZavGetScrollPos_C(hWnd, type); });
}

ZAVAPI int32_t ZAVENABLESCROLL_C(ZavHwnd hWnd, int16_t type) {
  return One([&] { return zav::ZavEnableScroll_C(hWnd, type); });
}

ZAVAPI int32_t ZAVDISABLESCROLL_C(ZavHwnd hWnd, int16_t type) {
  return One([&] { return zav::ZavDisableScroll_C(hWnd, type); });
}

ZAVAPI int32_t ZAVSHOWSCROLL_C(ZavHwnd hWnd, int16_t type) {
  return One([&] { return zav::ZavShowScroll_C(hWnd, type); });
}

ZAVAPI int32_t ZAVHIDESCROLL_C(ZavHwnd hWnd, int16_t type) {
  return One([&] { return zav::ZavHideScroll_C(hWnd, type); });
}

// Failure is -1 because 0 is the colour value of black and would look like a colour that was
// chosen.
ZAVAPI int32_t ZAVCOLORDLG_C(ZavHwnd hWnd, uint32_t clr) {
  return zav::Unlocked<int32_t>(-1, [&] { return zav::ZavColorDlg_C(hWnd, clr); });
}

ZAVAPI int32_t ZAVWINHELPONSEARCH_C(ZavHwnd hWnd, const char *Path) {
  return One([&] { return zav::ZavWinHelpOnSearch_C(hWnd, Path); });
}

// Unlike the other help exports here, this one takes no path.
ZAVAPI int32_t ZAVWINHELPONHELP_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavWinHelpOnHelp_C(hWnd); });
}

ZAVAPI int32_t ZAVWINHELPCONTENT_C(ZavHwnd hWnd, const char *Path) {
  return One([&] { return zav::ZavWinHelpContent_C(hWnd, Path); });
}

ZAVAPI int32_t ZAVWINHELPCLOSE_C(ZavHwnd hWnd, const char *Path) {
  return One([&] { return zav::ZavWinHelpClose_C(hWnd, Path); });
}

// lpData goes on as the host's own buffer, not a copy, so it has to stay valid until the call
// returns.
ZAVAPI int32_t ZAVFLOATMENU_C(ZavHwnd hWnd, char *lpData, int32_t size) {
  return One([&] { return zav::ZavFloatMenu_C(hWnd, lpData, size); });
}

// message and wParam are 16-bit, so the upper half of a wider value is lost before it gets here.
// The procedure's result is cast to the int32_t of the C interface, and an exception answers the
// message with 0.
ZAVAPI int32_t MENUWINPROC(ZavHwnd hWnd, uint16_t message, uint16_t wParam, int32_t lParam) {
  return One([&] { return static_cast<int32_t>(zav::MenuWinProc(hWnd, message, wParam, lParam)); });
}

ZAVAPI int32_t ZAVSUBCLASSWINDOW_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavSubclassWindow_C(hWnd); });
}

// Only the window handle comes in: the host has no saved procedure to hand back.
ZAVAPI int32_t ZAVCLOSESUBCLASS_C(ZavHwnd hWnd) {
  return One([&] { return zav::ZavCloseSubclass_C(hWnd); });
}

// Ordinal 40 belonged to the original's run-time library and carries none of
// the library's functions; it stays taken so that no other export moves.
ZAVAPI int32_t ___EXPORTEDSTUB(void) { return 0; }

}  // extern "C"
