// The chart that the chart component's benchmarks draw on every platform
// (bench/gsw_bench.cpp over cairo, bench/win32/gsw_win_bench.cpp over GDI+):
// 1000 rows x 5 series (pies: 1000 slices) with grid, markers and lines.
#ifndef ZAV_BENCH_GSW_CHARTS_H
#define ZAV_BENCH_GSW_CHARTS_H

#include <cmath>
#include <string>

#include "chart.h"

namespace gsw {

inline Chart BigChart(int kind) {
  Chart c;
  c.kind = kind;
  c.rows = 1000;
  c.cols = kind <= kPie3D ? 1 : 5;
  c.style = kGrid | kMarkers | kJoined;
  c.stats = kind == kLine ? kStatMean | kStatTrend : 0;
  for (int j = 0; j < c.rows; ++j) {
    c.labels.push_back("row " + std::to_string(j + 1));
    for (int k = 0; k < c.cols; ++k) c.values.push_back(50 + 40 * std::sin(j * 0.01 * (k + 1)));
  }
  c.legends = {"one", "two", "three", "four", "five"};
  c.title = "Benchmark";
  return c;
}

}  // namespace gsw

#endif  // ZAV_BENCH_GSW_CHARTS_H
