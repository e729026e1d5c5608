// The system calls of the Windows tests (desktop.h), and the screen that a
// GUI host has: the arrow cursor shown before the first test, as a window
// class with the arrow shows it (a console program starts with none).
#include "desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace zav::test::desktop {

struct BoxAnswerer::State {
  int button = IDOK;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::vector<SeenBox> seen;
  std::set<HWND> answered;
  std::thread thread;
};

namespace {

struct Search {
  DWORD process;
  std::vector<HWND> boxes;
};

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

BoxAnswerer::BoxAnswerer(int button) : state_(std::make_unique<State>()) {
  state_->button = button;
  State *s = state_.get();
  s->thread = std::thread([s] {
    while (!s->stop) {
      Search search{GetCurrentProcessId(), {}};
      EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&search));
      for (HWND box : search.boxes) {
        std::lock_guard<std::mutex> guard(s->mutex);
        if (!s->answered.insert(box).second) continue;
        // A message box's text is its static control 0xFFFF.
        const HWND label = GetDlgItem(box, 0xFFFF);
        s->seen.push_back({TextOf(box), label != nullptr ? TextOf(label) : std::string()});
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
      }
      Sleep(10);
    }
  });
}

BoxAnswerer::~BoxAnswerer() {
  state_->stop = true;
  state_->thread.join();
}

std::vector<SeenBox> BoxAnswerer::Seen() {
  std::lock_guard<std::mutex> guard(state_->mutex);
  return state_->seen;
}

void *LoadExact(const std::string &path) {
  return reinterpret_cast<void *>(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void *Entry(void *module, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void Unload(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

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

const auto *const kArrow = ::testing::AddGlobalTestEnvironment(new ArrowOnScreen);

}  // namespace
}  // namespace zav::test::desktop
