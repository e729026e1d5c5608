// The shared library with workers left idle: dlclose stops and joins them
// (none is left running code that is gone), the library loads and shares
// its work again after, and a process that ends right after a call with
// threads ends cleanly.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "threaded_sum.h"

namespace workpool_unload_test {
namespace {

// The ids of the process's threads. Workers of the test program's own copy
// of the library may end meanwhile, so a later set is compared as a subset.
std::set<std::string> ProcessThreads() {
  std::set<std::string> ids;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(e.path().filename().string());
  return ids;
}

bool Within(const std::set<std::string> &later, const std::set<std::string> &before) {
  return std::includes(before.begin(), before.end(), later.begin(), later.end());
}

// Loads the library, sums column 3 on `threads` threads, and leaves it
// loaded; false when a step failed.
bool LoadAndSum(void **lib, int32_t threads, double *sum) {
  *lib = dlopen(ZAV_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (*lib == nullptr) return false;
  const auto stats = reinterpret_cast<StatsFn>(dlsym(*lib, "zav_stats"));
  if (stats == nullptr) return false;
  return ThreadedSum(stats, threads, sum) == ZAV_OK;
}

TEST(WorkPoolUnloadTest, DlcloseJoinsIdleWorkersAndTheLibraryComesBack) {
  void *lib = nullptr;
  double one = 0, four = 0;
  ASSERT_TRUE(LoadAndSum(&lib, 1, &one)) << dlerror();
  const std::set<std::string> before = ProcessThreads();
  ASSERT_TRUE(LoadAndSum(&lib, 4, &four));
  dlclose(lib);  // the second reference
  EXPECT_EQ(four, one);
  EXPECT_FALSE(Within(ProcessThreads(), before)) << "four threads asked, no worker kept";
  dlclose(lib);
  ASSERT_EQ(dlopen(ZAV_SHARED_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library stayed loaded";
  EXPECT_TRUE(Within(ProcessThreads(), before)) << "workers outlived dlclose";
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(LoadAndSum(&lib, 4, &four)) << "round " << round;
    EXPECT_EQ(four, one) << "round " << round;
    dlclose(lib);
    EXPECT_TRUE(Within(ProcessThreads(), before)) << "round " << round;
  }
}

TEST(WorkPoolUnloadTest, TheProcessEndsRightAfterACallWithThreads) {
  double one = 0;
  void *lib = nullptr;
  ASSERT_TRUE(LoadAndSum(&lib, 1, &one)) << dlerror();
  dlclose(lib);
  for (const bool unload : {false, true}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A fresh copy of the library in the child: its workers are the
      // child's own. exit() runs the library's destructors with the
      // workers idle (unload: dlclose first).
      double four = 0;
      const bool ok = LoadAndSum(&lib, 4, &four) && four == one;
      if (unload) dlclose(lib);
      std::exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "unload " << unload << " status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "unload " << unload;
  }
}

}  // namespace
}  // namespace workpool_unload_test
