// Throughput of the cell index, the sort index, the passes that tell a
// block's shape, the four aggregates and the modern statistics, in MB/s of
// block text (SetBytesProcessed), over the generated tables of table.h with
// 100 000 and 1 000 000 rows of 6 columns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cellindex.h"
#include "cellwalk.h"
#include "sortindex.h"
#include "datablock.h"
#include "platform.h"
#include "table.h"
#include "threads.h"
#include "zav.h"
#include "zavlib.h"

namespace core_bench {
namespace {

// One table per row count, built once.
const std::string &Table(int64_t rows) {
  static std::map<int64_t, std::string> tables;
  auto it = tables.find(rows);
  if (it == tables.end()) it = tables.emplace(rows, zav::bench::MakeTable(rows)).first;
  return it->second;
}

int16_t Swallow(void *, const char *, const char *, uint32_t) { return 1; }

void BM_BuildFilterDataIndex(benchmark::State &state) {
  const std::string &text = Table(state.range(0));
  zav::FilterInit("");
  for (auto _ : state) {
    const HGLOBAL h = zav::BuildFilterDataIndex(text.c_str());
    if (h == 0) state.SkipWithError("no memory for the index");
    benchmark::DoNotOptimize(h);
    GlobalFree(h);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_BuildSortFilterDataIndex(benchmark::State &state) {
  const std::string &text = Table(state.range(0));
  zav::FilterInit("");
  for (auto _ : state) {
    const HGLOBAL h = zav::BuildSortFilterDataIndex(text.c_str(), 3);
    if (h == 0) state.SkipWithError("no memory for the index");
    benchmark::DoNotOptimize(h);
    GlobalFree(h);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Extent, rows and columns in the one pass of the scanner (the length
// given, as the modern calls know it), on the calling thread.
void BM_ShapeOf(benchmark::State &state) {
  const std::string &text = Table(state.range(0));
  zav::FilterInit("");
  for (auto _ : state) {
    const zav::TableShape shape = zav::ShapeOf(text.c_str(), static_cast<int32_t>(text.size()));
    benchmark::DoNotOptimize(shape);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The modern shape with its zero check and ragged rows, on 1 thread and on
// 8 (the table cut into parts read side by side).
void BM_TableShape(benchmark::State &state) {
  const std::string &text = Table(state.range(0));
  const zav_options o{'\t', static_cast<int32_t>(state.range(1)), 0};
  for (auto _ : state) {
    zav_shape shape;
    if (zav_table_shape(text.data(), text.size(), &o, &shape) != ZAV_OK)
      state.SkipWithError("shape failed");
    benchmark::DoNotOptimize(shape);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The whole modern call of the statistics of one column as zav makes it:
// zero check, end repair, shape, the walk; 1 and 8 threads.
void BM_ModernStatsOneColumn(benchmark::State &state) {
  const std::string &text = Table(state.range(0));
  std::vector<char> buffer(text.begin(), text.end());
  buffer.resize(text.size() + 8);
  const zav_options o{'\t', static_cast<int32_t>(state.range(1)), 0};
  const zav_rect column{0, 4, 0, 4};
  for (auto _ : state) {
    zav_stats_result s;
    if (zav_stats(buffer.data(), text.size(), buffer.size(), &column, &o, &s, nullptr) != ZAV_OK)
      state.SkipWithError("stats failed");
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

using AggregateFn = ZavAggregate;

// The whole export over rows srow..erow and columns scol..ecol (0 and 0:
// all): end repair, range check, the pass over the cells, the result text.
// The buffer is refilled (untimed) before each call, since the call replaces
// the table by its result.
void RunAggregate(benchmark::State &state, AggregateFn fn, int32_t srow = 0, int32_t scol = 0,
                  int32_t erow = 0, int32_t ecol = 0) {
  const std::string &text = Table(state.range(0));
  std::vector<char> buffer(text.size() + 64);
  ZavSetMessageHook(&Swallow, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        fn(buffer.data(), static_cast<int32_t>(buffer.size()), srow, scol, erow, ecol, ""));
  }
  ZavSetMessageHook(nullptr, nullptr);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_GetSum(benchmark::State &state) { RunAggregate(state, ZAVGETSUM_C); }
// One column (the prices) and the first ten rows: what the walk reads when
// the rectangle is a small part of the table.
void BM_GetSumOneColumn(benchmark::State &state) { RunAggregate(state, ZAVGETSUM_C, 0, 4, 0, 4); }
void BM_GetSumTenRows(benchmark::State &state) { RunAggregate(state, ZAVGETSUM_C, 1, 0, 10, 0); }
void BM_GetAverage(benchmark::State &state) { RunAggregate(state, ZAVGETAVERAGE_C); }
void BM_GetMax(benchmark::State &state) { RunAggregate(state, ZAVGETMAX_C); }
void BM_GetMin(benchmark::State &state) { RunAggregate(state, ZAVGETMIN_C); }

#define ZAV_TABLE_SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BuildFilterDataIndex) ZAV_TABLE_SIZES;
BENCHMARK(BM_BuildSortFilterDataIndex) ZAV_TABLE_SIZES;
BENCHMARK(BM_ShapeOf) ZAV_TABLE_SIZES;
BENCHMARK(BM_TableShape)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ModernStatsOneColumn)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GetSum) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetSumOneColumn) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetSumTenRows) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetAverage) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetMax) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetMin) ZAV_TABLE_SIZES;

}  // namespace
}  // namespace core_bench
