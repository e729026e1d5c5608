// The charts that the chart component's tests draw on every platform (posix:
// tests/gsw_test.cpp over cairo; Windows: tests/win32/gsw_win_test.cpp over
// GDI+), so both backends are held to the same cases.
#ifndef ZAV_TESTS_GSW_CASES_H
#define ZAV_TESTS_GSW_CASES_H

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "chart.h"

namespace gsw {

inline uint32_t Rgb24(int palette_index) {
  const Rgb c = Palette(palette_index);
  auto byte = [](double v) { return static_cast<uint32_t>(v * 255 + 0.5); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// A chart of every kind over the same small table: 6 rows, 4 columns (for
// Gantt two periods: start, end, start, end; for high-low-close high, low,
// close, open), with legend names and the colours blue, red, green, brown.
inline Chart Sample(int kind) {
  Chart c;
  c.kind = kind;
  c.rows = 6;
  c.cols = 4;
  c.values = {12, 8, 10, 9,  30, 20, 25, 22, 18, 11, 15, 12,
              25, 14, 20, 16, 40, 28, 35, 30, 22, 15, 19, 17};
  if (kind == kGantt)
    c.values = {0, 4, 1, 5,  3, 9, 4, 10, 8, 14, 9, 16,
                12, 18, 13, 20, 15, 22, 18, 24, 20, 26, 23, 27};
  if (kind == kPie2D || kind == kPie3D) {
    c.cols = 1;
    c.values = {12, 30, 18, 25, 40, 22};
  }
  c.legends = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};
  c.colors = {1, 4, 2, 6};
  c.title = "Title";
  c.xtitle = "X";
  c.ytitle = "Y";
  if (kind == kScatter) c.dist = {0, 1, 2, 3, 4, 5};
  return c;
}

// The always-on bits of each kind's translation (what a plain chart of the
// library gets).
inline uint16_t BaseStyle(int kind) {
  switch (kind) {
    case kLine: case kLog: case kPolar: return kJoined;
    case kScatter: return kMarkers;
    case kHighLowClose: return kCloseTicks;
    default: return 0;
  }
}

// Sample(kind) drawn so that each series shows its colour in filled shapes
// (markers on, and the close line of high-low-close), and how many of its
// colours the chart shows: Gantt draws two periods, high-low-close two
// colours (bars, close).
inline Chart ColourSample(int kind) {
  Chart c = Sample(kind);
  c.style = BaseStyle(kind) | kMarkers | (kind == kHighLowClose ? kJoined : 0);
  return c;
}
inline int ColoursShown(int kind) { return kind == kGantt || kind == kHighLowClose ? 2 : 4; }

// A style bit (added to the kind's base style) or a statistics flag that
// must change the picture.
struct BitCase {
  int kind;
  uint16_t style;  // the bit added to the kind's base style
  uint16_t stats;  // or the flag added
};

inline const BitCase kBitCases[] = {
  {kPie2D, kNumbered, 0}, {kPie2D, kOutside, 0}, {kPie2D, kPercent, 0},
  {kPie3D, kNumbered, 0}, {kPie3D, kOutside, 0}, {kPie3D, kPercent, 0},
  {kBar2D, kNumbered, 0}, {kBar2D, kGrid, 0}, {kBar2D, kMarkers, 0},
  {kBar2D, kMeanLine, 0}, {kBar2D, kHorizontal, 0}, {kBar2D, kPercent, 0},
  {kBar2D, kStacked, 0}, {kBar2D, kValueLabels, 0},
  {kBar3D, kNumbered, 0}, {kBar3D, kGrid, 0}, {kBar3D, kMarkers, 0},
  {kBar3D, kMeanLine, 0}, {kBar3D, kHorizontal, 0}, {kBar3D, kPercent, 0},
  {kBar3D, kStacked, 0}, {kBar3D, kValueLabels, 0},
  {kGantt, kNumbered, 0}, {kGantt, kGrid, 0}, {kGantt, kMarkers, 0},
  {kGantt, kValueLabels, 0},
  {kLine, kNumbered, 0}, {kLine, kGrid, 0}, {kLine, kMarkers, 0},
  {kLine, kPointValues, 0}, {kLine, kJoined, 0},
  {kLine, 0, kStatMean}, {kLine, 0, kStatMinMax}, {kLine, 0, kStatTrend},
  {kLine, 0, kStatMovingAverage},
  {kLog, kNumbered, 0}, {kLog, kGrid, 0}, {kLog, kMarkers, 0},
  {kLog, kPointValues, 0}, {kLog, kJoined, 0},
  {kLog, 0, kStatMean}, {kLog, 0, kStatMinMax}, {kLog, 0, kStatTrend},
  {kLog, 0, kStatMovingAverage},
  {kArea, kNumbered, 0}, {kArea, kGrid, 0}, {kArea, kMarkers, 0}, {kArea, kStacked, 0},
  {kScatter, kGrid, 0}, {kScatter, kMarkers, 0},
  {kScatter, 0, kStatMean}, {kScatter, 0, kStatMinMax}, {kScatter, 0, kStatTrend},
  {kScatter, 0, kStatMovingAverage},
  {kPolar, kNumbered, 0}, {kPolar, kGrid, 0}, {kPolar, kMarkers, 0},
  {kPolar, kPointValues, 0}, {kPolar, kJoined, 0},
  {kHighLowClose, kNumbered, 0}, {kHighLowClose, kGrid, 0}, {kHighLowClose, kMarkers, 0},
  {kHighLowClose, kCloseTicks, 0}, {kHighLowClose, kJoined, 0},
  {kHighLowClose, kValueLabels, 0}, {kHighLowClose, 0, kStatMovingAverage},
};

// Every kind at 1000 rows x 5 series, and with one row (plain, all zero,
// not finite) and with none.
inline std::vector<Chart> OddCharts() {
  std::vector<Chart> charts;
  Chart big = Sample(kLine);
  big.rows = 1000;
  big.cols = 5;
  big.values.resize(5000);
  for (size_t i = 0; i < big.values.size(); ++i) big.values[i] = static_cast<double>((i * 7919) % 1000);
  for (int j = 0; j < 1000; ++j) big.labels.push_back("row " + std::to_string(j));
  for (int kind = kPie2D; kind <= kHighLowClose; ++kind) {
    big.kind = kind;
    charts.push_back(big);
    Chart one = Sample(kind);
    one.rows = 1;
    one.values.resize(one.cols);
    charts.push_back(one);
    std::fill(one.values.begin(), one.values.end(), 0.0);
    charts.push_back(one);
    std::fill(one.values.begin(), one.values.end(), NAN);
    charts.push_back(one);
    Chart none = Sample(kind);
    none.rows = 0;
    none.values.clear();
    charts.push_back(none);
  }
  return charts;
}

// Every kind over values at the ends of the double range, every bit set.
inline std::vector<Chart> ExtremeCharts() {
  const double extremes[][4] = {
      {1e308, -1e308, 1e308, -1e308},
      {1e-308, 4e-320, 1e-300, 2e-310},
      {INFINITY, -INFINITY, NAN, 1},
      {1e15, 1e15 + 1, 1e15 + 2, 1e15},
      {-5, -5, -5, -5},
      {5e-324, 1e-323, 5e-324, 1e-323},
      {1e308, 1e308, 1e308, 1e308},
  };
  std::vector<Chart> charts;
  for (int kind = kPie2D; kind <= kHighLowClose; ++kind) {
    for (const auto &row : extremes) {
      Chart c = Sample(kind);
      for (size_t i = 0; i < c.values.size(); ++i) c.values[i] = row[i % 4];
      c.dist = {row[0], row[1], row[2], row[3], 0, 1};
      c.style = 0xFFFF;
      c.stats = 0xFFFF;
      charts.push_back(c);
    }
  }
  return charts;
}

// Random charts of every shape: odd counts, special values, random bytes as
// texts, all bits set at random; the same ones on every run.
inline std::vector<Chart> RandomCharts() {
  std::mt19937 rng(20261222);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const double specials[] = {0, -0.0, 1, -1, 1e308, -1e308, INFINITY, -INFINITY, NAN, 5e-324, 1e15};
  std::vector<Chart> charts;
  for (int it = 0; it < 60; ++it) {
    Chart c;
    c.kind = 1 + pick(11);
    c.rows = pick(5) == 0 ? pick(3) : pick(40);
    c.cols = pick(5) == 0 ? pick(2) : 1 + pick(6);
    c.values.resize(static_cast<size_t>(c.rows) * c.cols);
    for (double &v : c.values) v = pick(3) == 0 ? specials[pick(11)] : (pick(2000) - 500) / 7.0;
    std::string bytes;
    for (int i = 0, n = pick(45); i < n; ++i) {
      bytes.clear();
      for (int k = 0, len = pick(30); k < len; ++k) bytes += static_cast<char>(1 + pick(255));
      (pick(2) ? c.labels : c.legends).push_back(CleanText(bytes.c_str()));
    }
    c.title = CleanText(bytes.c_str());
    for (int i = 0, n = pick(5); i < n; ++i) c.colors.push_back(pick(100) - 50);
    for (int j = 0; j < c.rows; ++j) c.dist.push_back(pick(4) == 0 ? specials[pick(11)] : pick(100));
    c.style = static_cast<uint16_t>(rng());
    c.stats = static_cast<uint16_t>(rng());
    charts.push_back(c);
  }
  return charts;
}

}  // namespace gsw

#endif  // ZAV_TESTS_GSW_CASES_H
