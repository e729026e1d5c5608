// Throughput of the cell index, the sort index and the four aggregates, in
// MB/s of block text (SetBytesProcessed), over the generated tables of
// table.h with 100 000 and 1 000 000 rows of 6 columns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cellindex.h"
#include "datablock.h"
#include "platform.h"
#include "table.h"
#include "zavlib.h"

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

using AggregateFn = ZavAggregate;

// The whole export: end repair, range check, cell index, the pass over every
// cell, the result text. The buffer is refilled (untimed) before each call,
// since the call replaces the table by its result.
void RunAggregate(benchmark::State &state, AggregateFn fn) {
  const std::string &text = Table(state.range(0));
  std::vector<char> buffer(text.size() + 64);
  ZavSetMessageHook(&Swallow, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        fn(buffer.data(), static_cast<int32_t>(buffer.size()), 0, 0, 0, 0, ""));
  }
  ZavSetMessageHook(nullptr, nullptr);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_GetSum(benchmark::State &state) { RunAggregate(state, ZAVGETSUM_C); }
void BM_GetAverage(benchmark::State &state) { RunAggregate(state, ZAVGETAVERAGE_C); }
void BM_GetMax(benchmark::State &state) { RunAggregate(state, ZAVGETMAX_C); }
void BM_GetMin(benchmark::State &state) { RunAggregate(state, ZAVGETMIN_C); }

#define ZAV_TABLE_SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BuildFilterDataIndex) ZAV_TABLE_SIZES;
BENCHMARK(BM_BuildSortFilterDataIndex) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetSum) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetAverage) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetMax) ZAV_TABLE_SIZES;
BENCHMARK(BM_GetMin) ZAV_TABLE_SIZES;

}  // namespace
