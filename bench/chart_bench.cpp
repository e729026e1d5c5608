// A chart of a small range at the top of a large table: 20 rows of two
// columns of the generated table (table.h), drawn as a bar chart with
// labels and a legend through the modern API. The series read the table
// only as far as the range's last row, so the time should stay that of the
// small chart whatever the table's size. ChartTopRange/N: a table of N
// rows. The chart component is the one of this build.
//
//   zav_bench --benchmark_filter=Chart
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "table.h"
#include "zav.h"

namespace chart_bench {
namespace {

void ChartTopRange(benchmark::State &state) {
  const std::string table = zav::bench::MakeTable(state.range(0));
  const std::filesystem::path clipboard =
      std::filesystem::temp_directory_path() / "zav_chart_bench_clip";
  setenv("ZAVLIB_MODULE_PATH", ZAV_GSW_DIR, 1);
  setenv("ZAVLIB_CLIPBOARD_DIR", clipboard.c_str(), 1);
  // The chart only reads the table: one copy serves every run.
  std::vector<char> buffer(table.begin(), table.end());
  buffer.resize(table.size() + 4096, 0);
  zav_chart chart{};
  chart.kind = ZAV_CHART_BAR;
  chart.range = "C2:D21";
  chart.label_column = "B";
  chart.legend_row = "1";
  zav_options o{};
  o.separator = '\t';
  o.threads = 1;
  for (auto _ : state) {
    zav_result r{};
    if (zav_draw_chart(buffer.data(), table.size(), buffer.size(), &chart, &o, &r) != ZAV_OK) {
      state.SkipWithError("the chart was not drawn");
      break;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(clipboard, ec);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(table.size()));
}

}  // namespace

BENCHMARK(ChartTopRange)->Arg(10000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

}  // namespace chart_bench
