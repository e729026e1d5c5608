// Modal dialogs from registered templates.
//
// DialogBoxParam makes the dialog window (class "#32770") and its controls,
// sends WM_INITDIALOG, then asks the user hook what the user does; messages
// posted meanwhile are dispatched (a WM_QUIT stays queued for the caller's
// loop). A dialog still open after that is cancelled as a user closing it
// would: WM_COMMAND IDCANCEL, then, if the procedure ignores it, closed with
// IDCANCEL. The dialog window is destroyed before the call returns.
#include "window_table.h"

namespace zav::headless {
namespace {

// Dialog units to pixels (base units 6 x 13 of an 8-point font).
int UnitsX(int units) { return units * 6 / 4; }
int UnitsY(int units) { return units * 13 / 8; }

bool Ended(HWND hDlg) {
  return With(hDlg, true, [](Window &w) { return w.ended; });
}

void DispatchPosted() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace

LRESULT DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DLGPROC proc = With(hWnd, DLGPROC{nullptr}, [](Window &w) { return w.dlgproc; });
  if (proc != nullptr && proc(hWnd, msg, wParam, lParam) != 0) return 0;
  if (msg == WM_CLOSE) {  // a dialog closes through its Cancel command
    SendMessage(hWnd, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
    return 0;
  }
  return DefWindowProc(hWnd, msg, wParam, lParam);
}

}  // namespace zav::headless

using zav::headless::Window;
using zav::headless::With;

INT_PTR DialogBoxParam(HINSTANCE instance, const char *templateName, HWND owner,
                       DLGPROC proc, LPARAM param) {
  using zav::headless::UnitsX;
  using zav::headless::UnitsY;
  const DialogTemplate *tmpl = zav::FindDialogTemplate(templateName);
  if (tmpl == nullptr || proc == nullptr) return -1;
  const HWND hDlg = CreateWindow(
      "#32770", tmpl->caption, (tmpl->style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP,
      UnitsX(tmpl->x), UnitsY(tmpl->y), UnitsX(tmpl->cx), UnitsY(tmpl->cy), owner,
      nullptr, instance, nullptr);
  if (hDlg == nullptr) return -1;
  for (int i = 0; tmpl->items != nullptr && i < tmpl->itemCount; ++i) {
    const DialogItem &it = tmpl->items[i];
    CreateWindow(it.className, it.text, it.style | WS_CHILD, UnitsX(it.x), UnitsY(it.y),
                 UnitsX(it.cx), UnitsY(it.cy), hDlg,
                 reinterpret_cast<HMENU>(static_cast<intptr_t>(it.id)), instance, nullptr);
  }
  With(hDlg, 0, [proc](Window &w) {
    w.dlgproc = proc;
    return 0;
  });
  proc(hDlg, WM_INITDIALOG, 0, param);
  if (!zav::headless::Ended(hDlg)) {
    ShowWindow(hDlg, SW_SHOW);
    UserEvent event{};
    event.kind = UserEvent::kDialog;
    event.window = hDlg;
    event.name = tmpl->name;
    AskUser(&event);
    zav::headless::DispatchPosted();
  }
  if (!zav::headless::Ended(hDlg))
    SendMessage(hDlg, WM_COMMAND, static_cast<WPARAM>(IDCANCEL), 0);
  const INT_PTR result = With(hDlg, INT_PTR{IDCANCEL}, [](Window &w) {
    return w.ended ? w.result : INT_PTR{IDCANCEL};
  });
  DestroyWindow(hDlg);
  return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR result) {
  return With(hDlg, BOOL{0}, [result](Window &w) -> BOOL {
    if (w.dlgproc == nullptr) return 0;
    w.ended = true;
    w.result = result;
    return 1;
  });
}

HWND GetDlgItem(HWND hDlg, int id) {
  std::lock_guard<std::mutex> guard(zav::headless::TableMutex());
  if (zav::headless::Find(hDlg) == nullptr) return nullptr;
  return zav::headless::FindChild(hDlg, id);
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND item = GetDlgItem(hDlg, id);
  return item != nullptr ? SendMessage(item, msg, wParam, lParam) : 0;
}
