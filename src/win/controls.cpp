// Edit and button helpers, and the edit word-break procedure.
//
// Word breaks: action 0 walks left from CurPos while the position is above
// 0 and stops at the first space; action 1 walks right while below `size`;
// action 2 tests CurPos. A position outside 0..size-1 (or a null text) never
// reads the text: it counts as no space, so a scan starting outside the text
// ends where the walk ends.
#include "controls.h"

namespace zav {
namespace {

constexpr WORD kWB_LEFT = 0;
constexpr WORD kWB_RIGHT = 1;
constexpr WORD kWB_ISDELIMITER = 2;

bool IsSpaceAt(const char *text, int pos, int size) {
  return text != nullptr && pos >= 0 && pos < size && text[pos] == ' ';
}

}  // namespace

int32_t ZavEditWordWrap_C(HWND hWnd) {
  ShowScrollBar(hWnd, SB_HORZ, 0);
  SetScrollRange(hWnd, SB_HORZ, 0, 0, 1);
  return 1;
}

int32_t ZavEditProtect_C(HWND hWnd, int32_t val) {
  SendMessage(hWnd, EM_SETREADONLY, static_cast<WORD>(val & 0xFFFF), 0);
  return 1;
}

int32_t ZavDefPushButton_C(HWND hWnd) {
  SendMessage(hWnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  return 1;
}

int32_t ZavThreeStateChkBox_C(HWND hWnd) {
  SendMessage(hWnd, BM_SETSTYLE, BS_AUTO3STATE, 1);
  return 1;
}

int32_t WordWrapProc(const char *lpText, int16_t CurPos, int16_t size,
                     int16_t action) {
  MessageBox(nullptr, "wordWrap", nullptr, MB_OK);
  int pos = CurPos;
  switch (action) {
    case kWB_LEFT:
      while (pos > 0 && !IsSpaceAt(lpText, pos, size)) --pos;
      return static_cast<int16_t>(pos);
    case kWB_RIGHT:
      while (pos < size && !IsSpaceAt(lpText, pos, size)) ++pos;
      return static_cast<int16_t>(pos);
    case kWB_ISDELIMITER:
      return IsSpaceAt(lpText, pos, size) ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace zav
