// The chart model of libgswdll and the drawing entry points.
//
// The 18 entry points of gswdll.h collect one chart (values, labels, legend
// names, titles, colours, scatter positions); AGShow fixes its kind, style
// bits and statistics flags; GSClipWrite draws it, 800 x 600, in each format
// the platform's clipboard takes (posix: PNG and SVG in the clipboard folder;
// Windows: a bitmap, a metafile and PNG bytes), every one from the same
// layout code over the platform's canvas.
//
// Chart kinds (AGShow's first argument) and how the value array is read
// (rows x cols, row after row):
//
//   1  2-D pie       one slice per row (the row's value); values <= 0 get no
//                    slice and are counted in a note under the chart
//   2  3-D pie       the same, tilted, with a rim
//   3  2-D bar       categories = rows, one bar per column (series)
//   4  3-D bar       the same with depth
//   5  Gantt         each row a task; column 1 its start, column 2 its end
//                    (further pairs 3-4, 5-6 ... are further periods of the
//                    task in the next series colours; a lone last column is
//                    left out; a one-column range gives bars from 0 to the
//                    value); an end before its start is drawn start-to-end
//   6  line          categories along x, one line per column
//   7  logarithmic   a line chart on a log10 y axis; values <= 0 are left
//                    out: the line breaks there, a hollow cross sits on the
//                    x axis, and a note under the chart counts them
//   8  area          filled from zero (overlapping, translucent)
//   9  scatter       x from AGDist (row number when none came), one point
//                    set per column
//  10  polar         rows at equal angles clockwise from 12 o'clock, the
//                    value as radius (values < 0 are left out and counted)
//  11  high-low-close  column 1 high, column 2 low, column 3 close (a tick to
//                    the right), column 4 open if present (a tick to the
//                    left); further columns are left out
//
// Style bits (AGShow's second argument) per kind; bits not listed for a kind
// have no effect on it:
//
//   bit     pie (1,2)        bar (3,4)         Gantt (5)       line, log (6,7)
//   0x0001  slices numbered  categories        tasks numbered  categories
//           1, 2 ... (when   numbered 1, 2 ... 1, 2 ...        numbered 1, 2 ...
//           no labels came)  (when no labels came, every kind)
//   0x0004  -                grid lines        vertical grid   grid lines
//   0x0008  -                a marker on top   diamonds at     point markers
//                            of every bar      start and end
//   0x0010  -                -                 -               value labels
//   0x0400  -                mean line per     -               -
//                            series (dashed)
//   0x0800  labels outside   horizontal bars   -               -
//           with leader lines
//   0x1000  percentages on   percentage scale: -               -
//           the slices       each category's
//                            values as % of its total
//   0x2000  -                stacked bars      -               lines joining the
//                                                              points (else
//                                                              markers only)
//   0x4000  -                value labels      "start-end"     -
//                                              beside the bar
//
//   bit     area (8)         scatter (9)       polar (10)      high-low-close (11)
//   0x0001  categories       -                 spokes          categories
//           numbered                           numbered        numbered
//   0x0004  grid lines       grid on x and y   rings and       grid lines
//                                              spokes
//   0x0008  point markers    point markers     point markers   a dot on the close
//                            (else points
//                            joined by lines)
//   0x0010  -                -                 value labels    -
//   0x1000  -                -                 -               close ticks
//   0x2000  stacked areas    -                 the closed      a line through the
//                                              outline joining closes
//                                              the points (else
//                                              markers only)
//   0x4000  -                -                 -               close values printed
//
// Statistics flags (AGShow's third argument), drawn per series in its colour
// for line, log, scatter and high-low-close (there of the close column):
//
//   1  mean: a dashed horizontal line at the mean, labelled "mean"
//   2  minimum and maximum: dotted horizontal lines
//   4  trend: the least-squares line (on the log chart fitted to log10 y)
//   8  moving average over the last 5 points, a thick translucent line
//
// Colours: AGClr's values are indices into the 16-colour standard palette
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
// 8 dark grey, 9 light blue, 10 light green, 11 light cyan, 12 light red,
// 13 light magenta, 14 yellow, 15 white); series k (a pie's slice k) takes
// colour k mod n of the n given. Without AGClr the series take 1, 4, 2, 5,
// 6, 3, 9, 12, 10, 13, 8, 11, 14, 0, 7 in turn.
//
// Titles: AGTitleG above the chart, AGTitleX under the x axis, AGTitleY
// turned along the y axis. Labels (AGLabels) name the categories (the slices,
// the tasks, the spokes); legend names (AGLegend) name the series in a box at
// the right (a pie's box names its slices).
#ifndef ZAV_GSW_CHART_H
#define ZAV_GSW_CHART_H

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "gswdll.h"

namespace gsw {

enum StyleBit : uint16_t {
  kNumbered = 0x0001,
  kGrid = 0x0004,
  kMarkers = 0x0008,
  kPointValues = 0x0010,
  kMeanLine = 0x0400,
  kOutside = 0x0800,   // pie: labels outside
  kHorizontal = 0x0800,  // bar: horizontal bars
  kPercent = 0x1000,   // pie: percentages; bar: percentage scale
  kCloseTicks = 0x1000,  // high-low-close
  kStacked = 0x2000,   // bar, area
  kJoined = 0x2000,    // line, log, polar; high-low-close: close line
  kValueLabels = 0x4000,
};

enum StatFlag : uint16_t {
  kStatMean = 1,
  kStatMinMax = 2,
  kStatTrend = 4,
  kStatMovingAverage = 8,
};

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// One chart as the entry points collected it. Texts are UTF-8 already.
struct Chart {
  int kind = 0;
  uint16_t style = 0;
  uint16_t stats = 0;
  int rows = 0;
  int cols = 0;
  std::vector<double> values;  // rows x cols, row after row
  std::vector<std::string> labels;
  std::vector<std::string> legends;
  std::string title, xtitle, ytitle;
  std::vector<int> colors;   // palette indices, as given
  std::vector<double> dist;  // scatter x positions

  double At(int row, int col) const { return values[static_cast<size_t>(row) * cols + col]; }
};

// The standard palette; an index outside 0-15 is taken modulo 16.
Rgb Palette(int index);
// The colour of series (or slice) k.
Rgb SeriesColor(const Chart &chart, int k);

// Draws the whole picture on `cv`, which covers width x height units.
void Draw(Canvas *cv, const Chart &chart, double width, double height);

// A host text as UTF-8 that the canvas accepts: valid UTF-8 is kept, anything
// else is read as Windows-1252; control characters become spaces; at most
// 255 bytes of the input are used.
std::string CleanText(const char *text);

}  // namespace gsw

#endif  // ZAV_GSW_CHART_H
