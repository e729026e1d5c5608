// The charts that the chart component's tests draw on every platform (posix:
// tests/gsw_test.cpp over cairo; Windows: tests/win32/gsw_win_test.cpp over
// GDI+), so both backends are held to the same cases.
#ifndef ZAV_TESTS_GSW_CASES_H
#define ZAV_TESTS_GSW_CASES_H

#include <cstdint>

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

}  // namespace gsw

#endif  // ZAV_TESTS_GSW_CASES_H
