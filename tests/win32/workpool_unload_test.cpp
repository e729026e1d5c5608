// ZAVLIB.DLL with workers left idle: each worker holds a reference to the
// DLL, so the host's FreeLibrary leaves it loaded under them, and the DLL
// goes away by itself once they have idled out (the last one frees it as it
// ends); loaded again, it shares its work again.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "threaded_sum.h"

namespace win32_workpool_unload_test {
namespace {

double Sum(StatsFn stats, int32_t threads) {
  double sum = 0;
  EXPECT_EQ(ThreadedSum(stats, threads, &sum), ZAV_OK);
  return sum;
}

TEST(WorkPoolUnloadTest, FreeLibraryLeavesTheDllToItsWorkersUntilTheyEnd) {
  for (int round = 0; round < 2; ++round) {
    HMODULE dll = LoadLibraryA(ZAV_SHARED_LIBRARY);
    ASSERT_NE(dll, nullptr) << "round " << round;
    const auto stats = reinterpret_cast<StatsFn>(
        reinterpret_cast<void *>(GetProcAddress(dll, "zav_stats")));
    ASSERT_NE(stats, nullptr);
    const double one = Sum(stats, 1);
    EXPECT_EQ(Sum(stats, 4), one) << "round " << round;
    ASSERT_TRUE(FreeLibrary(dll));
    EXPECT_NE(GetModuleHandleA("ZAVLIB.DLL"), nullptr)
        << "round " << round << ": unloaded under its idle workers";
    // The workers end after a short idle time, the last one unloading the DLL.
    bool gone = false;
    for (int wait = 0; wait < 1200 && !gone; ++wait) {
      gone = GetModuleHandleA("ZAVLIB.DLL") == nullptr;
      if (!gone) Sleep(50);
    }
    EXPECT_TRUE(gone) << "round " << round << ": the workers kept the DLL for a minute";
  }
}

}  // namespace
}  // namespace win32_workpool_unload_test
