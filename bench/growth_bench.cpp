// Growth: every table command through the modern API on the generated table
// (table.h) of 100k, 400k, 1M and 4M rows, on one thread and on eight.
// Rows per second are reported, so a command that grows linearly keeps a
// flat rate; the order-by cases also report n·log2(n) per second, flat when
// the sort grows as n log n.
//
//   zav_bench --benchmark_filter=Growth
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "table.h"
#include "zav.h"

namespace growth_bench {
namespace {

const std::string &Table(int64_t rows) {
  static std::map<int64_t, std::string> tables;
  std::string &t = tables[rows];
  if (t.empty()) t = zav::bench::MakeTable(rows);
  return t;
}

// Runs `call(buffer, length, capacity, options)` on a fresh copy of the
// table each time; the copy is not timed.
template <class Call>
void Grow(benchmark::State &state, size_t room_factor, Call call, bool n_log_n = false) {
  const int64_t rows = state.range(0);
  const std::string &table = Table(rows);
  std::vector<char> buffer(table.size() * room_factor + 64);
  zav_options o{};
  o.separator = '\t';
  o.threads = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), table.data(), table.size());
    state.ResumeTiming();
    if (call(buffer.data(), table.size(), buffer.size(), &o) != ZAV_OK) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
  if (n_log_n)
    state.counters["nlogn_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(rows) *
            std::log2(static_cast<double>(rows)),
        benchmark::Counter::kIsRate);
}

void GrowthSum(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t cap, const zav_options *o) {
    const zav_rect all{0, 3, 0, 4};
    zav_stats_result stats{};
    return zav_stats(t, n, cap, &all, o, &stats, nullptr);
  });
}
void GrowthSearch(benchmark::State &s) {
  Grow(s, 3, [](char *t, size_t n, size_t cap, const zav_options *o) {
    int32_t hits = 0;
    return zav_search(t, n, cap, "K17", 1, 1, ZAV_SEARCH_PART, o, &hits, nullptr);
  });
}
// The floor under the single-pass commands: one plain read of the same
// copy (a zero byte looked for and not found), at the same sizes, so that
// what the cache does to a streaming read shows beside the commands.
void GrowthScanReference(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t, const zav_options *) {
    return std::memchr(t, 0, n) == nullptr ? ZAV_OK : ZAV_BAD_INPUT;
  });
}
void GrowthWhereSelect(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t cap, const zav_options *o) {
    return zav_filter(t, n, cap, "3,1,4", "", "3>500", o, nullptr, nullptr);
  });
}
void GrowthDistinct(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t cap, const zav_options *o) {
    return zav_filter(t, n, cap, "distinct 2,6", "", "", o, nullptr, nullptr);
  });
}
void GrowthOrderText(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t cap, const zav_options *o) {
    return zav_filter(t, n, cap, "", "2", "", o, nullptr, nullptr);
  }, true);
}
void GrowthOrderFloat(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t cap, const zav_options *o) {
    return zav_filter(t, n, cap, "", "4 desc float", "", o, nullptr, nullptr);
  }, true);
}
void GrowthCrossTab(benchmark::State &s) {
  std::vector<char> title(1 << 16);
  Grow(s, 1, [&](char *t, size_t n, size_t cap, const zav_options *o) {
    size_t title_length = 0;
    return zav_crosstab(t, n, cap, 2, "", 6, "", 3, o, title.data(), title.size(), &title_length,
                        nullptr);
  });
}
void GrowthTranspose(benchmark::State &s) {
  Grow(s, 1, [](char *t, size_t n, size_t cap, const zav_options *o) {
    return zav_transpose(t, n, cap, o, nullptr);
  });
}
void GrowthTemplate(benchmark::State &s) {
  Grow(s, 2, [](char *t, size_t n, size_t cap, const zav_options *o) {
    const zav_rect col{0, 3, 0, 3};
    return zav_template(t, n, cap, "(999)", &col, o, nullptr);
  });
}

#define GROWTH                                                                             \
  ->ArgsProduct({{100000, 400000, 1000000, 4000000}, {1, 8}})->ArgNames({"rows", "threads"}) \
      ->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(GrowthSum) GROWTH;
BENCHMARK(GrowthSearch) GROWTH;
// One thread only: the read is memchr's.
BENCHMARK(GrowthScanReference)
    ->ArgsProduct({{100000, 400000, 1000000, 4000000}, {1}})
    ->ArgNames({"rows", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GrowthWhereSelect) GROWTH;
BENCHMARK(GrowthDistinct) GROWTH;
BENCHMARK(GrowthOrderText) GROWTH;
BENCHMARK(GrowthOrderFloat) GROWTH;
BENCHMARK(GrowthCrossTab) GROWTH;
BENCHMARK(GrowthTranspose) GROWTH;
BENCHMARK(GrowthTemplate) GROWTH;

}  // namespace
}  // namespace growth_bench
