// What the Windows tests do on the desktop and with the system loader, in
// names of their own: a test file includes platform.h, whose Win32-shaped
// names clash with <windows.h>, so the calls to the system live in
// desktop.cpp.
#ifndef ZAV_TESTS_WIN32_DESKTOP_H
#define ZAV_TESTS_WIN32_DESKTOP_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zav::test::desktop {

struct SeenBox {
  std::string caption, text;
};

// From construction to destruction a second thread waits for the message
// boxes of this process, notes the caption and text of each, and presses
// `button` (IDOK, IDCANCEL ...) on it, as a user would.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int button);
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer &) = delete;
  BoxAnswerer &operator=(const BoxAnswerer &) = delete;
  std::vector<SeenBox> Seen();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What the system itself reports of a window, read with user32 directly
// (not through the library), so a test compares the library's effect with
// the real state.
struct BarFacts {
  int min = 0, max = 0, pos = 0;
  bool visible = false;
  bool first_arrow_disabled = false, second_arrow_disabled = false;
};
// bar: 0 horizontal, 1 vertical, 2 a scroll-bar control's own.
bool RealBar(void *hwnd, int bar, BarFacts *facts);
uint32_t RealStyle(void *hwnd);
uint32_t RealExStyle(void *hwnd);
bool RealIconic(void *hwnd);
bool RealZoomed(void *hwnd);
bool RealVisible(void *hwnd);
bool RealTopmost(void *hwnd);
void *RealFind(const char *className, const char *title);
unsigned long ProcessId();
struct Rect {
  int left, top, right, bottom;
};
Rect RealRect(void *hwnd);

// A value of WIN.INI read with the system's GetProfileStringA ("" when
// missing); and written with WriteProfileStringA (a null value deletes).
std::string RealProfile(const char *section, const char *key);
void WriteRealProfile(const char *section, const char *key, const char *value);

// A lock shared by every process of the Wine prefix (a named mutex), for
// tests that change what all of them see (WIN.INI's default printer).
class SharedLock {
 public:
  explicit SharedLock(const char *name);
  ~SharedLock();
  SharedLock(const SharedLock &) = delete;
  SharedLock &operator=(const SharedLock &) = delete;

 private:
  void *mutex_;
};

// From construction to destruction a second thread waits for a dialog
// (class #32770) of this process whose caption is `caption`, then calls
// `play` with it once, on that thread, as a user at the screen would act.
class DialogPlayer {
 public:
  using Play = void (*)(void *dialog, void *ctx);
  DialogPlayer(const char *caption, Play play, void *ctx);
  ~DialogPlayer();
  DialogPlayer(const DialogPlayer &) = delete;
  DialogPlayer &operator=(const DialogPlayer &) = delete;
  bool Played() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// From construction to destruction a second thread waits for a popup menu
// of this process (class #32768), notes its items' texts and presses the
// virtual keys `keys` on it (VK_DOWN 0x28, VK_RETURN 0x0D, VK_ESCAPE 0x1B).
class MenuPlayer {
 public:
  explicit MenuPlayer(std::vector<int> keys);
  ~MenuPlayer();
  MenuPlayer(const MenuPlayer &) = delete;
  MenuPlayer &operator=(const MenuPlayer &) = delete;
  std::vector<std::string> Items() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The procedure the system calls for the window (GWLP_WNDPROC).
uintptr_t RealWndProc(void *hwnd);

// What a user does in a dialog: clicking its button `id` (by a real
// BM_CLICK on the control, which sends the owner WM_COMMAND), selecting
// item `index` of its list `id` with the caret on it, as a click does.
void Click(void *dialog, int id);
void SelectItem(void *dialog, int id, int index);
int ItemCount(void *dialog, int id);
std::string ItemText(void *dialog, int id, int index);

// Messages through the system's own calls: SendMessageA, PostMessageA, and
// PostThreadMessageA to the queue of thread `thread` (ThreadId()).
intptr_t RealSend(void *hwnd, unsigned msg, uintptr_t wParam, intptr_t lParam);
bool RealPost(void *hwnd, unsigned msg, uintptr_t wParam, intptr_t lParam);
bool RealPostToThread(unsigned long thread, unsigned msg, uintptr_t wParam, intptr_t lParam);
unsigned long ThreadId();

// One request the system's WinHelp handed to the help viewer.
struct HelpRequest {
  void *caller = nullptr;  // the window that asked for help
  unsigned command = 0;    // HELP_* value
  bool has_file = false;
  std::string file;  // the help file named, when has_file
  std::string key;   // the text that came with the request (HELP_PARTIALKEY)
};

// From construction to destruction a window of the help viewer's class
// ("MS_WINHELP") on the calling thread: the system's WinHelp finds it by
// that class and hands it each request (WM_COPYDATA), as it does to the
// viewer. It notes them and answers `answer` (nonzero: the request was
// served). The class is seen by every process on the desktop: hold a
// SharedLock around its use.
class HelpViewer {
 public:
  explicit HelpViewer(intptr_t answer);
  ~HelpViewer();
  HelpViewer(const HelpViewer &) = delete;
  HelpViewer &operator=(const HelpViewer &) = delete;
  std::vector<HelpRequest> Requests() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The system loader itself, by exact path, for tests that need a second copy
// of a DLL: nullptr on failure.
void *LoadExact(const std::string &path);
void *Entry(void *module, const char *name);
void Unload(void *module);

// The folder that holds the running test program.
std::string ProgramFolder();

}  // namespace zav::test::desktop

#endif  // ZAV_TESTS_WIN32_DESKTOP_H
