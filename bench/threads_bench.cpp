// Table calls on 1, 2, 4 and 8 threads at once, each thread on its own copy
// of a 20k-row table: the filter (where + order by + select) through the
// modern API and through the legacy export, and the modern statistics. With
// no lock around table calls, the rate (rows per second over all threads,
// real time) grows with the threads up to the cores the machine gives.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "table.h"
#include "zav.h"
#include "zavlib.h"

namespace threads_bench {
namespace {

constexpr int64_t kRows = 20000;

const std::string &Table() {
  static const std::string t = zav::bench::MakeTable(kRows);
  return t;
}

void BM_ThreadsModernFilter(benchmark::State &state) {
  const std::string &t = Table();
  std::vector<char> buffer(t.size() + 64);
  for (auto _ : state) {
    std::memcpy(buffer.data(), t.data(), t.size());
    int32_t columns = 0;
    const zav_status s = zav_filter(buffer.data(), t.size(), buffer.size(), "1,3,4",
                                    "3 desc integer", "3>200", nullptr, &columns, nullptr);
    if (s != ZAV_OK) state.SkipWithError(zav_status_text(s));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ThreadsModernFilter)->ThreadRange(1, 8)->UseRealTime();

void BM_ThreadsLegacyFilter(benchmark::State &state) {
  const std::string &t = Table();
  std::vector<char> buffer(t.size() + 64);
  for (auto _ : state) {
    std::memcpy(buffer.data(), t.data(), t.size() + 1);
    char order[] = "3 desc integer";
    if (ZAVSQLFILTER_C(buffer.data(), static_cast<int32_t>(buffer.size()), "1,3,4", order,
                       "3>200", "", "") != 3)
      state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ThreadsLegacyFilter)->ThreadRange(1, 8)->UseRealTime();

void BM_ThreadsModernStats(benchmark::State &state) {
  const std::string &t = Table();
  std::vector<char> buffer(t.begin(), t.end());
  buffer.resize(t.size() + 8);
  const zav_rect column{0, 4, 0, 4};
  for (auto _ : state) {
    zav_stats_result s;
    if (zav_stats(buffer.data(), t.size(), buffer.size(), &column, nullptr, &s, nullptr) !=
        ZAV_OK)
      state.SkipWithError("stats failed");
    benchmark::DoNotOptimize(s.sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ThreadsModernStats)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
}  // namespace threads_bench
