// The string search over the generated table of table.h (1M rows of 6
// columns), in MB/s of block text: a rare text (95 rows) and one on 5.6 % of
// the rows, anywhere in the cell without regard to case, and a whole-cell
// search. Each iteration refills the block (untimed): the search replaces
// it by its match list.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "table.h"
#include "zavlib.h"

namespace search_bench {
namespace {

void Search(benchmark::State &state, const char *text, int16_t option) {
  static const std::string table = zav::bench::MakeTable(1000000);
  std::vector<char> buffer(table.size() + 64);
  int32_t hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), table.c_str(), table.size() + 1);
    state.ResumeTiming();
    hits = ZAVSEARCHSTRING_C(buffer.data(), static_cast<int32_t>(buffer.size()), text, 1, 1,
                             option, "");
  }
  state.counters["hits"] = hits;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}

void BM_SearchRarePart(benchmark::State &state) { Search(state, "17.25", 4); }
void BM_SearchFrequentPart(benchmark::State &state) { Search(state, "-4", 4); }
void BM_SearchWholeCell(benchmark::State &state) { Search(state, "K17", 0); }
void BM_SearchFrequentPartByColumn(benchmark::State &state) { Search(state, "-4", 5); }

BENCHMARK(BM_SearchRarePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFrequentPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWholeCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFrequentPartByColumn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace search_bench
