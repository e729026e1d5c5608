// The printer selection dialog.
//
// WIN.INI's section "devices" holds one key per printer (the printer's
// name) whose value is the driver, a comma and the port or ports; "windows"
// / "device" holds the default printer as printer,driver,port. The list
// shows "NAME on PORT" with the port's last character (the colon of
// "LPT1:") removed, in the order of the keys; item k is key k. Setup and OK
// act on the item at the list's caret. Setup loads DRIVER.DRV and calls its
// ExtDeviceMode with DM_UPDATE | DM_COPY | DM_PROMPT; a confirmed setup
// leaves its orientation in the calling task's record of the Task table,
// which ZavPrintSetupDlg_C reads and frees once the dialog is closed.
//
// Threads play the tasks: the Task table is shared by all of them and has
// its own lock, held only while a record is claimed, read or changed, never
// while the dialog or the driver runs (both may call back into the library
// through the host's hooks). Texts are cut to the sizes of the buffers the
// steps name (260, 300 and 400 bytes) and never overflow them.
#include "printdlg.h"

#include <cstring>
#include <initializer_list>
#include <mutex>

#include "block.h"
#include "datablock.h"
#include "zavlib.h"

namespace zav {

namespace {

static_assert(sizeof(ZavDevMode) == 68, "the driver's DEVMODE is 68 bytes");

constexpr int kOk = 1, kCancel = 2, kSetup = 3, kList = 4;
constexpr int kTasks = 10;
constexpr uint32_t kNamesBytes = 3000;
constexpr uint16_t kDmUpdateCopyPrompt = 7;  // DM_UPDATE | DM_COPY | DM_PROMPT

struct TASKI {
  HTASK TaskNb;  // 0: a free record
  HWND hDlg;
  int16_t Mode;  // orientation of the last confirmed setup
  int16_t Res;   // 1 once a setup was confirmed
};

struct TaskTable {
  std::mutex mutex;
  TASKI Task[kTasks] = {};
};

TaskTable &Tasks() {
  static TaskTable t;
  return t;
}

// The owner the dialog centres over: the one passed to the task's own call
// (each task, a thread here, has its own, so that one task's call cannot
// move another task's dialog).
thread_local HWND hMainWnd = nullptr;

const DialogItem kItems[] = {
    {kOk, "BUTTON", "&OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 143, 21, 38, 14},
    {kCancel, "BUTTON", "&Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 143, 38, 38, 14},
    {kSetup, "BUTTON", "&Setup...", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 143, 79, 38, 14},
    {-1, "STATIC", "&Printer:", SS_LEFT | WS_VISIBLE | WS_GROUP, 11, 6, 58, 9},
    {kList, "LISTBOX", nullptr,
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 11, 21,
     116, 77},
};

const DialogTemplate kTemplate = {
    "ZavPrintDlg",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    185,
    117,
    "Print",
    8,
    "MS Sans Serif",
    kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]),
};

// Copies at most size - 1 bytes of [s, s + n) and a zero.
void CopyCut(char *dst, size_t size, const char *s, size_t n) {
  if (n > size - 1) n = size - 1;
  std::memcpy(dst, s, n);
  dst[n] = 0;
}

// The texts one after the other, cut to size - 1 bytes and a zero (what
// "%s on %s" and "%s,%s,%s" give in buffers of that size).
void Join(char *dst, size_t size, std::initializer_list<const char *> parts) {
  size_t at = 0;
  for (const char *p : parts)
    for (; *p != 0 && at < size - 1; ++p) dst[at++] = *p;
  dst[at] = 0;
}

void DropLast(char *s) {
  if (const size_t n = std::strlen(s); n > 0) s[n - 1] = 0;
}

// The printer names of "devices" into the locked 3000-byte block; false
// when the block cannot be had or the section is empty.
bool ReadNames(GlobalBlock &block) {
  block = GlobalBlock::Alloc(kNamesBytes);
  if (!block || block.Lock() == nullptr) return false;
  return GetProfileString("devices", nullptr, "", block.data(), kNamesBytes) != 0;
}

// Name number `index` (0 the first) of a list of zero-ended names; null
// when the list has no such name.
const char *NameAt(const char *names, LRESULT index) {
  if (index < 0) return nullptr;
  const char *p = names;
  for (LRESULT i = 0; i < index && *p != 0; ++i) p += std::strlen(p) + 1;
  return *p != 0 ? p : nullptr;
}

// A "devices" value split at its first comma: the driver before it, the
// port (or ports) after it; both empty without a comma.
void SplitDevice(const char *value, char (&driver)[300], char (&port)[300]) {
  const char *comma = std::strchr(value, ',');
  if (comma == nullptr) {
    driver[0] = port[0] = 0;
    return;
  }
  CopyCut(driver, sizeof driver, value, static_cast<size_t>(comma - value));
  CopyCut(port, sizeof port, comma + 1, std::strlen(comma + 1));
}

HTASK CurrentTask() { return GetCurrentTask(); }

void FillPrintDriver(HWND hWnd) {
  GlobalBlock block;
  if (!ReadNames(block)) return;  // the list stays empty, no record claimed
  char *names = block.data();
  for (const char *name = names; *name != 0; name += std::strlen(name) + 1) {
    char value[260];
    GetProfileString("devices", name, "not found", value, sizeof value);
    const char *comma = std::strchr(value, ',');
    char port[260];
    CopyCut(port, sizeof port, comma != nullptr ? comma + 1 : "",
            comma != nullptr ? std::strlen(comma + 1) : 0);
    DropLast(port);
    char item[300];
    Join(item, sizeof item, {name, " on ", port});
    SendDlgItemMessage(hWnd, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }

  // The default printer as the list would show it.
  GetProfileString("windows", "device", "not found", names, 300);
  char printer[300], rest[300], driver[300], port[300];
  const char *first = std::strchr(names, ',');
  CopyCut(printer, sizeof printer, names,
          first != nullptr ? static_cast<size_t>(first - names) : std::strlen(names));
  CopyCut(rest, sizeof rest, first != nullptr ? first + 1 : "",
          first != nullptr ? std::strlen(first + 1) : 0);
  SplitDevice(rest, driver, port);
  DropLast(port);
  char wanted[300];
  Join(wanted, sizeof wanted, {printer, " on ", port});

  {
    TaskTable &t = Tasks();
    std::lock_guard<std::mutex> guard(t.mutex);
    for (TASKI &r : t.Task)
      if (r.TaskNb == 0) {
        r = TASKI{CurrentTask(), hWnd, 0, 0};
        break;
      }
  }

  const LRESULT count = SendDlgItemMessage(hWnd, kList, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char item[300];
    if (SendDlgItemMessage(hWnd, kList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >=
        static_cast<LRESULT>(sizeof item))
      continue;
    SendDlgItemMessage(hWnd, kList, LB_GETTEXT, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(item));
    if (lstrcmp(item, wanted) == 0) {
      SendDlgItemMessage(hWnd, kList, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
}

// The printer at the list's caret and its "devices" value split into
// driver and port (the port as stored: its last character kept).
bool CaretPrinter(HWND hDlg, char (&printer)[300], char (&driver)[300], char (&port)[300]) {
  GlobalBlock block;
  if (!ReadNames(block)) return false;
  const LRESULT caret = SendDlgItemMessage(hDlg, kList, LB_GETCARETINDEX, 0, 0);
  const char *name = NameAt(block.data(), caret);
  if (name == nullptr) return false;
  char value[400];
  GetProfileString("devices", name, "not found", value, sizeof value);
  CopyCut(printer, sizeof printer, name, std::strlen(name));
  SplitDevice(value, driver, port);
  return true;
}

// A confirmed setup: the task's orientation and that it was set.
void SetOrientation(int16_t orientation) {
  TaskTable &t = Tasks();
  std::lock_guard<std::mutex> guard(t.mutex);
  for (TASKI &r : t.Task)
    if (r.TaskNb == CurrentTask()) {
      r.Mode = orientation;
      r.Res = 1;
      break;
    }
}

void PrintSetUpProc(HWND /*hWnd*/) {
  HWND hDlg = nullptr;
  {
    TaskTable &t = Tasks();
    std::lock_guard<std::mutex> guard(t.mutex);
    for (const TASKI &r : t.Task)
      if (r.TaskNb == CurrentTask()) {
        hDlg = r.hDlg;
        break;
      }
  }
  if (hDlg == nullptr) return;
  char printer[300], driver[300], port[300];
  if (!CaretPrinter(hDlg, printer, driver, port)) return;
  DropLast(port);

  ZavDevMode out{}, in{};
  char module[305];
  Join(module, sizeof module, {driver, ".DRV"});
  const HINSTANCE hDriver = LoadLibrary(module);
  if (hDriver < 32) {
    // No driver module: the printer's own driver setup, where the system
    // has one, reports the orientation instead.
    int16_t orientation = 0;
    if (PrinterDriverSetup(hDlg, printer, &orientation)) SetOrientation(orientation);
    return;
  }
  const FARPROC proc = GetProcAddress(hDriver, "ExtDeviceMode");
  if (proc != nullptr) {
    ZavExtDeviceMode ext;
    static_assert(sizeof ext == sizeof proc, "entry points differ in size");
    std::memcpy(&ext, &proc, sizeof ext);
    if (ext(hDlg, hDriver, &out, printer, port, &in, nullptr, kDmUpdateCopyPrompt) == IDOK)
      SetOrientation(out.dmOrientation);
  }
  FreeLibrary(hDriver);
}

void PrintOkProc(HWND hWnd) {
  char printer[300], driver[300], port[300];
  if (!CaretPrinter(hWnd, printer, driver, port)) return;
  char device[400];
  Join(device, sizeof device, {printer, ",", driver, ",", port});
  WriteProfileString("windows", "device", device);
}

INT_PTR ZAV_CALLBACK PrintDlgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return static_cast<INT_PTR>(
      ZavPrint(hWnd, msg, static_cast<uint16_t>(wParam), static_cast<int32_t>(lParam)));
}

}  // namespace

const DialogTemplate &PrintDlgTemplate() { return kTemplate; }

int CenterPopup(HWND hWnd, HWND hParentWnd) {
  // The arithmetic is that of 16-bit signed integers, as the coordinates
  // of the original window system were.
  const int16_t screen_w = static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN));
  const int16_t screen_h = static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN));
  RECT r{};
  GetWindowRect(hWnd, &r);
  const int16_t w = static_cast<int16_t>(r.right - r.left);
  const int16_t h = static_cast<int16_t>(r.bottom - r.top);
  int16_t x, y;
  if (hParentWnd != nullptr) {
    RECT p{};
    GetWindowRect(hParentWnd, &p);
    const int16_t pw = static_cast<int16_t>(p.right - p.left);
    const int16_t ph = static_cast<int16_t>(p.bottom - p.top);
    x = static_cast<int16_t>(p.left + static_cast<int16_t>(pw - w) / 2);
    y = static_cast<int16_t>(p.top + static_cast<int16_t>(ph - h) / 2);
    if (x + w > screen_w) x = static_cast<int16_t>(screen_w - w);
    if (y + h > screen_h) y = static_cast<int16_t>(screen_h - h);
  } else {
    x = static_cast<int16_t>(static_cast<int16_t>(screen_w - w) / 2);
    y = static_cast<int16_t>(static_cast<int16_t>(screen_h - h) / 2);
  }
  MoveWindow(hWnd, x > 0 ? x : 0, y > 0 ? y : 0, w, h, 1);
  return 1;
}

uint32_t ZavPrint(HWND hWnd, UINT Msg, uint16_t wParam, int32_t /*lParam*/) {
  switch (Msg) {
    case WM_INITDIALOG:
      CenterPopup(hWnd, hMainWnd);
      FillPrintDriver(hWnd);
      break;
    case WM_COMMAND:
      if (wParam == kOk) {
        PrintOkProc(hWnd);
        EndDialog(hWnd, 0);
      } else if (wParam == kCancel) {
        EndDialog(hWnd, 0);
      } else if (wParam == kSetup) {
        PrintSetUpProc(hWnd);
      }
      break;
    default:
      break;
  }
  return 0;
}

int32_t ZavPrintSetupDlg_C(HWND hWnd, int32_t /*mode*/) {
  static std::once_flag registered;
  std::call_once(registered, [] { AddDialogTemplate(&kTemplate); });
  hMainWnd = hWnd;
  DialogBoxParam(ZavLib_hInst, "ZAVPRINTDLG", hWnd, PrintDlgProc, 0);
  TaskTable &t = Tasks();
  std::lock_guard<std::mutex> guard(t.mutex);
  for (TASKI &r : t.Task) {
    if (r.TaskNb != CurrentTask()) continue;
    const int32_t result = r.Res == 0 ? 0 : r.Mode == 1 ? 1 : 2;
    r = TASKI{};
    return result;
  }
  return 0;
}

}  // namespace zav
