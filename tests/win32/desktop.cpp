// The system calls of the Windows tests (desktop.h), and the screen that a
// GUI host has: the arrow cursor shown before the first test, as a window
// class with the arrow shows it (a console program starts with none).
#include "desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace zav::test::desktop {

// Shared by the test's thread and the worker. The mutex guards seen, stop is atomic, answered is
// touched by the worker alone, and button is set before the worker starts.
struct BoxAnswerer::State {
  int button = IDOK;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<SeenBox> seen;
  std::set<HWND> answered;
  std::thread thread;
};

namespace {

// Passed through the LPARAM of EnumWindows: process is the filter going in, boxes the result
// coming out.
struct Search {
  DWORD process;
  std::vector<HWND> boxes;
};

// Keeps the visible windows of this process whose class is #32770, the system's dialog class,
// which message boxes have too. A class name too long for the buffer is cut and cannot match by
// accident. TRUE keeps the enumeration going.
BOOL CALLBACK CollectBox(HWND window, LPARAM param) {
  auto *search = reinterpret_cast<Search *>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[16] = "";
  if (process == search->process && IsWindowVisible(window) &&
      GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == "#32770")
    search->boxes.push_back(window);
  return TRUE;
}

std::string TextOf(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

}  // namespace

// Looks for boxes every 10 ms on a thread of its own, because the test's thread is held inside the
// call that shows the box. The worker uses the heap state, not this object.
BoxAnswerer::BoxAnswerer(int button) : state_(std::make_unique<State>()) {
  state_->button = button;
  State *s = state_.get();
  s->thread = std::thread([s] {
    while (!s->stop) {
      Search search{GetCurrentProcessId(), {}};
      EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
      for (HWND box : search.boxes) {
        std::lock_guard<std::mutex> guard(s->mutex);
        // A box stays visible until it handles the posted answer, so a later round can find it
        // again; the set keeps it from being recorded and answered twice.
        if (!s->answered.insert(box).second) continue;
        // A message box's text is its static control 0xFFFF.
        const HWND label = GetDlgItem(box, 0xFFFF);
        s->seen.push_back({TextOf(box), label != nullptr ? TextOf(label) : std::string()});
        // Text is read before this, as the answer may close the box. Posting lets the worker go on
        // without waiting for the box to handle it.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
      }
      Sleep(10);
    }
  });
}

// The join must come before the state is freed, because the worker reads it until it sees stop.
BoxAnswerer::~BoxAnswerer() {
  state_->stop = true;
  state_->thread.join();
}

// Gives a copy taken under the lock, since the worker may be adding a box at the same moment.
std::vector<SeenBox> BoxAnswerer::Seen() {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->seen;
}

// Range and position come from one call, visibility and arrows from another. If the second fails,
// the result is false although min, max and pos are already written.
bool RealBar(void *hwnd, int bar, BarFacts *facts) {
  const HWND h = static_cast<HWND>(hwnd);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  if (!GetScrollInfo(h, bar, &si)) return false;
  facts->min = si.nMin;
  facts->max = si.nMax;
  facts->pos = si.nPos;
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof sbi;
  // For any bar other than the window's own two, hwnd is itself the scroll bar control, which is
  // what OBJID_CLIENT asks about.
  const LONG object = bar == SB_HORZ ? OBJID_HSCROLL : bar == SB_VERT ? OBJID_VSCROLL : OBJID_CLIENT;
  if (!GetScrollBarInfo(h, object, &sbi)) return false;
  // Element 0 describes the whole bar, 1 the top or left arrow, and 5 the bottom or right arrow.
  facts->visible = (sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
  facts->first_arrow_disabled = (sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) != 0;
  facts->second_arrow_disabled = (sbi.rgstate[5] & STATE_SYSTEM_UNAVAILABLE) != 0;
  return true;
}

uint32_t RealStyle(void *hwnd) {
  return static_cast<uint32_t>(GetWindowLongA(static_cast<HWND>(hwnd), GWL_STYLE));
}
uint32_t RealExStyle(void *hwnd) {
  return static_cast<uint32_t>(GetWindowLongA(static_cast<HWND>(hwnd), GWL_EXSTYLE));
}
bool RealIconic(void *hwnd) { return IsIconic(static_cast<HWND>(hwnd)) != 0; }
bool RealZoomed(void *hwnd) { return IsZoomed(static_cast<HWND>(hwnd)) != 0; }
bool RealVisible(void *hwnd) { return IsWindowVisible(static_cast<HWND>(hwnd)) != 0; }
bool RealTopmost(void *hwnd) { return (RealExStyle(hwnd) & WS_EX_TOPMOST) != 0; }
void *RealFind(const char *className, const char *title) {
  return FindWindowA(className, title);
}
unsigned long ProcessId() { return GetCurrentProcessId(); }
// In screen coordinates, with the window's frame included.
Rect RealRect(void *hwnd) {
  RECT r{};
  GetWindowRect(static_cast<HWND>(hwnd), &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

// A missing key gives an empty string, the same as an empty value; a value is cut at 511
// characters.
std::string RealProfile(const char *section, const char *key) {
  char buf[512] = "";
  GetProfileStringA(section, key, "", buf, sizeof buf);
  return buf;
}

void WriteRealProfile(const char *section, const char *key, const char *value) {
  WriteProfileStringA(section, key, value);
}

// The wait also ends when an earlier holder quit without releasing the mutex. A mutex belongs to
// the thread that took it, so the lock must be destroyed on the thread that made it.
SharedLock::SharedLock(const char *name) : mutex_(CreateMutexA(nullptr, FALSE, name)) {
  if (mutex_ != nullptr) WaitForSingleObject(static_cast<HANDLE>(mutex_), INFINITE);
}

SharedLock::~SharedLock() {
  if (mutex_ == nullptr) return;
  ReleaseMutex(static_cast<HANDLE>(mutex_));
  CloseHandle(static_cast<HANDLE>(mutex_));
}

// Caption, play and ctx are set before the thread starts and not changed after, so only the two
// flags need to be atomic.
struct DialogPlayer::State {
  std::string caption;
  Play play = nullptr;
  void *ctx = nullptr;
  std::atomic<bool> stop{false}, played{false};
  std::thread thread;
};

// Polls for a dialog with exactly this caption, plays it once and ends the worker. A caption that
// does not appear leaves it polling until the destructor sets stop.
DialogPlayer::DialogPlayer(const char *caption, Play play, void *ctx)
    : state_(std::make_unique<State>()) {
  State *s = state_.get();
  s->caption = caption;
  s->play = play;
  s->ctx = ctx;
  s->thread = std::thread([s] {
    while (!s->stop && !s->played) {
      Search search{GetCurrentProcessId(), {}};
      EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
      // One search can return several dialogs with the same caption; testing played again inside
      // the loop keeps the second from being played.
      for (HWND dialog : search.boxes)
        if (!s->played && TextOf(dialog) == s->caption) {
          // Marked first: the last click may end the dialog, and the test
          // reads Played() as soon as its call returns.
          s->played = true;
          // Runs on the worker thread while the test is inside the dialog call, so ctx must stay
          // valid until the destructor has joined.
          s->play(dialog, s->ctx);
        }
      Sleep(10);
    }
  });
}

DialogPlayer::~DialogPlayer() {
  state_->stop = true;
  state_->thread.join();
}

bool DialogPlayer::Played() const { return state_->played; }

// The mutex guards items, which the worker fills while the test may read them; keys is complete
// before the thread starts.
struct MenuPlayer::State {
  std::vector<int> keys;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::vector<std::string> items;
  std::thread thread;
};

namespace {

// The same filter as CollectBox, but for #32768, the system's class for popup menus.
BOOL CALLBACK CollectMenu(HWND window, LPARAM param) {
  auto *search = reinterpret_cast<Search *>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[16] = "";
  if (process == search->process && IsWindowVisible(window) &&
      GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == "#32768")
    search->boxes.push_back(window);
  return TRUE;
}

}  // namespace

// Handles one menu only: the worker waits for a popup, records its items, posts the keys and
// returns.
MenuPlayer::MenuPlayer(std::vector<int> keys) : state_(std::make_unique<State>()) {
  State *s = state_.get();
  s->keys = std::move(keys);
  s->thread = std::thread([s] {
    while (!s->stop) {
      Search search{GetCurrentProcessId(), {}};
      EnumWindows(CollectMenu, reinterpret_cast<LPARAM>(&search));
      if (!search.boxes.empty()) {
        const HWND popup = search.boxes.front();
        const HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1, 0, 0));  // MN_GETHMENU
        {
          std::lock_guard<std::mutex> guard(s->mutex);
          // Items are recorded before any key is posted, since a key may close the menu. A null
          // menu records nothing, and a text is cut at 63 characters.
          for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
            char text[64] = "";
            GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
            s->items.push_back(text);
          }
        }
        // Posted, not sent, because a menu's own message loop acts on the keys it takes from the
        // queue. The two top bits on WM_KEYUP say that the key was down and is now released.
        for (int key : s->keys) {
          PostMessageA(popup, WM_KEYDOWN, key, 0);
          PostMessageA(popup, WM_KEYUP, key, 0xC0000000);
        }
        return;
      }
      Sleep(10);
    }
  });
}

MenuPlayer::~MenuPlayer() {
  state_->stop = true;
  state_->thread.join();
}

std::vector<std::string> MenuPlayer::Items() const {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->items;
}

uintptr_t RealWndProc(void *hwnd) {
  return static_cast<uintptr_t>(GetWindowLongPtrA(static_cast<HWND>(hwnd), GWLP_WNDPROC));
}

void Click(void *dialog, int id) {
  // BM_CLICK is sent to the button's own thread, which presses it as the
  // mouse would and notifies the dialog.
  SendMessageA(GetDlgItem(static_cast<HWND>(dialog), id), BM_CLICK, 0, 0);
}

// LB_SETCURSEL does not notify the dialog as a user's click would, so LBN_SELCHANGE is sent by
// hand after the selection has moved.
void SelectItem(void *dialog, int id, int index) {
  const HWND list = GetDlgItem(static_cast<HWND>(dialog), id);
  SendMessageA(list, LB_SETCURSEL, index, 0);
  SendMessageA(list, LB_SETCARETINDEX, index, FALSE);
  SendMessageA(static_cast<HWND>(dialog), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

int ItemCount(void *dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(static_cast<HWND>(dialog), id, LB_GETCOUNT, 0, 0));
}

std::string ItemText(void *dialog, int id, int index) {
  char text[512] = "";
  const LRESULT n = SendDlgItemMessageA(static_cast<HWND>(dialog), id, LB_GETTEXTLEN, index, 0);
  // LB_GETTEXT takes no buffer size, so the length is asked for first: 511 characters fit with the
  // zero, 512 do not. A bad index answers a negative length and gives an empty string too.
  if (n < 0 || n >= static_cast<LRESULT>(sizeof text)) return {};
  SendDlgItemMessageA(static_cast<HWND>(dialog), id, LB_GETTEXT, index,
                      reinterpret_cast<LPARAM>(text));
  return text;
}

intptr_t RealSend(void *hwnd, unsigned msg, uintptr_t wParam, intptr_t lParam) {
  return SendMessageA(static_cast<HWND>(hwnd), msg, wParam, lParam);
}

bool RealPost(void *hwnd, unsigned msg, uintptr_t wParam, intptr_t lParam) {
  return PostMessageA(static_cast<HWND>(hwnd), msg, wParam, lParam) != 0;
}

bool RealPostToThread(unsigned long thread, unsigned msg, uintptr_t wParam, intptr_t lParam) {
  return PostThreadMessageA(thread, msg, wParam, lParam) != 0;
}

unsigned long ThreadId() { return GetCurrentThreadId(); }

namespace {

// Reached from the window procedure through GWLP_USERDATA. Requests are added on the thread that
// created the window, where its messages are handled.
struct ViewerState {
  intptr_t answer = 0;
  HWND window = nullptr;
  std::vector<HelpRequest> requests;
};

// The block WinHelp sends: its size and command, then the offsets of the
// file name and of the request's data within the block.
struct HelpBlock {
  // The fields lie at 0, 2, 4, 8, 12 and 14, so the header takes 16 bytes and the strings follow
  // it.
  WORD size;
  WORD command;
  LONG data;
  LONG reserved;
  WORD ofsFilename;
  WORD ofsData;
};

LRESULT CALLBACK ViewerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto *s = reinterpret_cast<ViewerState *>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The state is attached only after the window exists, so messages sent during creation find null
  // and get the default handling.
  if (msg != WM_COPYDATA || s == nullptr) return DefWindowProcA(window, msg, wParam, lParam);
  const auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
  HelpRequest r;
  r.caller = reinterpret_cast<void *>(wParam);
  // A block too short for the header is still recorded, with its caller alone.
  if (cds != nullptr && cds->cbData >= sizeof(HelpBlock)) {
    const char *base = static_cast<const char *>(cds->lpData);
    const auto *block = reinterpret_cast<const HelpBlock *>(base);
    // Each string must end inside the block.
    auto text_at = [&](WORD offset, std::string *out) {
      // With 40 bytes in the block, offsets 16 to 39 can start a string; a smaller one would point
      // into the header, a larger one past the end.
      if (offset < sizeof(HelpBlock) || offset >= cds->cbData) return false;
      const char *end =
          static_cast<const char *>(std::memchr(base + offset, '\0', cds->cbData - offset));
      if (end == nullptr) return false;
      *out = std::string(base + offset, end);
      return true;
    };
    r.command = block->command;
    r.has_file = text_at(block->ofsFilename, &r.file);
    // The result is not needed: a request without a valid string here leaves key as it was.
    text_at(block->ofsData, &r.key);
  }
  s->requests.push_back(r);
  return s->answer;
}

}  // namespace

// Derives from ViewerState so that the procedure, defined before it, can work with the base type
// alone.
struct HelpViewer::State : ViewerState {};

HelpViewer::HelpViewer(intptr_t answer) : state_(std::make_unique<State>()) {
  state_->answer = answer;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MS_WINHELP";
  RegisterClassA(&wc);  // registered already by an earlier viewer: the same class
  state_->window = CreateWindowA("MS_WINHELP", "help viewer of the tests", WS_OVERLAPPEDWINDOW,
                                 0, 0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  EXPECT_NE(state_->window, nullptr);
  // Stored as a ViewerState pointer because ViewerProc casts it back to that very type.
  SetWindowLongPtrA(state_->window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(static_cast<ViewerState *>(state_.get())));
}

// A window can be destroyed only by the thread that created it, so the viewer must end on the
// thread it began on.
HelpViewer::~HelpViewer() {
  if (state_->window != nullptr) DestroyWindow(state_->window);
}

std::vector<HelpRequest> HelpViewer::Requests() const { return state_->requests; }

// With this flag the module's own dependencies are looked for in its folder instead of the
// program's, which calls for a full path.
void *LoadExact(const std::string &path) {
  return reinterpret_cast<void *>(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void *Entry(void *module, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void Unload(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

// Cuts at the last separator and drops it, so a program in the folder bin gives a path ending in
// bin.
std::string ProgramFolder() {
  char path[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/"));
}

namespace {

class ArrowOnScreen : public ::testing::Environment {
 public:
  void SetUp() override { SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512))); }
};

// The initializer registers the environment before main runs, and googletest then owns and deletes
// the object. The variable exists so that the call is made.
const auto *const kArrow = ::testing::AddGlobalTestEnvironment(new ArrowOnScreen);

}  // namespace
}  // namespace zav::test::desktop
