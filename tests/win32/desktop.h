// What the Windows tests do on the desktop and with the system loader, in
// names of their own: a test file includes platform.h, whose Win32-shaped
// names clash with <windows.h>, so the calls to the system live in
// desktop.cpp.
#ifndef ZAV_TESTS_WIN32_DESKTOP_H
#define ZAV_TESTS_WIN32_DESKTOP_H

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

// The system loader itself, by exact path, for tests that need a second copy
// of a DLL: nullptr on failure.
void *LoadExact(const std::string &path);
void *Entry(void *module, const char *name);
void Unload(void *module);

// The folder that holds the running test program.
std::string ProgramFolder();

}  // namespace zav::test::desktop

#endif  // ZAV_TESTS_WIN32_DESKTOP_H
