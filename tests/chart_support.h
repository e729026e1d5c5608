// The chart tests' view of the recording stand-in of the chart component
// (tests/standin): loaded through the platform loader from its own folder,
// its log read and cleared through its extra exports. ChartTest points
// ZAVLIB_MODULE_PATH at that folder and checks, beside what ZavTest checks,
// that every test gives back every module use it took and leaves the binding
// closed.
#ifndef ZAV_TESTS_CHART_SUPPORT_H
#define ZAV_TESTS_CHART_SUPPORT_H

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "binding.h"
#include "testutil.h"

namespace zav::test {

class Standin {
 public:
  explicit Standin(const char *folder = ZAV_STANDIN_DIR) {
    const char *old = std::getenv("ZAVLIB_MODULE_PATH");
    const std::string saved = old != nullptr ? old : "";
    setenv("ZAVLIB_MODULE_PATH", folder, 1);
    module_ = LoadLibrary("GSWDLL.DLL");
    if (old != nullptr)
      setenv("ZAVLIB_MODULE_PATH", saved.c_str(), 1);
    else
      unsetenv("ZAVLIB_MODULE_PATH");
    if (module_ < 32) return;
    Take(GetProcAddress(module_, "StandinLog"), &log_);
    Take(GetProcAddress(module_, "StandinClear"), &clear_);
    Take(GetProcAddress(module_, "StandinFail"), &fail_);
  }
  ~Standin() {
    if (module_ >= 32) FreeLibrary(module_);
  }
  Standin(const Standin &) = delete;
  Standin &operator=(const Standin &) = delete;

  bool loaded() const { return log_ != nullptr && clear_ != nullptr && fail_ != nullptr; }
  // The calls recorded since the last Clear, one line each.
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::istringstream in(log_());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void Clear() { clear_(); }
  // Makes GSOpenServer or AGOpen fail until Clear.
  void Fail(const char *entry) { fail_(entry); }

 private:
  template <class Fn>
  static void Take(FARPROC proc, Fn *slot) {
    std::memcpy(slot, &proc, sizeof proc);
  }
  HINSTANCE module_ = 0;
  const char *(*log_)() = nullptr;
  void (*clear_)() = nullptr;
  void (*fail_)(const char *) = nullptr;
};

// Lines of `calls` that begin with `prefix`.
inline std::vector<std::string> CallsOf(const std::vector<std::string> &calls,
                                        const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

class ChartTest : public ZavTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_.loaded()) << "no stand-in in " << ZAV_STANDIN_DIR;
    setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
    unsetenv("ZAVLIB_CLIPBOARD_DIR");
    standin_.Clear();
    modules_ = zav::testing::LoadedModules();
    ZavTest::SetUp();
  }
  void TearDown() override {
    ZavTest::TearDown();
    EXPECT_EQ(zav::GSWOpen, 0) << "the chart component was left open";
    EXPECT_EQ(zav::testing::LoadedModules(), modules_) << "a module use was not given back";
    FILTERGSWCLOSE();
    unsetenv("ZAVLIB_MODULE_PATH");
  }
  std::vector<std::string> Calls() const { return standin_.Calls(); }

  Standin standin_;

 private:
  int modules_ = 0;
};

}  // namespace zav::test

#endif  // ZAV_TESTS_CHART_SUPPORT_H
