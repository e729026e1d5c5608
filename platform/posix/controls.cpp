// The built-in controls: buttons (style, check state, clicks), edit controls
// (read-only flag, text through the window title) and list boxes (items,
// selection, caret). Their state lives in the window table.
#include <algorithm>
#include <cstring>

#include "window_table.h"

namespace zav::headless {
namespace {

// Answers control messages by running short lambdas through With on the Window record of the
// control, so no state is kept between calls outside that record. Each procedure passes the
// messages it does not know to DefWindowProc, which is how edit text reaches the window title. A
// button click is the one path that goes on to another window: it updates the check state, then
// sends WM_COMMAND to the parent. List box messages change or read items, cursel and caret, and
// notify nobody.
LPARAM HandleParam(HWND h) { return reinterpret_cast<LPARAM>(h); }

// Id in the low word, notification code in the high one: id 5 with code 1 gives 0x10005. The mask
// keeps a negative id out of the code's bits, so -1 becomes 0xFFFF.
WPARAM CommandParam(int id, UINT code) {
  return static_cast<WPARAM>((static_cast<uint32_t>(id) & 0xFFFF) | (code << 16));
}

}  // namespace

LRESULT ButtonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case BM_SETSTYLE:
      return With(hWnd, LRESULT{0}, [wParam](Window &w) {
        w.style = (w.style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        return LRESULT{0};
      });
    case BM_GETCHECK:
      return With(hWnd, LRESULT{0}, [](Window &w) { return LRESULT{w.check}; });
    case BM_SETCHECK:
      return With(hWnd, LRESULT{0}, [wParam](Window &w) {
        w.check = static_cast<int>(wParam) & 3;
        return LRESULT{0};
      });
    case BM_CLICK: {
      HWND parent = nullptr;
      int id = 0;
      With(hWnd, 0, [&](Window &w) {
        // The type is a number, not a set of flags: BS_AUTOCHECKBOX (3) contains the bits of
        // BS_CHECKBOX (2), so the whole field is compared.
        const DWORD type = w.style & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX) w.check = w.check == 0 ? 1 : 0;
        if (type == BS_AUTO3STATE) w.check = (w.check + 1) % 3;
        parent = w.parent;
        id = w.id;
        return 0;
      });
      // Sent after With has returned, from the copied parent and id, so the parent's procedure may
      // change or destroy the button while no Window reference is in use.
      if (parent != nullptr) SendMessage(parent, WM_COMMAND, CommandParam(id, BN_CLICKED), HandleParam(hWnd));
      return 0;
    }
    default:
      return DefWindowProc(hWnd, msg, wParam, lParam);
  }
}

LRESULT EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != EM_SETREADONLY) return DefWindowProc(hWnd, msg, wParam, lParam);
  return With(hWnd, LRESULT{0}, [wParam](Window &w) {
    w.style = wParam != 0 ? (w.style | ES_READONLY) : (w.style & ~ES_READONLY);
    return LRESULT{1};
  });
}

LRESULT ListBoxProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A wParam of -1 becomes a negative index again here, which the range checks below refuse.
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (msg) {
    case LB_ADDSTRING:
      return With(hWnd, LB_ERR, [lParam](Window &w) -> LRESULT {
        const char *text = reinterpret_cast<const char *>(lParam);
        std::string item = text != nullptr ? text : "";
        auto at = w.items.end();
        if ((w.style & LBS_SORT) != 0)
          at = std::find_if(w.items.begin(), w.items.end(), [&](const std::string &s) {
            return lstrcmpi(item.c_str(), s.c_str()) < 0;
          });
        at = w.items.insert(at, std::move(item));
        return at - w.items.begin();
      });
    case LB_RESETCONTENT:
      return With(hWnd, LRESULT{0}, [](Window &w) {
        w.items.clear();
        w.cursel = -1;
        w.caret = 0;
        return LRESULT{0};
      });
    case LB_GETCOUNT:
      return With(hWnd, LRESULT{0},
                  [](Window &w) { return static_cast<LRESULT>(w.items.size()); });
    case LB_GETTEXTLEN:
      return With(hWnd, LB_ERR, [index](Window &w) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(w.items.size())) return LB_ERR;
        return static_cast<LRESULT>(w.items[index].size());
      });
    case LB_GETTEXT:
      return With(hWnd, LB_ERR, [index, lParam](Window &w) -> LRESULT {
        char *buf = reinterpret_cast<char *>(lParam);
        if (buf == nullptr || index < 0 || index >= static_cast<int>(w.items.size()))
          return LB_ERR;
        const std::string &s = w.items[index];
        std::memcpy(buf, s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
      });
    case LB_SETCURSEL:
      return With(hWnd, LB_ERR, [index](Window &w) -> LRESULT {
        // Any index out of range, -1 included, clears the selection although the answer is LB_ERR;
        // the caret stays.
        if (index < 0 || index >= static_cast<int>(w.items.size())) {
          w.cursel = -1;
          return LB_ERR;
        }
        w.cursel = w.caret = index;
        return index;
      });
    case LB_GETCURSEL:
      return With(hWnd, LB_ERR, [](Window &w) -> LRESULT { return w.cursel; });
    case LB_SETCARETINDEX:
      return With(hWnd, LB_ERR, [index](Window &w) -> LRESULT {
        if (index < 0 || index >= static_cast<int>(w.items.size())) return LB_ERR;
        w.caret = index;
        return 0;
      });
    case LB_GETCARETINDEX:
      return With(hWnd, LB_ERR, [](Window &w) -> LRESULT { return w.caret; });
    default:
      return DefWindowProc(hWnd, msg, wParam, lParam);
  }
}

}  // namespace zav::headless
