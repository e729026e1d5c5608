// The worker pool under RunParts: parts that share their own work again end
// (the waiting caller takes parts itself), several host threads share the
// pool at once, every part runs exactly once and with its caller's
// separator, a call of one part never wakes a worker, and a call never asks
// for more workers than its budget allows.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "datablock.h"
#include "threads.h"
#include "testutil.h"

namespace zav::workpool_test {
namespace {

TEST(WorkPoolTest, NestedPartsEachRunOnceWithTheCallersSeparator) {
  FilterInit(";");
  const ThreadsScope threads(4);
  constexpr size_t kOuter = 4, kMiddle = 4, kInner = 3;
  std::vector<std::atomic<int>> runs(kOuter * kMiddle * kInner);
  std::vector<std::atomic<int>> seps(runs.size());
  for (int round = 0; round < 50; ++round) {
    for (auto &r : runs) r = 0;
    RunParts(kOuter, [&](size_t a) {
      RunParts(kMiddle, [&](size_t b) {
        RunParts(kInner, [&](size_t c) {
          const size_t k = (a * kMiddle + b) * kInner + c;
          runs[k].fetch_add(1);
          seps[k] = Separator();
        });
      });
    });
    for (size_t k = 0; k < runs.size(); ++k) {
      ASSERT_EQ(runs[k].load(), 1) << "round " << round << " part " << k;
      ASSERT_EQ(seps[k].load(), ';') << "round " << round << " part " << k;
    }
  }
  FilterInit("");
}

TEST(WorkPoolTest, HostThreadsShareThePoolAtOnce) {
  constexpr int kHosts = 8, kCalls = 300;
  constexpr size_t kParts = 5;
  std::vector<std::string> faults(kHosts);
  std::vector<std::thread> hosts;
  for (int h = 0; h < kHosts; ++h)
    hosts.emplace_back([h, &faults] {
      const char sep[2] = {static_cast<char>('a' + h), 0};
      FilterInit(sep);
      const ThreadsScope threads(static_cast<int32_t>(kParts));
      for (int call = 0; call < kCalls && faults[h].empty(); ++call) {
        std::vector<int> runs(kParts, 0);
        std::vector<char> seen(kParts, 0);
        RunParts(kParts, [&](size_t i) {
          ++runs[i];  // each part its own slot
          seen[i] = static_cast<char>(Separator());
        });
        for (size_t i = 0; i < kParts; ++i)
          if (runs[i] != 1 || seen[i] != sep[0])
            faults[h] = "call " + std::to_string(call) + " part " + std::to_string(i) +
                        " ran " + std::to_string(runs[i]) + " times with separator " + seen[i];
      }
    });
  for (std::thread &t : hosts) t.join();
  for (int h = 0; h < kHosts; ++h) EXPECT_EQ(faults[h], "") << "host thread " << h;
}

TEST(WorkPoolTest, OnePartStaysOnTheCallingThread) {
  const ThreadsScope threads(3);
  const uint64_t before = WorkersAsked();
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ran;
  RunParts(1, [&](size_t) { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, caller);
  EXPECT_EQ(WorkersAsked(), before);
  RunParts(3, [](size_t) {});
  EXPECT_EQ(WorkersAsked(), before + 2);
  // More parts than the budget: the two workers and the caller share them.
  RunParts(7, [](size_t) {});
  EXPECT_EQ(WorkersAsked(), before + 4);
}

}  // namespace
}  // namespace zav::workpool_test
