// ZAVLIB.DLL with workers left idle: each worker holds a reference to the
// DLL, so the host's FreeLibrary leaves it loaded under them, and the DLL
// goes away by itself once they have idled out (the last one frees it as it
// ends); loaded again, it shares its work again.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "zav.h"

namespace {

using StatsFn = zav_status (*)(char *, size_t, size_t, const zav_rect *, const zav_options *,
                               zav_stats_result *, zav_result *);

// A table of about 5 MiB: more than one part of the default size per thread.
const std::string &Table() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; s.size() < (size_t{5} << 20); ++i)
      s += std::to_string(i % 977) + "\tname " + std::to_string(i) + "\t" +
           std::to_string(i % 13) + ".25\r\n";
    return s;
  }();
  return t;
}

double Sum(StatsFn stats, int32_t threads) {
  std::string buffer = Table() + std::string(64, 0);
  zav_options o{};
  o.threads = threads;
  const zav_rect column{0, 3, 0, 3};
  zav_stats_result s{};
  EXPECT_EQ(stats(buffer.data(), Table().size(), buffer.size(), &column, &o, &s, nullptr), ZAV_OK);
  return s.sum;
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
