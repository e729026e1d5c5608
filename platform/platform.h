// The services the library needs from an operating system, declared in the
// shape of the Win32 API so that the logic above builds unchanged on either
// backend. common/ implements what every system shares, posix/ the rest
// headless, win32/ with the real Win32 API; only this folder includes OS
// headers.
//
// Memory: GlobalAlloc hands out 16-bit handle numbers from a table of ours;
// blocks are zero-filled (new and grown bytes alike), may move on reallocation
// and are reached through GlobalLock. Text comparison and upper-casing fold
// ASCII letters only, whatever the machine's locale.
#ifndef ZAV_PLATFORM_H
#define ZAV_PLATFORM_H

#include <cstdarg>
#include <cstdint>

using HGLOBAL = uint16_t;
using HANDLE = uint16_t;
// Window and menu handles are opaque pointers, the same types as the STRICT
// handles of <windows.h>, so that a Win32 backend passes native handles.
struct HWND__;
using HWND = HWND__ *;
struct HMENU__;
using HMENU = HMENU__ *;
using HINSTANCE = uint16_t;
using HCURSOR = uint16_t;
using HICON = uint16_t;
using HBRUSH = uint16_t;
using HGDIOBJ = uint16_t;
using UINT = unsigned int;
using BOOL = int16_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using ATOM = uint16_t;
using HMODULE = uint16_t;
using FARPROC = void (*)();
// Message parameters and results are pointer-sized, as in Win32.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using INT_PTR = intptr_t;
using COLORREF = uint32_t;
// A task is a host thread: each thread that calls the library has its own
// message queue, and GetCurrentTask tells the threads apart (never 0).
using HTASK = uint32_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
constexpr int16_t IDOK = 1;
constexpr int16_t IDCANCEL = 2;

constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;

// ---- global memory ---------------------------------------------------------

// Returns 0 when the block cannot be had (or the test switch says so).
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Returns the handle (unchanged) or 0 on failure, the old block then intact.
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags);
void *GlobalLock(HGLOBAL h);  // nullptr for a handle not in use
BOOL GlobalUnlock(HGLOBAL h);  // nonzero while still locked
HGLOBAL GlobalFree(HGLOBAL h);  // 0 on success, h when h is not in use
DWORD GlobalSize(HGLOBAL h);    // 0 for a handle not in use

// ---- text --------------------------------------------------------------------

int lstrcmp(const char *a, const char *b);   // byte order, unsigned bytes
int lstrcmpi(const char *a, const char *b);  // same, ASCII letters folded
int32_t lstrlen(const char *s);              // 0 for nullptr
char *lstrcpy(char *dst, const char *src);
char *lstrcat(char *dst, const char *src);
char *AnsiUpper(char *s);  // upper-cases ASCII letters in place
// printf-style into `buf` (no size: the caller's buffer must be large
// enough, as for the original); supports %d %i %u %x %X %c %s with the `l`
// width prefix, flags - 0 and a width. Returns the characters written.
int wsprintf(char *buf, const char *fmt, ...);
int wvsprintf(char *buf, const char *fmt, va_list args);

// ---- user interface ----------------------------------------------------------

// Goes through the host's message hook when one is set (ZavSetMessageHook).
int16_t MessageBox(HWND owner, const char *text, const char *caption,
                   uint32_t style);
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous cursor

// ---- modules -------------------------------------------------------------------

// Loads a module by its Windows name NAME.EXT (or NAME). posix: found as
// libNAME.so with NAME in lower case, in the folders of ZAVLIB_MODULE_PATH
// when that is set (absolute folders only), else in the folder that holds
// this library. win32: the file NAME.EXT (NAME.DLL), in the folder of this
// library, then the absolute folders of ZAVLIB_MODULE_PATH (';'), then the
// system folder. Never from the current directory; a name holding '/' or
// '\\' (or ':' on Windows) is refused.
// Returns a handle of 32 or more, or a Windows failure value below 32:
// 2 (not found or refused), 11 (found but not loadable), 0 (no handle left).
// Loading a module that is loaded already returns the same handle and counts
// one more use.
HINSTANCE LoadLibrary(const char *name);
// The entry point of that exact name, or nullptr.
FARPROC GetProcAddress(HINSTANCE module, const char *name);
// Takes back one use; the module is unloaded with its last use. FALSE for a
// handle that is not loaded.
BOOL FreeLibrary(HINSTANCE module);

// ---- profiles ------------------------------------------------------------------

// WIN.INI is the file named by ZAVLIB_WININI (default
// ~/.config/zavlib/win.ini); a private profile named without a folder lives
// beside it, a name with a folder is used as it stands, and a null name or
// "WIN.INI" means WIN.INI. Section and key names match with ASCII letters
// folded. A read never writes at or beyond buf + length (nothing at all for
// a null buf or length 0): a null section lists the sections, a null key
// the keys of the section, as names ended by zeros with a second zero at the
// end; otherwise the value, or `def` when the key is missing. The result is
// the bytes copied without the final zero: length - 1 for a value cut to
// fit, length - 2 for a list cut to fit. A write keeps the rest of the file;
// a null value deletes the key, a null key the section. It replaces the file
// in one step under a lock shared with other processes, and returns FALSE
// when the file cannot be written or the texts cannot be (a line break in a
// text, a key that is empty, holds '=' or starts with '[' or ';').
DWORD GetProfileString(const char *section, const char *key, const char *def, char *buf,
                       DWORD length);
BOOL WriteProfileString(const char *section, const char *key, const char *value);
DWORD GetPrivateProfileString(const char *section, const char *key, const char *def, char *buf,
                              DWORD length, const char *file);
BOOL WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file);

// ---- windows -------------------------------------------------------------------
//
// Headless on posix: every window lives in a handle table with its class,
// title, parent or owner, rectangle, show state, topmost flag, z-order,
// window procedure, scroll bars and control state; nothing is drawn. A
// destroyed window receives WM_DESTROY (its children first get theirs after
// it) and its handle is never valid again. Windows belong to the thread that
// made them: posted messages go to that thread's queue.
// On Windows every call maps to the system's own (platform/win32), handles
// and procedures being the system's; the headless layer never stands in.

// Window and dialog procedures carry the system's calling convention, so
// that on Windows they are the system's own procedures (32-bit: __stdcall).
#if defined(_WIN32) && !defined(_WIN64)
#define ZAV_CALLBACK __stdcall
#else
#define ZAV_CALLBACK
#endif
using WNDPROC = LRESULT(ZAV_CALLBACK *)(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A dialog procedure returns nonzero for a message it handled.
using DLGPROC = INT_PTR(ZAV_CALLBACK *)(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

struct RECT {
  int32_t left, top, right, bottom;
};
struct POINT {
  int32_t x, y;
};
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char *lpszMenuName;
  const char *lpszClassName;
};

// Messages (the Win32 numbers; the control messages differ from 16-bit
// Windows, whose numbers were WM_USER-based).
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_USER = 0x0400;

constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;  // lParam: a buffer of LB_GETTEXTLEN + 1 bytes
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr LRESULT LB_ERR = -1;

// Notification codes (high word of WM_COMMAND's wParam).
constexpr UINT BN_CLICKED = 0;
constexpr UINT LBN_SELCHANGE = 1;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                      WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// GetWindowLong / SetWindowLong indexes (pointer-sized values: a Win32
// backend maps them to the ...LongPtr forms), GetWindowWord's.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_ID = -12;
constexpr int GWW_HINSTANCE = -6;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline HWND const HWND_TOP = reinterpret_cast<HWND>(0);
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// Registers a class; 0 when the name is taken (for that instance) or the
// record is unusable. Class names compare without case.
ATOM RegisterClass(const WNDCLASS *wc);
BOOL UnregisterClass(const char *className, HINSTANCE instance);
// The built-in classes "BUTTON", "EDIT", "LISTBOX", "SCROLLBAR" and
// "STATIC" are always registered. `parent` is the parent of a WS_CHILD
// window and the owner of any other; `menu` is a child's control id. Sends
// WM_CREATE (lParam = `param`); a result of -1 destroys the window and gives
// nullptr. CW_USEDEFAULT places a window at 0,0 with three quarters of the
// screen's size.
HWND CreateWindow(const char *className, const char *title, DWORD style, int x,
                  int y, int width, int height, HWND parent, HMENU menu,
                  HINSTANCE instance, void *param);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
LONG_PTR GetWindowLong(HWND hWnd, int index);  // 0 for no window
// Returns the previous value; setting GWL_WNDPROC to nullptr is refused (0).
LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hWnd, int index);
// Calls `proc` with the message; 0 when `proc` is null.
LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam,
                       LPARAM lParam);
// Default handling: WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH on the title,
// WM_CLOSE destroys the window; everything else answers 0. A window
// procedure itself, so that a class may name it.
LRESULT ZAV_CALLBACK DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// First top-level window, from the top of the z-order, whose class and
// title match (class without case, title exactly); null arguments match any.
HWND FindWindow(const char *className, const char *title);
HWND GetParent(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int cmd);  // whether the window was visible before
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy,
                  UINT flags);
BOOL BringWindowToTop(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hWnd, RECT *rect);
int GetSystemMetrics(int index);  // screen 1024 x 768 unless the host sets it
int GetWindowText(HWND hWnd, char *buf, int size);  // always zero-terminated
BOOL SetWindowText(HWND hWnd, const char *text);
int GetDlgCtrlID(HWND hWnd);
// The class name as registered, always zero-terminated; 0 for no window.
int GetClassName(HWND hWnd, char *buf, int size);

// ---- messages ------------------------------------------------------------------

// Calls the window's procedure on the calling thread; 0 for no window.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues to the thread that owns hWnd (a null hWnd: the calling thread).
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Waits for the calling thread's next message (of `hWnd` and its children
// when not null, within min..max when either is not 0). Returns 0 for WM_QUIT
// (taken from the queue), nonzero otherwise.
BOOL GetMessage(MSG *msg, HWND hWnd, UINT min, UINT max);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// Like GetMessage without waiting: FALSE when nothing matches.
BOOL PeekMessage(MSG *msg, HWND hWnd, UINT min, UINT max, UINT remove);
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);  // 0 for a message of no window
// WM_QUIT with wParam `code` for the calling thread, seen after every
// message already queued.
void PostQuitMessage(int code);
HTASK GetCurrentTask();

// ---- scroll bars ---------------------------------------------------------------
//
// Every window has a horizontal and a vertical bar (shown with WS_HSCROLL /
// WS_VSCROLL, range 0..100); a "SCROLLBAR" control has its own (SB_CTL,
// range 0..0, shown). An empty range (min = max) hides a window's bar, a
// range that is not empty shows it again; positions stay inside the range.

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr UINT ESB_ENABLE_BOTH = 0;
constexpr UINT ESB_DISABLE_LEFT = 1;
constexpr UINT ESB_DISABLE_RIGHT = 2;
constexpr UINT ESB_DISABLE_BOTH = 3;

// SB_CTL needs a "SCROLLBAR" control; a window that is none fails (FALSE).
BOOL ShowScrollBar(HWND hWnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hWnd, UINT bar, UINT arrows);
BOOL SetScrollRange(HWND hWnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hWnd, int bar, int *min, int *max);
int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw);  // previous pos
int GetScrollPos(HWND hWnd, int bar);

// ---- dialogs -------------------------------------------------------------------
//
// A dialog template is a record of the library's own (a Win32 backend builds
// the in-memory template from it). Templates are found by name, without
// regard to case, among those registered by AddDialogTemplate; positions and
// sizes are dialog units (headless: a unit is 6/4 pixel across and 13/8
// pixel down, the base units of an 8-point sans-serif font).

struct DialogItem {
  int id;                 // -1 for a static text that nobody asks for
  const char *className;  // "BUTTON", "EDIT", "LISTBOX", "SCROLLBAR", "STATIC"
  const char *text;       // nullptr for none
  DWORD style;            // WS_CHILD is implied
  int16_t x, y, cx, cy;
};
struct DialogTemplate {
  const char *name;
  DWORD style;
  int16_t x, y, cx, cy;
  const char *caption;
  int16_t pointSize;  // of `font`; 0 for the system font
  const char *font;
  const DialogItem *items;
  int itemCount;
};

// Makes `tmpl` findable by its name; the record must outlive every dialog
// made from it. A second template of the same name replaces the first.
void AddDialogTemplate(const DialogTemplate *tmpl);
// Runs a modal dialog: creates it (class "#32770", owned by `owner`) and its
// controls, sends WM_INITDIALOG with `param` to `proc`, then lets the user
// act: headless, that is the host's user hook (UserEvent kDialog), which may
// read the controls, move a list's selection and caret and press buttons.
// A dialog the user leaves open is sent IDCANCEL and, if it stays open still,
// closed with IDCANCEL. On Windows a dialog resource of that name in the
// library's module comes first, the registered template otherwise, and the
// user is a real one. Returns the EndDialog result, or -1 when the template
// is unknown or the dialog cannot be made.
INT_PTR DialogBoxParam(HINSTANCE instance, const char *templateName, HWND owner,
                       DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND hDlg, INT_PTR result);
HWND GetDlgItem(HWND hDlg, int id);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam,
                           LPARAM lParam);

// ---- menus ---------------------------------------------------------------------

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;

HMENU CreatePopupMenu();
BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t id, const char *text);
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);  // -1 for no menu
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
// The command id of the item at `pos`; (UINT)-1 for a separator or none.
UINT GetMenuItemID(HMENU menu, int pos);
// The item's text (by position or command), zero-terminated in `size`
// bytes; returns its length, 0 for no item.
int GetMenuString(HMENU menu, UINT item, char *buf, int size, UINT flags);
// Shows the menu at x, y (screen) for `owner`; headless, the user hook
// (UserEvent kMenu) answers the chosen command id or 0. A chosen item is
// posted to `owner` as WM_COMMAND with its id. Returns FALSE for no menu or
// no owner window.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved,
                    HWND owner, const RECT *exclude);

// ---- colour dialog, help, resources ---------------------------------------------

constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;

struct CHOOSECOLOR {
  DWORD lStructSize;  // sizeof(CHOOSECOLOR)
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF *lpCustColors;  // 16 colours
  DWORD Flags;
  LPARAM lCustData;
  uintptr_t (*lpfnHook)(HWND, UINT, WPARAM, LPARAM);
  const char *lpTemplateName;
};

// Headless: the user hook (UserEvent kColor) confirms a colour or cancels.
// TRUE with rgbResult set when confirmed; FALSE when cancelled, without a
// hook, or for a record whose lStructSize is wrong.
BOOL ChooseColor(CHOOSECOLOR *cc);

// The printer's own driver setup, for a printer without a driver module of
// its own: the system's document properties of `printer`, prompting the
// user. TRUE with *orientation (DMORIENT_ value) when the user confirmed;
// FALSE when cancelled or when there is no such printer. Headless: always
// FALSE (printers there have only their driver modules).
BOOL PrinterDriverSetup(HWND owner, const char *printer, int16_t *orientation);

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_PARTIALKEY = 0x0105;
// Headless: the user hook (UserEvent kHelp) answers success; FALSE without.
BOOL WinHelp(HWND hWnd, const char *helpFile, UINT command, uintptr_t data);

constexpr UINT GFSR_SYSTEMRESOURCES = 0;
constexpr UINT GFSR_GDIRESOURCES = 1;
constexpr UINT GFSR_USERRESOURCES = 2;
// Percentage of memory available, from the kernel's figures (every kind).
UINT GetFreeSystemResources(UINT kind);
// Bytes of memory available, capped at 0xFFFFFFFF.
DWORD GetFreeSpace(UINT flags);

constexpr int IDI_APPLICATION = 32512;
constexpr int WHITE_BRUSH = 0;
HICON LoadIcon(HINSTANCE instance, int id);
HGDIOBJ GetStockObject(int id);
BOOL DeleteObject(HGDIOBJ object);
// The procedure itself: there are no instance thunks to make.
WNDPROC MakeProcInstance(WNDPROC proc, HINSTANCE instance);

// ---- the user ------------------------------------------------------------------
//
// Nothing waits for a person on the headless backend: whatever a user would
// do in modal interface is asked of the host's user hook. The record says
// what is up; the hook's result is the user's answer.

struct UserEvent {
  enum Kind : int32_t {
    kDialog = 1,       // a dialog is up: window, name (template); result unused
    kMenu = 2,         // a popup menu: window (owner), menu, x, y; result:
                       //   the chosen command id, 0 for none
    kColor = 3,        // the colour dialog: window, color (in: the initial
                       //   colour; out: the chosen one); result: nonzero = OK
    kHelp = 4,         // help: window, name (file), command, data; result:
                       //   nonzero = success
    kDriverSetup = 5,  // a printer driver's setup: window (parent), name
                       //   (device), detail (port), orientation (in: the
                       //   current one); result: the orientation chosen
                       //   (1 portrait, 2 landscape), 0 = cancelled
  };
  Kind kind;
  HWND window;
  const char *name;
  const char *detail;
  HMENU menu;
  int32_t x, y;
  UINT command;
  uintptr_t data;
  COLORREF color;
  int32_t orientation;
};
using UserHook = int32_t (*)(void *ctx, UserEvent *event);

// What the user does: the hook's answer, or 0 (cancel, no choice, failure)
// when no hook is set. The hook runs on the calling thread with no lock of
// the library held.
int32_t AskUser(UserEvent *event);

namespace zav {

// Where MessageBox sends its boxes instead of showing them (nullptr: the
// default); the host's message hook is installed here.
using MessageHandler = int16_t (*)(void *ctx, const char *text, const char *caption,
                                   uint32_t style);
void SetMessageHandler(MessageHandler handler, void *ctx);

// One lock for the process, held for their whole run by the exports whose
// state is the process's (the table operations take none).
class ExportLock {
 public:
  ExportLock();
  ~ExportLock();
  ExportLock(const ExportLock &) = delete;
  ExportLock &operator=(const ExportLock &) = delete;
};

// The template registered under `name` (without case), or nullptr.
const DialogTemplate *FindDialogTemplate(const char *name);

// The user hook that AskUser calls (set by the export layer for the host).
void SetUserHook(UserHook hook, void *ctx);

// State a window system keeps and the host may read back (the host API).
struct ScrollBarState {
  int min, max, pos;
  bool visible;
  UINT arrows;  // ESB_ENABLE_BOTH .. ESB_DISABLE_BOTH
};
// FALSE for no window, a bad bar, or SB_CTL on what is no scroll-bar control.
bool GetScrollBarState(HWND hWnd, int bar, ScrollBarState *state);
bool IsTopmost(HWND hWnd);
// Place among its siblings (top-level windows: among all of them), 0 being
// the top; -1 for no window.
int ZOrderOf(HWND hWnd);

// The screen size that GetSystemMetrics reports; 0 or less restores the
// default 1024 x 768.
void SetScreenSize(int width, int height);

}  // namespace zav

#endif  // ZAV_PLATFORM_H
