// Window, scroll-bar, resource, colour and help wrappers: one or two calls
// each. 16-bit results of the calls are widened with their sign; scroll
// ranges and positions travel as 16-bit values (a range packs its maximum in
// the high and its minimum in the low half of a long).
#include "wrappers.h"

namespace zav {
namespace {

// Forwards each request to one or two Windows calls and shapes the results for a host that works
// in 16- and 32-bit integers. The scroll wrappers first translate the type code with BarOf and
// return 0 before touching the window when it yields kNoBar. Wrappers that end in a plain 1 drop
// what Windows reported, so 1 means the call was made, not that it worked. No state is kept
// between calls.
constexpr int kNoBar = -1;

// The bar of a type code; SB_BOTH only where `both` allows it.
int BarOf(int16_t type, bool both) {
  // Codes 0, 1 and 2 already equal SB_HORZ, SB_VERT and SB_CTL, so they pass through unchanged.
  if (type >= 0 && type <= 2) return type;
  if (type == 3 && both) return SB_BOTH;
  return kNoBar;
}

// ShowWindow reports whether the window was visible before, not success, so its result is dropped.
int32_t Show(HWND hWnd, int cmd) {
  ShowWindow(hWnd, cmd);
  return 1;
}

}  // namespace

int32_t ZavFreeSysResource_C(int16_t val) {
  return static_cast<int16_t>(GetFreeSystemResources(static_cast<UINT>(val)));
}

uint32_t ZavFreeSpace_C(int16_t val) { return GetFreeSpace(static_cast<UINT>(val)); }

HWND ZavFindWindow_C(const char *ClassName, const char *Title) {
  return FindWindow(ClassName, Title);
}

int32_t ZavNormalWindow_C(HWND hWnd) { return Show(hWnd, SW_SHOWNORMAL); }
int32_t ZavMaxWindow_C(HWND hWnd) { return Show(hWnd, SW_SHOWMAXIMIZED); }
int32_t ZavMinWindow_C(HWND hWnd) { return Show(hWnd, SW_SHOWMINIMIZED); }

int32_t ZavWinAlwaysTop_C(HWND hWnd) {
  // The two flags make Windows ignore the four zeros; without them the window would move to 0,0
  // and shrink to nothing.
  SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  return 1;
}

int32_t ZavBringWindowTop_C(HWND hWnd) {
  BringWindowToTop(hWnd);
  return 1;
}

int32_t ZavIsWindowIcon_C(HWND hWnd) { return static_cast<int16_t>(IsIconic(hWnd)); }

int32_t ZavSetScrollRange_C(HWND hWnd, int32_t Range, int16_t type) {
  const int bar = BarOf(type, false);
  if (bar == kNoBar) return 0;
  const auto packed = static_cast<uint32_t>(Range);
  // The casts restore the sign of each half: 0x0064FFF6 sets minimum -10 and maximum 100.
  SetScrollRange(hWnd, bar, static_cast<int16_t>(packed & 0xFFFF),
                 static_cast<int16_t>(packed >> 16), 1);
  return 1;
}

int32_t ZavGetScrollRange_C(HWND hWnd, int16_t type) {
  const int bar = BarOf(type, false);
  if (bar == kNoBar) return 0;
  int min = 0, max = 0;
  GetScrollRange(hWnd, bar, &min, &max);
  // The mask keeps a negative minimum's upper bits out of the maximum: -10 and 100 pack to
  // 0x0064FFF6. Shifting as unsigned keeps a negative maximum well defined.
  return static_cast<int32_t>((static_cast<uint32_t>(max) << 16) |
                              (static_cast<uint32_t>(min) & 0xFFFF));
}

int32_t ZavSetScrollPos_C(HWND hWnd, int32_t pos, int16_t type) {
  const int bar = BarOf(type, false);
  if (bar == kNoBar) return 0;
  const auto low = static_cast<uint32_t>(pos) & 0xFFFF;
  if (bar == SB_CTL) {
    // A control takes the position with its sign, so 0xFFFF becomes -1; the last argument redraws
    // it.
    SetScrollPos(hWnd, SB_CTL, static_cast<int16_t>(low), 1);
  } else {
    // The window's own procedure scrolls, as if the thumb were dropped there.
    SendMessage(hWnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, SB_THUMBPOSITION,
                static_cast<LPARAM>(low));
  }
  return 1;
}

int32_t ZavGetScrollPos_C(HWND hWnd, int16_t type) {
  const int bar = BarOf(type, false);
  if (bar == kNoBar) return 0;
  return static_cast<int16_t>(GetScrollPos(hWnd, bar));
}

int32_t ZavEnableScroll_C(HWND hWnd, int16_t type) {
  const int bar = BarOf(type, true);
  if (bar == kNoBar) return 0;
  EnableScrollBar(hWnd, static_cast<UINT>(bar), ESB_ENABLE_BOTH);
  return 1;
}

int32_t ZavDisableScroll_C(HWND hWnd, int16_t type) {
  const int bar = BarOf(type, true);
  if (bar == kNoBar) return 0;
  EnableScrollBar(hWnd, static_cast<UINT>(bar), ESB_DISABLE_BOTH);
  return 1;
}

int32_t ZavShowScroll_C(HWND hWnd, int16_t type) {
  const int bar = BarOf(type, true);
  if (bar == kNoBar) return 0;
  ShowScrollBar(hWnd, bar, 1);
  return 1;
}

int32_t ZavHideScroll_C(HWND hWnd, int16_t type) {
  const int bar = BarOf(type, true);
  if (bar == kNoBar) return 0;
  ShowScrollBar(hWnd, bar, 0);
  return 1;
}

int32_t ZavColorDlg_C(HWND hWnd, uint32_t clr) {
  COLORREF custom[16];
  for (COLORREF &c : custom) c = 0x00FFFFFF;  // white; not kept between calls
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = hWnd;
  cc.rgbResult = clr;
  cc.lpCustColors = custom;
  // CC_RGBINIT makes the dialog start on rgbResult, which it would otherwise ignore.
  cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
  // Cancelling and a failed dialog both give 0 here; -1 cannot clash with a colour, whose top byte
  // is zero.
  if (ChooseColor(&cc) == 0) return -1;
  return static_cast<int32_t>(cc.rgbResult);
}

int32_t ZavWinHelpOnSearch_C(HWND hWnd, const char *Path) {
  // HELP_PARTIALKEY expects the address of a keyword string in the integer data argument; static
  // storage keeps that address valid after the return.
  static const char kEmpty[] = "";
  return static_cast<int16_t>(
      WinHelp(hWnd, Path, HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(kEmpty)));
}

int32_t ZavWinHelpOnHelp_C(HWND hWnd) {
  return static_cast<int16_t>(WinHelp(hWnd, "", HELP_HELPONHELP, 0));
}

int32_t ZavWinHelpContent_C(HWND hWnd, const char *Path) {
  return static_cast<int16_t>(WinHelp(hWnd, Path, HELP_CONTENTS, 0));
}

int32_t ZavWinHelpClose_C(HWND hWnd, const char *Path) {
  // HELP_QUIT withdraws this window's request; Help closes only once no other application is using
  // it.
  return static_cast<int16_t>(WinHelp(hWnd, Path, HELP_QUIT, 0));
}

}  // namespace zav
