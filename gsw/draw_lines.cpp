// Line, logarithmic, area and scatter charts: one polyline or point set per
// column. Category charts place row j at the middle of slot j (j + 0.5), so
// points line up with their labels; the scatter chart has a numeric x axis.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "layout.h"
#include "draw.h"

namespace gsw {
namespace {

// Turns a chart's rows and columns into curves, filled bands or point sets inside a framed plot.
// The three drawing functions work in the same order: scan the values for the axis range, fill an
// AxisLayout, let DrawFrame return the Plot that maps data to canvas positions, then paint series
// by series under the plot's clip. The frame has to come first, because positions and marker sizes
// are derived from the Plot. Line and scatter charts skip values that are not finite, while the
// area chart counts them as zero.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kInk{0.15, 0.15, 0.15};
const char kLeq[] = "\xE2\x89\xA4";  // the sign "less than or equal"

// Whether a value axis from lo to hi should start at zero: when the values
// do not sit far from it.
bool NearZero(double lo, double hi) {
  if (lo <= 0 && hi >= 0) return true;
  // Positive data starts at zero when its low end is under half its high end: 40 to 100 does, 60
  // to 100 does not. The next test mirrors this for negative data.
  if (lo > 0) return lo < hi * 0.5;
  return hi > lo * 0.5;
}

double MarkerRadius(double spacing) { return std::clamp(spacing * 0.35, 2.0, 4.5); }

// Value labels above the points of one series, skipping a label that would
// overlap the one before.
void PointValues(Canvas *cv, const std::vector<double> &px, const std::vector<double> &py,
                 const std::vector<double> &values) {
  SetFont(cv, 10);
  cv->SetColor(kInk);
  double last_right = -1e9;
  for (size_t i = 0; i < px.size(); ++i) {
    const std::string text = ValueText(values[i]);
    const double w = TextWidth(cv, text);
    // The points must come in rising x, as DrawLines collects them. After a label ending at 110
    // the next may begin at 112; last_right moves only for drawn labels, so a skipped one blocks
    // nothing.
    if (px[i] - w / 2 < last_right + 2) continue;
    DrawText(cv, text, px[i], py[i] - 7, 0.5, 1);
    last_right = px[i] + w / 2;
  }
}

}  // namespace

void DrawLines(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows, m = c.cols;
  const bool log = c.kind == kLog;
  // These stay crossed (lo > hi) when no value can be drawn; the linear axis then falls back to 0
  // to 1.
  double lo = INFINITY, hi = -INFINITY;
  int left_out = 0;
  for (double v : c.values) {
    if (!std::isfinite(v)) continue;
    if (log && v <= 0) {
      ++left_out;
      continue;
    }
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if ((c.style & kPointValues) && !log && lo < hi) hi += (hi - lo) * 0.06;  // room for labels
  AxisLayout axes;
  if (log)
    axes.value = LogScale(lo, hi);
  else
    axes.value = lo <= hi ? LinearScale(lo, hi, NearZero(lo, hi)) : LinearScale(0, 1, true);
  axes.categories = n;
  for (int j = 0; j < n; ++j) axes.cat_labels.push_back(CategoryLabel(c, j));
  axes.grid = c.style & kGrid;
  if (left_out > 0)
    axes.note = std::to_string(left_out) + (left_out == 1 ? " value " : " values ") + kLeq +
                " 0 left out";
  const bool joined = c.style & kJoined;
  // Without a joining line the markers are forced on, or the series would not show at all.
  const bool markers = (c.style & kMarkers) || !joined;
  const Plot plot =
      DrawFrame(cv, c, axes, SeriesLegend(c, m, markers, joined), width, height);

  cv->Save();
  plot.Clip(cv);
  const double radius = MarkerRadius(plot.SlotSize());
  std::vector<std::vector<double>> label_x(m), label_y(m), label_v(m);
  for (int k = 0; k < m; ++k) {
    const Rgb color = SeriesColor(c, k);
    std::vector<double> xs, ys, px, py, vs;
    for (int j = 0; j < n; ++j) {
      const double v = c.At(j, k);
      if (!std::isfinite(v)) continue;
      if (log && v <= 0) {
        // Left out: a hollow cross on the x axis marks the place.
        const double x = plot.Category(j + 0.5), y = plot.y1 - 5;
        // The centre is 5 units above the plot's lower edge and the arms reach 4, so the clip does
        // not cut the cross.
        cv->SetColor(color);
        cv->SetLineWidth(1.5);
        cv->MoveTo(x - 4, y - 4);
        cv->LineTo(x + 4, y + 4);
        cv->MoveTo(x + 4, y - 4);
        cv->LineTo(x - 4, y + 4);
        cv->Stroke();
        continue;
      }
      double x, y;
      plot.Point(j + 0.5, v, &x, &y);
      // Kept in slot units, not canvas units, for the gap test below and for DrawStatistics.
      xs.push_back(j + 0.5);
      ys.push_back(v);
      px.push_back(x);
      py.push_back(y);
      vs.push_back(v);
    }
    if (joined) {
      cv->SetColor(color);
      cv->SetLineWidth(2);
      cv->SetLineJoin(LineJoin::kRound);
      // The line breaks where a point is missing.
      for (size_t i = 0; i < xs.size(); ++i) {
        // Neighbouring rows are 1 apart. With row 2 missing, rows 1 and 3 sit at 1.5 and 3.5, a
        // step of 2, so a new piece starts at row 3.
        if (i == 0 || xs[i] - xs[i - 1] > 1.5)
          cv->MoveTo(px[i], py[i]);
        else
          cv->LineTo(px[i], py[i]);
      }
      cv->Stroke();
    }
    if (markers) {
      cv->SetColor(color);
      for (size_t i = 0; i < px.size(); ++i) DrawMarker(cv, k, px[i], py[i], radius);
    }
    label_x[k] = std::move(px);
    label_y[k] = std::move(py);
    label_v[k] = std::move(vs);
    // Lifts the clip for the statistics. The Save after them pairs with the next round's Restore,
    // or with the final one after the last series, so the three calls belong together.
    cv->Restore();
    DrawStatistics(cv, plot, c.stats, xs, ys, color, log);
    cv->Save();
    plot.Clip(cv);
  }
  // Values over every line, so no later series hides them.
  if (c.style & kPointValues)
    for (int k = 0; k < m; ++k) PointValues(cv, label_x[k], label_y[k], label_v[k]);
  cv->Restore();
}

void DrawArea(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows, m = c.cols;
  const bool stacked = c.style & kStacked;
  // A missing value becomes zero, so the outline stays unbroken and a stack keeps its running
  // total.
  auto value = [&](int j, int k) {
    const double v = c.At(j, k);
    return std::isfinite(v) ? v : 0.0;
  };
  std::vector<double> top(static_cast<size_t>(n) * m), base(top.size());
  double lo = 0, hi = 0;
  for (int j = 0; j < n; ++j) {
    double acc = 0;
    for (int k = 0; k < m; ++k) {
      const size_t at = static_cast<size_t>(j) * m + k;
      // Stacked values 2 and 3 give bands 0 to 2 and 2 to 5; unstacked, both start at 0. Tracking
      // only the tops in lo and hi is enough, since a base is either zero or an earlier top.
      base[at] = stacked ? acc : 0;
      top[at] = base[at] + value(j, k);
      acc = top[at];
      lo = std::min(lo, top[at]);
      hi = std::max(hi, top[at]);
    }
  }
  AxisLayout axes;
  axes.value = LinearScale(lo, hi, true);
  axes.categories = n;
  for (int j = 0; j < n; ++j) axes.cat_labels.push_back(CategoryLabel(c, j));
  axes.grid = c.style & kGrid;
  const bool markers = c.style & kMarkers;
  const Plot plot = DrawFrame(cv, c, axes, SeriesLegend(c, m, false, false), width, height);

  cv->Save();
  plot.Clip(cv);
  // A single row still gets an area: it spans its slot.
  const double from = n == 1 ? 0.1 : 0.5, step = n == 1 ? 0.8 : 1.0;
  // One row gives two points, at 0.1 and 0.9, and row_of reads both from row 0.
  const int points = n == 1 ? 2 : n;
  auto x_of = [&](int i) { return from + step * i; };
  auto row_of = [&](int i) { return n == 1 ? 0 : i; };
  for (int k = 0; k < m; ++k) {
    const Rgb color = SeriesColor(c, k);
    double x, y;
    for (int i = 0; i < points; ++i) {
      plot.Point(x_of(i), top[static_cast<size_t>(row_of(i)) * m + k], &x, &y);
      if (i == 0) cv->MoveTo(x, y); else cv->LineTo(x, y);
    }
    // Runs back along the base from right to left, so ClosePath adds the left side and not a
    // diagonal.
    for (int i = points - 1; i >= 0; --i) {
      plot.Point(x_of(i), base[static_cast<size_t>(row_of(i)) * m + k], &x, &y);
      cv->LineTo(x, y);
    }
    cv->ClosePath();
    // Unstacked areas overlap, so they are translucent and earlier series show through; stacked
    // bands are opaque.
    cv->SetColor(stacked ? color : Mix(color, kWhite, 0.15), stacked ? 1.0 : 0.6);
    cv->Fill();
    cv->SetColor(stacked ? Mix(color, kBlack, 0.35) : color);
    cv->SetLineWidth(2);
    cv->SetLineJoin(LineJoin::kRound);
    // The path is built again from the tops alone, so the outline does not follow the base and the
    // sides.
    for (int i = 0; i < points; ++i) {
      plot.Point(x_of(i), top[static_cast<size_t>(row_of(i)) * m + k], &x, &y);
      if (i == 0) cv->MoveTo(x, y); else cv->LineTo(x, y);
    }
    cv->Stroke();
  }
  // A separate pass after the areas, so no later series covers a marker.
  if (markers) {
    const double radius = MarkerRadius(plot.SlotSize());
    for (int k = 0; k < m; ++k) {
      cv->SetColor(Mix(SeriesColor(c, k), kBlack, 0.35));
      for (int j = 0; j < n; ++j) {
        double x, y;
        plot.Point(j + 0.5, top[static_cast<size_t>(j) * m + k], &x, &y);
        DrawMarker(cv, k, x, y, radius);
      }
    }
  }
  cv->Restore();
}

void DrawScatter(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows, m = c.cols;
  // Row j takes its position from c.dist; where that is absent or not finite, j itself is used.
  // One position, 2.5, with three rows gives 2.5, 1, 2.
  std::vector<double> x(n);
  for (int j = 0; j < n; ++j)
    x[j] = j < static_cast<int>(c.dist.size()) && std::isfinite(c.dist[j]) ? c.dist[j] : j;
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Only the row indices are sorted, so x and the values still match by row. A joined line then
  // runs left to right, and rows with equal x keep their order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
  double xlo = INFINITY, xhi = -INFINITY, lo = INFINITY, hi = -INFINITY;
  for (int j = 0; j < n; ++j) xlo = std::min(xlo, x[j]), xhi = std::max(xhi, x[j]);
  for (double v : c.values)
    if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  AxisLayout axes;
  axes.value = lo <= hi ? LinearScale(lo, hi, NearZero(lo, hi)) : LinearScale(0, 1, true);
  axes.numeric = xlo <= xhi ? LinearScale(xlo, xhi, NearZero(xlo, xhi)) : LinearScale(0, 1, true);
  axes.grid = c.style & kGrid;
  axes.both_grids = true;
  const bool markers = c.style & kMarkers;
  const Plot plot = DrawFrame(cv, c, axes, SeriesLegend(c, m, markers, !markers), width, height);

  // Average room per row; the fallback avoids dividing by zero when there are no rows.
  const double spacing = n > 0 ? (plot.x1 - plot.x0) / n : 10;
  for (int k = 0; k < m; ++k) {
    const Rgb color = SeriesColor(c, k);
    std::vector<double> xs, ys;
    for (int j : order) {
      const double v = c.At(j, k);
      if (!std::isfinite(v)) continue;
      xs.push_back(x[j]);
      ys.push_back(v);
    }
    cv->Save();
    plot.Clip(cv);
    cv->SetColor(color);
    if (markers) {
      for (size_t i = 0; i < xs.size(); ++i) {
        double px, py;
        plot.Point(xs[i], ys[i], &px, &py);
        DrawMarker(cv, k, px, py, MarkerRadius(spacing * 2));
      }
    } else {
      cv->SetLineWidth(2);
      cv->SetLineJoin(LineJoin::kRound);
      // Unlike in DrawLines, the line bridges a missing value, because a numeric axis has no fixed
      // step that would reveal a gap.
      for (size_t i = 0; i < xs.size(); ++i) {
        double px, py;
        plot.Point(xs[i], ys[i], &px, &py);
        if (i == 0) cv->MoveTo(px, py); else cv->LineTo(px, py);
      }
      cv->Stroke();
    }
    cv->Restore();
    DrawStatistics(cv, plot, c.stats, xs, ys, color, false);
  }
}

}  // namespace gsw
