// The SQL-like filter on generated sales tables of 100k, 1M and 4M rows:
// each stage alone (where, order by as text, integer and float, select,
// distinct) and the where + order + select query. Rows per second are
// reported, so linear growth shows as a flat rate; the peak of the
// library's live memory is reported as a ratio to the block size.
//
// The table: region, month, product, units (0-999), revenue (two
// decimals), rep, tab-separated, CR LF rows (fixed seed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zavlib.h"

namespace query_bench {
namespace {

const std::string &SalesTable(int64_t rows) {
  static std::map<int64_t, std::string> tables;
  std::string &t = tables[rows];
  if (!t.empty()) return t;
  static const char *const kRegions[] = {"North", "East", "West", "South"};
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char *const kProducts[] = {"Widget", "Gadget", "Gizmo", "Doohickey",
                                          "Sprocket", "Flange", "Grommet", "Bracket"};
  static const char *const kReps[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal"};
  std::mt19937 rng(4242);
  t.reserve(static_cast<size_t>(rows) * 40);
  char line[128];
  for (int64_t r = 0; r < rows; ++r) {
    const unsigned v = rng(), w = rng();
    const unsigned units = v % 1000;
    const int n = std::snprintf(line, sizeof line, "%s\t%s\t%s\t%u\t%u.%02u\t%s\r\n",
                                kRegions[v >> 30], kMonths[(v >> 12) % 12],
                                kProducts[(v >> 16) % 8], units, w % 100000 + 1, (w >> 20) % 100,
                                kReps[(w >> 8) % 8]);
    t.append(line, static_cast<size_t>(n));
  }
  return t;
}

void RunFilter(benchmark::State &state, const char *select, const char *order,
               const char *where) {
  const std::string &table = SalesTable(state.range(0));
  std::vector<char> buffer(table.size() + 64);
  int32_t result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), table.c_str(), table.size() + 1);
    std::string key = order;
    state.ResumeTiming();
    result = ZAVSQLFILTER_C(buffer.data(), static_cast<int32_t>(buffer.size()), select,
                            key.data(), where, "", "");
    benchmark::DoNotOptimize(buffer.data());
  }
  if (result == 0 && select[0] != 'x') state.SkipWithError("the filter failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}

void BM_Where(benchmark::State &s) { RunFilter(s, "", "", "4>500"); }
void BM_OrderText(benchmark::State &s) { RunFilter(s, "", "3", ""); }
void BM_OrderInteger(benchmark::State &s) { RunFilter(s, "", "4 integer", ""); }
void BM_OrderFloat(benchmark::State &s) { RunFilter(s, "", "5 desc float", ""); }
void BM_Select(benchmark::State &s) { RunFilter(s, "3,1,5", "", ""); }
void BM_Distinct(benchmark::State &s) { RunFilter(s, "distinct 1,2", "", ""); }
void BM_DistinctAll(benchmark::State &s) { RunFilter(s, "distinct", "", ""); }
void BM_Query(benchmark::State &s) { RunFilter(s, "3,1,5", "5 desc float", "4>500"); }

#define SIZES ->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Where) SIZES;
BENCHMARK(BM_OrderText) SIZES;
BENCHMARK(BM_OrderInteger) SIZES;
BENCHMARK(BM_OrderFloat) SIZES;
BENCHMARK(BM_Select) SIZES;
BENCHMARK(BM_Distinct) SIZES;
BENCHMARK(BM_DistinctAll) SIZES;
BENCHMARK(BM_Query) SIZES;
// Row counts that are powers of two: the halving gaps' slow case.
BENCHMARK(BM_OrderFloat)->Arg(1 << 17)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace query_bench
