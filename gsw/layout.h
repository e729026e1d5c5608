// The layout helpers shared by every chart kind, drawn on a Canvas: text, scales and ticks, the
// frame of an axis chart (title, legend, axes, grid, category labels),
// markers and the statistics lines.
#ifndef ZAV_GSW_LAYOUT_H
#define ZAV_GSW_LAYOUT_H

#include <string>
#include <vector>

#include <numbers>

#include "canvas.h"
#include "chart.h"

namespace gsw {

constexpr double kPi = std::numbers::pi;

Rgb Mix(Rgb a, Rgb b, double t);  // t = 0 gives a, 1 gives b
void SetFont(Canvas *cv, double size, bool bold = false);
double TextWidth(Canvas *cv, const std::string &s);
// Draws `s` with its anchor at (x, y): ha 0 left, 0.5 centre, 1 right; va 0
// top, 0.5 middle, 1 bottom. `angle` turns the text about the anchor.
void DrawText(Canvas *cv, const std::string &s, double x, double y, double ha, double va,
              double angle = 0.0);
// `s` cut with an ellipsis to at most `width` units.
std::string FitText(Canvas *cv, const std::string &s, double width);

// A value number as a short text (at most 2 decimals, or 3 significant
// digits below 1).
std::string ValueText(double v);

// A value axis: linear with "nice" ticks, or log10 with decades.
struct Scale {
  double lo = 0, hi = 1;
  std::vector<double> ticks;
  int decimals = 0;
  bool log = false;
  double Fraction(double v) const;  // 0 at lo, 1 at hi
  std::string TickText(double v) const;
};
Scale LinearScale(double lo, double hi, bool include_zero, int target_ticks = 6);
Scale LogScale(double min_positive, double max);

struct LegendItem {
  std::string name;
  Rgb color;
  int marker = -1;  // marker shape, -1 for none
  bool line = false;
  double line_width = 2;
  double alpha = 1;
};

// The layout of an axis chart.
struct AxisLayout {
  Scale value;
  bool horizontal = false;  // values along x, categories down the y axis
  int categories = 0;       // category slots; 0 for a numeric category axis
  Scale numeric;            // the numeric category (x) axis when categories = 0
  std::vector<std::string> cat_labels;  // one per slot, may be empty
  bool grid = false;
  bool both_grids = false;  // also lines at the category ticks
  double depth = 0;         // 3-D depth in units
  std::string note;         // a small note under the chart
  double right_pad = 0;     // room kept free right of the plot
};

class Plot {
 public:
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the plot rectangle
  AxisLayout axes;
  // Pixel of a value along the value axis.
  double Value(double v) const;
  // Pixel of a category position (slot units, 0 to categories, or a
  // numeric x) along the category axis.
  double Category(double c) const;
  void Point(double c, double v, double *x, double *y) const;
  double SlotSize() const;  // pixels of one category slot
  // The clip of the plot's contents: the plot with a margin (and the 3-D
  // depth); Clip narrows the canvas's clip to it.
  void ClipArea(double *x, double *y, double *w, double *h) const;
  void Clip(Canvas *cv) const;
};

// Fills the background, draws title, axis titles, legend, grid, axes, ticks
// and category labels, and returns the plot rectangle.
Plot DrawFrame(Canvas *cv, const Chart &chart, AxisLayout axes,
               const std::vector<LegendItem> &legend, double width, double height);

// The title at the top (returns the height it took) and the legend box at
// the right edge (returns its width, 0 for none). `top` is where it starts.
double DrawTitle(Canvas *cv, const Chart &chart, double width);
double LegendWidth(Canvas *cv, const std::vector<LegendItem> &legend);
void DrawLegend(Canvas *cv, const std::vector<LegendItem> &legend, double right, double top);
void DrawNote(Canvas *cv, const std::string &note, double x, double y);

// Series k's marker shape at (x, y).
void DrawMarker(Canvas *cv, int shape, double x, double y, double radius);
// The legend item of column k: its name (if any came), colour and marker.
std::vector<LegendItem> SeriesLegend(const Chart &chart, int series, bool markers, bool lines);
// The category label of slot i: the label text, or its number when the
// numbering bit is set.
std::string CategoryLabel(const Chart &chart, int i);

// The statistics lines of one series: xs and ys are its points (xs in
// category units), `log` marks a log scale (values <= 0 left out).
void DrawStatistics(Canvas *cv, const Plot &plot, uint16_t stats, const std::vector<double> &xs,
                    const std::vector<double> &ys, Rgb color, bool log);

}  // namespace gsw

#endif  // ZAV_GSW_LAYOUT_H
