// The chart component: drawing one chart of 1000 rows x 5 series, as the
// PNG and as the SVG that GSClipWrite puts on the clipboard.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chart.h"
#include "gsw_charts.h"
#include "gswdll.h"
#include "picture.h"

namespace gsw_bench {
namespace {

using gsw::BigChart;

void BM_GswDrawPng(benchmark::State &state) {
  const gsw::Chart c = BigChart(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    gsw::RenderPng(c, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("kind " + std::to_string(c.kind));
}

void BM_GswDrawSvg(benchmark::State &state) {
  const gsw::Chart c = BigChart(static_cast<int>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    gsw::RenderSvg(c, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("kind " + std::to_string(c.kind));
}

// The whole chart as the library draws it: the entry points in their order,
// ending with GSClipWrite (both pictures written and renamed into place).
void BM_GswClipWrite(benchmark::State &state) {
  const gsw::Chart c = BigChart(static_cast<int>(state.range(0)));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gsw_bench_clip";
  setenv("ZAVLIB_CLIPBOARD_DIR", dir.c_str(), 1);
  std::vector<const char *> labels, legends;
  for (const std::string &s : c.labels) labels.push_back(s.c_str());
  for (const std::string &s : c.legends) legends.push_back(s.c_str());
  for (auto _ : state) {
    GSOpenServer("", "C");
    AGOpen();
    const int16_t win = GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
    AGAmp(static_cast<int16_t>(c.rows), static_cast<int16_t>(c.cols), c.values.data());
    AGLabels(static_cast<int16_t>(labels.size()), labels.data());
    AGTitleG(c.title.c_str());
    AGLegend(static_cast<int16_t>(legends.size()), legends.data());
    AGShow(static_cast<int16_t>(c.kind), static_cast<int16_t>(c.style),
           static_cast<int16_t>(c.stats));
    if (GSClipWrite(0.0, 0.0, 1.0, 1.0, 2, 1) != 0) state.SkipWithError("GSClipWrite failed");
    AGReset();
    GSCloseWin(win);
    AGClose();
    GSCloseServer();
  }
  std::filesystem::remove_all(dir);
  state.SetLabel("kind " + std::to_string(c.kind));
}

}  // namespace

BENCHMARK(BM_GswClipWrite)->DenseRange(1, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GswDrawPng)->DenseRange(1, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GswDrawSvg)->DenseRange(1, 11)->Unit(benchmark::kMillisecond);

}  // namespace gsw_bench
