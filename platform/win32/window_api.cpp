// The window layer of platform.h on Windows: every call forwarded to the
// system through user32.h, the system's handles passed through unchanged.
// What is the library's own here: the 16-bit instance a window was made
// with, the in-memory dialog template built from a registered
// DialogTemplate, and the refusal of profile texts that could not be read
// back (the rules of the portable profile editor).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ini.h"
#include "platform.h"
#include "user32.h"

namespace os = zav::os;

namespace {

// CreateWindow stores under this name and GetWindowWord reads under it, so both must go on using
// the same constant.
constexpr char kInstanceProp[] = "ZavInstance";

os::Hwnd H(HWND h) { return h; }
HWND P(os::Hwnd h) { return static_cast<HWND>(h); }
// The cast changes the type and nothing else. The system calls the procedure directly, so WNDPROC
// and os::WindowProc must agree in parameter sizes and calling convention.
os::WindowProc OsProc(WNDPROC p) { return reinterpret_cast<os::WindowProc>(p); }

os::Message ToOs(const MSG &m) {
  return os::Message{m.hwnd, m.message, m.wParam, m.lParam, m.time, m.pt.x, m.pt.y};
}
// The reverse of ToOs. Both fill their structure by position, so a change in the member order of
// either one has to be followed here.
MSG FromOs(const os::Message &m) {
  return MSG{P(m.hwnd), m.message, m.wParam, m.lParam, m.time, POINT{m.x, m.y}};
}

// ---- in-memory dialog templates ----

// DLGTEMPLATE and DLGITEMTEMPLATE as the system reads them: 16-bit words,
// texts in UTF-16 (our texts are ASCII), each item on a 4-byte boundary.
class TemplateWriter {
 public:
  void Word(uint16_t w) { words_.push_back(w); }
  // Low word first, the way a little-endian DWORD lies in memory: 0x80C80000 becomes the words
  // 0x0000, 0x80C8.
  void Dword(uint32_t d) {
    Word(static_cast<uint16_t>(d & 0xFFFF));
    Word(static_cast<uint16_t>(d >> 16));
  }
  void Text(const char *s) {
    // A null text is written like an empty one, as the lone terminator. The step through unsigned
    // char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char *p = s != nullptr ? s : ""; *p != 0; ++p)
      Word(static_cast<uint16_t>(static_cast<unsigned char>(*p)));
    Word(0);
  }
  void AlignDword() {
    // Two words make four bytes, so an odd word count means the position is off the boundary: 13
    // words get one zero word, 14 get none. The position counts from the start of the buffer.
    if (words_.size() % 2 != 0) Word(0);
  }
  // Valid until the next write, which may move the vector's storage. Take it after the template is
  // complete, and keep the writer alive while the pointer is in use.
  const void *data() const { return words_.data(); }

 private:
  std::vector<uint16_t> words_;
};

// The predefined control classes by their atoms; others by name.
uint16_t ClassAtom(const char *name) {
  static const struct {
    const char *name;
    uint16_t atom;
  } kAtoms[] = {{"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82},
                {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
  // The comparison ignores case, so "Button" gives 0x80. A null name matches nothing.
  for (const auto &a : kAtoms)
    if (name != nullptr && lstrcmpi(name, a.name) == 0) return a.atom;
  // No atom in the table is 0, so 0 tells BuildTemplate to write the class as text.
  return 0;
}

// The format has no field offsets: the system finds each part by reading past the one before it.
// The order of the writes is therefore the format itself, and one word too many or too few shifts
// everything after it.
void BuildTemplate(const DialogTemplate &t, TemplateWriter *w) {
  // Decided once and used twice: DS_SETFONT makes the system expect a point size and a face name
  // after the caption, so the flag and those words must appear together or not at all.
  const bool font = t.font != nullptr && t.pointSize > 0;
  // The dialog is a top-level window, so WS_CHILD gives way to WS_POPUP. WS_VISIBLE can go because
  // a modal dialog is shown by the system whether or not its template asks for it.
  DWORD style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  if (font) style |= DS_SETFONT;
  w->Dword(style);
  w->Dword(0);  // extended style
  // A null item array counts as no items whatever itemCount says, so the count in the header
  // matches the items written below.
  const int count = t.items != nullptr ? t.itemCount : 0;
  w->Word(static_cast<uint16_t>(count));
  // The casts keep the bit pattern, so a negative coordinate survives: -1 is written as 0xFFFF.
  for (int16_t v : {t.x, t.y, t.cx, t.cy}) w->Word(static_cast<uint16_t>(v));
  w->Word(0);  // no menu
  w->Word(0);  // the dialog class
  w->Text(t.caption);
  if (font) {
    w->Word(static_cast<uint16_t>(t.pointSize));
    w->Text(t.font);
  }
  for (int i = 0; i < count; ++i) {
    const DialogItem &it = t.items[i];
    // The padding goes before each item because the texts ahead of it vary in length. With no font
    // and an empty caption the header takes 12 words and needs none; the caption "A" makes it 13
    // and adds one.
    w->AlignDword();
    w->Dword(it.style | WS_CHILD | WS_VISIBLE);
    w->Dword(0);
    for (int16_t v : {it.x, it.y, it.cx, it.cy}) w->Word(static_cast<uint16_t>(v));
    w->Word(static_cast<uint16_t>(it.id));
    if (const uint16_t atom = ClassAtom(it.className)) {
      // 0xFFFF announces that the next word is a class atom. Without it the system would read the
      // atom as the first character of a class name.
      w->Word(0xFFFF);
      w->Word(atom);
    } else {
      w->Text(it.className);
    }
    w->Text(it.text);
    w->Word(0);  // no creation data
  }
}

}  // namespace

// ---- windows ----

ATOM RegisterClass(const WNDCLASS *wc) {
  // An incomplete class is refused with 0 before the system is asked.
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
  // The icon and the brush go down only as present or absent; their handle values are not passed
  // on.
  return os::RegisterWindowClass(wc->style, OsProc(wc->lpfnWndProc), wc->cbClsExtra,
                                 wc->cbWndExtra, wc->hIcon != 0, wc->hbrBackground != 0,
                                 wc->lpszMenuName, wc->lpszClassName);
}

BOOL UnregisterClass(const char *className, HINSTANCE /*instance*/) {
  return os::UnregisterWindowClass(className) ? 1 : 0;
}

HWND CreateWindow(const char *className, const char *title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                  void *param) {
  const HWND h = P(os::MakeWindow(className, title, style, x, y, width, height, H(parent),
                                  reinterpret_cast<uintptr_t>(menu), param));
  // Stored only after creation has returned, so messages the window procedure gets during creation
  // run before the value is there. A failed creation stores nothing.
  if (h != nullptr) os::SetWinValue(h, kInstanceProp, instance);
  return h;
}

BOOL DestroyWindow(HWND hWnd) { return os::DestroyWin(hWnd) ? 1 : 0; }
BOOL IsWindow(HWND hWnd) { return os::IsWin(hWnd) ? 1 : 0; }

LONG_PTR GetWindowLong(HWND hWnd, int index) {
  return os::IsWin(hWnd) ? os::GetWinLong(hWnd, index) : 0;
}

LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value) {
  // A null window procedure is refused and the window keeps the one it has. The 0 returned for a
  // refusal can also be a genuine previous value.
  if (!os::IsWin(hWnd) || (index == GWL_WNDPROC && value == 0)) return 0;
  return os::SetWinLong(hWnd, index, value);
}

WORD GetWindowWord(HWND hWnd, int index) {
  // The instance is the one word served here; another index gives 0, as does a handle that is no
  // window.
  if (!os::IsWin(hWnd) || index != GWW_HINSTANCE) return 0;
  return static_cast<WORD>(os::WinValue(hWnd, kInstanceProp));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? os::CallProc(OsProc(proc), hWnd, msg, wParam, lParam) : 0;
}

LRESULT ZAV_CALLBACK DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return os::DefProc(hWnd, msg, wParam, lParam);
}

HWND FindWindow(const char *className, const char *title) {
  return P(os::FindWin(className, title));
}
HWND GetParent(HWND hWnd) { return P(os::ParentOf(hWnd)); }
BOOL ShowWindow(HWND hWnd, int cmd) { return os::ShowWin(hWnd, cmd) ? 1 : 0; }
BOOL IsWindowVisible(HWND hWnd) { return os::IsVisible(hWnd) ? 1 : 0; }
BOOL IsIconic(HWND hWnd) { return os::IsIconicWin(hWnd) ? 1 : 0; }
BOOL IsZoomed(HWND hWnd) { return os::IsZoomedWin(hWnd) ? 1 : 0; }

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return os::SetWinPos(hWnd, insertAfter, x, y, cx, cy, flags) ? 1 : 0;
}

BOOL BringWindowToTop(HWND hWnd) { return os::BringToTop(hWnd) ? 1 : 0; }

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
  return os::MoveWin(hWnd, x, y, width, height, repaint != 0) ? 1 : 0;
}

BOOL GetWindowRect(HWND hWnd, RECT *rect) {
  os::Rect r{};
  // On failure the caller's rectangle is left as it was.
  if (rect == nullptr || !os::WinRect(hWnd, &r)) return 0;
  *rect = RECT{r.left, r.top, r.right, r.bottom};
  return 1;
}

int GetSystemMetrics(int index) { return os::SystemMetric(index); }
int GetWindowText(HWND hWnd, char *buf, int size) { return os::WinText(hWnd, buf, size); }
BOOL SetWindowText(HWND hWnd, const char *text) { return os::SetWinText(hWnd, text) ? 1 : 0; }
int GetDlgCtrlID(HWND hWnd) { return os::CtrlId(hWnd); }
int GetClassName(HWND hWnd, char *buf, int size) { return os::ClassNameOf(hWnd, buf, size); }

// ---- messages ----

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return os::IsWin(hWnd) ? os::Send(hWnd, msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return os::Post(hWnd, msg, wParam, lParam) ? 1 : 0;
}

BOOL GetMessage(MSG *msg, HWND hWnd, UINT min, UINT max) {
  if (msg == nullptr) return 0;
  os::Message m{};
  const int got = os::GetMsg(&m, hWnd, min, max);
  // The caller's *msg is not written on this path.
  if (got == -1) return 0;  // an error ends a loop as WM_QUIT would
  *msg = FromOs(m);
  // For WM_QUIT the message has already been copied out, so a caller leaving its loop on 0 can
  // still read the exit code from wParam.
  return got != 0 ? 1 : 0;
}

BOOL PeekMessage(MSG *msg, HWND hWnd, UINT min, UINT max, UINT remove) {
  if (msg == nullptr) return 0;
  os::Message m{};
  if (!os::PeekMsg(&m, hWnd, min, max, remove)) return 0;
  *msg = FromOs(m);
  return 1;
}

BOOL TranslateMessage(const MSG *msg) {
  if (msg == nullptr) return 0;
  const os::Message m = ToOs(*msg);
  return os::TranslateMsg(&m) ? 1 : 0;
}

LRESULT DispatchMessage(const MSG *msg) {
  if (msg == nullptr) return 0;
  const os::Message m = ToOs(*msg);
  return os::DispatchMsg(&m);
}

void PostQuitMessage(int code) { os::PostQuit(code); }
HTASK GetCurrentTask() { return os::CurrentThread(); }

// ---- scroll bars ----

BOOL ShowScrollBar(HWND hWnd, int bar, BOOL show) {
  return os::ShowBar(hWnd, bar, show != 0) ? 1 : 0;
}
BOOL EnableScrollBar(HWND hWnd, UINT bar, UINT arrows) {
  return os::EnableBar(hWnd, bar, arrows) ? 1 : 0;
}
BOOL SetScrollRange(HWND hWnd, int bar, int min, int max, BOOL redraw) {
  return os::SetBarRange(hWnd, bar, min, max, redraw != 0) ? 1 : 0;
}
BOOL GetScrollRange(HWND hWnd, int bar, int *min, int *max) {
  if (min == nullptr || max == nullptr) return 0;
  return os::GetBarRange(hWnd, bar, min, max) ? 1 : 0;
}
int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw) {
  return os::SetBarPos(hWnd, bar, pos, redraw != 0);
}
int GetScrollPos(HWND hWnd, int bar) { return os::GetBarPos(hWnd, bar); }

// ---- dialogs ----

// A dialog resource of the library comes first; a registered template
// stands in for a dialog the module does not hold.
INT_PTR DialogBoxParam(HINSTANCE /*instance*/, const char *templateName, HWND owner,
                       DLGPROC proc, LPARAM param) {
  if (proc == nullptr) return -1;
  // Also the answer for failure.
  intptr_t result = -1;
  // The returned bool decides, not the value of result: a resource dialog that ends with 0 or -1
  // has still run, and must not be followed by the template dialog.
  if (os::DialogFromResource(templateName, owner, reinterpret_cast<os::DialogProc>(proc), param,
                             &result))
    return result;
  const DialogTemplate *tmpl = zav::FindDialogTemplate(templateName);
  if (tmpl == nullptr || proc == nullptr) return -1;
  // The writer owns the template's memory and lives until this function returns, which is after
  // the modal dialog has ended.
  TemplateWriter w;
  BuildTemplate(*tmpl, &w);
  return os::DialogFromTemplate(w.data(), owner, reinterpret_cast<os::DialogProc>(proc), param);
}

BOOL EndDialog(HWND hDlg, INT_PTR result) { return os::EndDlg(hDlg, result) ? 1 : 0; }
HWND GetDlgItem(HWND hDlg, int id) { return P(os::DlgItem(hDlg, id)); }
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return os::SendDlgItem(hDlg, id, msg, wParam, lParam);
}

// ---- menus ----

HMENU CreatePopupMenu() { return static_cast<HMENU>(os::NewPopupMenu()); }
BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t id, const char *text) {
  return os::AppendItem(menu, flags, id, text) ? 1 : 0;
}
BOOL DestroyMenu(HMENU menu) { return os::DestroyMenuHandle(menu) ? 1 : 0; }
int GetMenuItemCount(HMENU menu) { return os::MenuItemCount(menu); }
UINT GetMenuItemID(HMENU menu, int pos) { return os::MenuItemId(menu, pos); }
int GetMenuString(HMENU menu, UINT item, char *buf, int size, UINT flags) {
  return os::MenuString(menu, item, buf, size, flags);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner,
                    const RECT *exclude) {
  if (menu == nullptr || !os::IsWin(owner)) return 0;
  os::Rect r{};
  if (exclude != nullptr) r = os::Rect{exclude->left, exclude->top, exclude->right, exclude->bottom};
  // The system's rectangle pointer is optional, so a missing exclude must stay null; passing &r
  // would hand over an empty rectangle instead.
  return os::TrackMenu(menu, flags, x, y, owner, exclude != nullptr ? &r : nullptr) ? 1 : 0;
}

// ---- colour dialog, help, resources ----

BOOL ChooseColor(CHOOSECOLOR *cc) {
  // The size check turns away a structure whose layout differs from the one compiled here, before
  // any other field is read.
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLOR)) return 0;
  // Without CC_RGBINIT the caller's rgbResult is not taken as a starting colour, and the dialog is
  // given 0 (black).
  uint32_t rgb = (cc->Flags & CC_RGBINIT) != 0 ? cc->rgbResult : 0;
  if (!os::PickColor(cc->hwndOwner, &rgb, cc->lpCustColors, cc->Flags)) return 0;
  cc->rgbResult = rgb;
  return 1;
}

BOOL PrinterDriverSetup(HWND owner, const char *printer, int16_t *orientation) {
  if (printer == nullptr || orientation == nullptr) return 0;
  return os::DriverSetup(owner, printer, orientation) ? 1 : 0;
}

BOOL WinHelp(HWND hWnd, const char *helpFile, UINT command, uintptr_t data) {
  return os::Help(hWnd, helpFile, command, data) ? 1 : 0;
}

UINT GetFreeSystemResources(UINT /*kind*/) {
  uint64_t total = 0, available = 0;
  // A total of 0 would divide by zero below.
  if (!os::MemoryFigures(&total, &available) || total == 0) return 0;
  // A whole percentage, rounded down: 3 GiB available of 8 GiB gives 37. The min keeps it at 100
  // or less, and multiplying first in 64 bits keeps the fraction from being lost.
  return static_cast<UINT>(std::min(available, total) * 100 / total);
}

DWORD GetFreeSpace(UINT /*flags*/) {
  uint64_t total = 0, available = 0;
  if (!os::MemoryFigures(&total, &available)) return 0;
  // Caps the figure instead of letting it wrap: 5 GiB is 0x140000000, which a plain cast would
  // turn into 0x40000000, or 1 GiB.
  return available > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(available);
}

// ---- profiles ----

namespace {

// Texts the portable editor refuses (a line break, a key that could not be
// read back) are refused here too, before the system writes them.
bool Writable(const char *section, const char *key, const char *value) {
  // A trial edit of an empty profile. The edited text is thrown away; only whether there is one
  // counts.
  return zav::ini::Edit("", section, key, value, "\n").has_value();
}

// A null name and "WIN.INI" are WIN.INI itself.
const char *PrivateName(const char *file) {
  // The comparison ignores case and takes the whole string, so a path that merely ends in WIN.INI
  // is passed on as a private file.
  return file == nullptr || lstrcmpi(file, "WIN.INI") == 0 ? nullptr : file;
}

}  // namespace

DWORD GetProfileString(const char *section, const char *key, const char *def, char *buf,
                       DWORD length) {
  return os::ProfileString(section, key, def, buf, length, nullptr);
}

BOOL WriteProfileString(const char *section, const char *key, const char *value) {
  // Writable comes first, so a refused text never reaches the system and the profile stays
  // unchanged.
  return Writable(section, key, value) && os::WriteProfile(section, key, value, nullptr) ? 1 : 0;
}

DWORD GetPrivateProfileString(const char *section, const char *key, const char *def, char *buf,
                              DWORD length, const char *file) {
  return os::ProfileString(section, key, def, buf, length, PrivateName(file));
}

BOOL WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file) {
  return Writable(section, key, value) && os::WriteProfile(section, key, value, PrivateName(file))
             ? 1
             : 0;
}

// ---- state the host reads back ----

namespace zav {

bool GetScrollBarState(HWND hWnd, int bar, ScrollBarState *state) {
  // One bar at a time: SB_BOTH, which follows SB_CTL in the Windows numbering, is refused.
  if (state == nullptr || bar < SB_HORZ || bar > SB_CTL) return false;
  bool visible = false;
  unsigned arrows = 0;
  // Range and position go straight into *state, while visible and arrows arrive through locals and
  // are copied on success. The structure is complete only when the result is true.
  if (!os::BarState(hWnd, bar, &state->min, &state->max, &state->pos, &visible, &arrows))
    return false;
  state->visible = visible;
  state->arrows = arrows;
  return true;
}

bool IsTopmost(HWND hWnd) { return os::IsTopmostWin(hWnd); }
int ZOrderOf(HWND hWnd) { return os::ZOrder(hWnd); }

// The screen is the system's: its size is what GetSystemMetrics reports.
void SetScreenSize(int /*width*/, int /*height*/) {}

}  // namespace zav
