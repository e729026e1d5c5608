// One call sharing its work among 1, 2, 4 and 8 threads (zav_options.threads)
// on a table of 1M rows: search (a rare text and a text on 12 % of the rows,
// case-insensitive, anywhere in the cell), the statistics of one column, and
// the filter's where stage. Bytes per second are those of the table; the
// copy of the table that search and where rewrite is left out of the time.
//
// The cost of sharing itself: RunParts with empty parts (the time is the
// hand-over to the workers and the wait for them), and the statistics of a
// table of 2 MiB, the smallest that a call cuts into parts; both on 1, 2, 4
// and 8 threads, called one after the other as a host would.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "table.h"
#include "threads.h"
#include "zav.h"

namespace callthreads_bench {
namespace {

constexpr int64_t kRows = 1000000;

const std::string &Table() {
  static const std::string t = zav::bench::MakeTable(kRows);
  return t;
}

zav_options Threads(const benchmark::State &state) {
  zav_options o{};
  o.threads = static_cast<int32_t>(state.range(0));
  return o;
}

void Search(benchmark::State &state, const char *text) {
  const std::string &t = Table();
  std::vector<char> buffer(t.size() * 2 + 64);
  const zav_options o = Threads(state);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), t.data(), t.size());
    state.ResumeTiming();
    int32_t hits = 0;
    const zav_status s = zav_search(buffer.data(), t.size(), buffer.size(), text, 1, 1,
                                    ZAV_SEARCH_PART, &o, &hits, nullptr);
    if (s != ZAV_OK) state.SkipWithError(zav_status_text(s));
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void BM_CallThreadsSearchRare(benchmark::State &state) { Search(state, "qzx"); }
BENCHMARK(BM_CallThreadsSearchRare)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_CallThreadsSearchCommon(benchmark::State &state) { Search(state, "valve"); }
BENCHMARK(BM_CallThreadsSearchCommon)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_CallThreadsStats(benchmark::State &state) {
  const std::string &t = Table();
  std::vector<char> buffer(t.begin(), t.end());
  buffer.resize(t.size() + 8);
  const zav_rect column{0, 5, 0, 5};
  const zav_options o = Threads(state);
  for (auto _ : state) {
    zav_stats_result s;
    if (zav_stats(buffer.data(), t.size(), buffer.size(), &column, &o, &s, nullptr) != ZAV_OK)
      state.SkipWithError("stats failed");
    benchmark::DoNotOptimize(s.sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_CallThreadsStats)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_CallThreadsWhere(benchmark::State &state) {
  const std::string &t = Table();
  std::vector<char> buffer(t.size() + 64);
  const zav_options o = Threads(state);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), t.data(), t.size());
    state.ResumeTiming();
    const zav_status s =
        zav_filter(buffer.data(), t.size(), buffer.size(), "", "", "3>500", &o, nullptr, nullptr);
    if (s != ZAV_OK) state.SkipWithError(zav_status_text(s));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_CallThreadsWhere)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_CallThreadsEmptyParts(benchmark::State &state) {
  const size_t parts = static_cast<size_t>(state.range(0));
  std::vector<int> slots(parts, 0);
  for (auto _ : state) {
    zav::RunParts(parts, [&](size_t i) { slots[i] += 1; });
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(BM_CallThreadsEmptyParts)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_CallThreadsSmallStats(benchmark::State &state) {
  static const std::string small = [] {
    std::string t = zav::bench::MakeTable(kRows);
    const size_t two_mib = size_t{2} << 20;
    const size_t cut = t.find("\r\n", two_mib);
    t.resize(cut == std::string::npos ? t.size() : cut + 2);
    return t;
  }();
  std::vector<char> buffer(small.begin(), small.end());
  buffer.resize(small.size() + 8);
  const zav_rect column{0, 5, 0, 5};
  const zav_options o = Threads(state);
  for (auto _ : state) {
    zav_stats_result s;
    if (zav_stats(buffer.data(), small.size(), buffer.size(), &column, &o, &s, nullptr) != ZAV_OK)
      state.SkipWithError("stats failed");
    benchmark::DoNotOptimize(s.sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(small.size()));
}
BENCHMARK(BM_CallThreadsSmallStats)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace
}  // namespace callthreads_bench
