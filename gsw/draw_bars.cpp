// Bar, Gantt and high-low-close charts: rectangles and ticks over category
// slots. A slot is one unit of the category axis; bars take its middle 80 %,
// side by side (one per series) or stacked.
#include <algorithm>
#include <cmath>

#include "cover.h"
#include "draw.h"
#include "layout.h"

namespace gsw {
namespace {

// Turns the value table into bars, time spans and price ticks in a fixed sequence: find the value
// range, build the axis layout from it, let DrawFrame return the Plot, then place the shapes
// through that Plot under its clip. Bar and Gantt charts first walk their bars backwards against a
// Cover to learn which ones vanish under later ones, then walk forwards and paint the rest. Both
// walks must agree on order and boxes, or a visible bar would be dropped. High-low-close collects
// its finite closes while drawing the stems and reuses them for the line, markers, labels and
// statistics.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kInk{0.15, 0.15, 0.15};

// NaN and infinities count as 0, so that one bad value cannot spoil a category's total or the axis
// range.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// A bar between two corners, in whole pixels, at least one pixel each way.
struct BarBox {
  double x, y, w, h;
};

// The corners may come in either order. Both edges are rounded, not the width, so bars that share
// an edge meet without a gap. A span from 10.4 to 10.45 rounds to 10 at both ends and is widened
// to one pixel.
BarBox BoxAt(double xa, double ya, double xb, double yb) {
  const double x = std::round(std::min(xa, xb)), y = std::round(std::min(ya, yb));
  return {x, y, std::max(1.0, std::round(std::max(xa, xb)) - x),
          std::max(1.0, std::round(std::max(ya, yb)) - y)};
}

// Whether Box(b, depth) is hidden by the bars that Cover was shown after
// it; adds b to the covered area. The faces of a 3-D bar are slanted edges,
// smoothed into the pixels around them, so their box is taken a pixel wider.
bool BoxHidden(Cover *cover, const BarBox &b, double depth) {
  // Only the front rectangle counts as opaque. The faces leave partly painted pixels along their
  // slanted edges, which must not be taken to hide anything.
  const PixelBox opaque = InnerPixels(b.x, b.y, b.w, b.h);
  PixelBox drawn = opaque;
  if (depth > 0) {
    // The faces reach up and to the right only, so the left and bottom edges stay. A bar at (10,
    // 50) of 20 x 100 with depth 14 gets the box x 10 to 45, y 35 to 150.
    const double top = std::floor(b.y - depth) - 1;
    drawn = InnerPixels(b.x, top, std::ceil(b.x + b.w + depth) + 1 - b.x, b.y + b.h - top);
  }
  return cover->Hidden(drawn, opaque);
}

// The pixels that a bar inside the plot's clip paints at full strength.
PixelBox FullStrength(const Plot &plot, double width, double height) {
  double x, y, w, h;
  plot.ClipArea(&x, &y, &w, &h);
  PixelBox box = InnerPixels(x, y, w, h);
  const PixelBox page = InnerPixels(0, 0, width, height);
  // Pixels off the page are cut away as well, which also bounds the memory Cover takes at one byte
  // a pixel.
  box.x0 = std::max(box.x0, page.x0);
  box.y0 = std::max(box.y0, page.y0);
  box.x1 = std::min(box.x1, page.x1);
  box.y1 = std::min(box.y1, page.y1);
  return box;
}

// A bar with top and side faces when depth > 0.
void Box(Canvas *cv, const BarBox &b, double depth, Rgb color) {
  const double x = b.x, y = b.y, w = b.w, h = b.h;
  if (depth > 0) {
    cv->SetColor(Mix(color, kWhite, 0.35));
    cv->MoveTo(x, y);
    cv->LineTo(x + depth, y - depth);
    cv->LineTo(x + w + depth, y - depth);
    cv->LineTo(x + w, y);
    cv->ClosePath();
    cv->Fill();
    cv->SetColor(Mix(color, kBlack, 0.3));
    cv->MoveTo(x + w, y);
    cv->LineTo(x + w + depth, y - depth);
    cv->LineTo(x + w + depth, y + h - depth);
    cv->LineTo(x + w, y + h);
    cv->ClosePath();
    cv->Fill();
  }
  cv->SetColor(color);
  cv->Rectangle(x, y, w, h);
  cv->Fill();
  // The outline runs half a pixel inside, so its one-pixel stroke fills whole pixels and never
  // leaves the box that BoxHidden tested: x 10, w 20 strokes pixels 10 and 29. Smaller bars go
  // without, as the outline would swallow their colour.
  if (w >= 4 && h >= 2) {
    cv->SetColor(Mix(color, kBlack, 0.45));
    cv->SetLineWidth(1);
    cv->Rectangle(x + 0.5, y + 0.5, w - 1, h - 1);
    cv->Stroke();
  }
}

void Box(Canvas *cv, double xa, double ya, double xb, double yb, double depth, Rgb color) {
  Box(cv, BoxAt(xa, ya, xb, yb), depth, color);
}

}  // namespace

void DrawBars(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows, m = c.cols;
  const bool stacked = c.style & kStacked;
  const bool percent = c.style & kPercent;
  const double depth = c.kind == kBar3D ? 14 : 0;

  // The heights as drawn: percentages of the category's total when asked.
  std::vector<double> h(static_cast<size_t>(n) * m);
  for (int j = 0; j < n; ++j) {
    double total = 0;
    // The total sums magnitudes, so signs survive: 30 and -10 give a total of 40 and heights of 75
    // and -25. A category whose total is 0 keeps heights of 0 instead of dividing by zero.
    for (int k = 0; k < m; ++k) total += std::fabs(Finite(c.At(j, k)));
    for (int k = 0; k < m; ++k) {
      const double v = Finite(c.At(j, k));
      h[static_cast<size_t>(j) * m + k] = percent ? (total > 0 ? v / total * 100 : 0) : v;
    }
  }
  // Starting both ends at 0 keeps the base line of the bars in range. Stacked bars pile up
  // separately on each side of zero: 3, -2 and 4 reach from -2 to 7.
  double lo = 0, hi = 0;
  for (int j = 0; j < n; ++j) {
    double pos = 0, neg = 0;
    for (int k = 0; k < m; ++k) {
      const double v = h[static_cast<size_t>(j) * m + k];
      if (stacked) {
        (v >= 0 ? pos : neg) += v;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    if (stacked) lo = std::min(lo, neg), hi = std::max(hi, pos);
  }

  if (c.style & (kValueLabels | kMarkers)) {
    // Room for the labels and markers beyond the longest bars.
    const double pad = (hi - lo) * 0.08;
    if (hi > 0) hi += pad;
    if (lo < 0) lo -= pad;
  }
  AxisLayout axes;
  axes.value = LinearScale(lo, hi, true);
  axes.horizontal = c.style & kHorizontal;
  axes.categories = n;
  for (int j = 0; j < n; ++j) axes.cat_labels.push_back(CategoryLabel(c, j));
  axes.grid = c.style & kGrid;
  axes.depth = depth;
  const bool markers = c.style & kMarkers;
  const Plot plot = DrawFrame(cv, c, axes, SeriesLegend(c, m, false, false), width, height);

  cv->Save();
  plot.Clip(cv);
  // The depth is held to half of one bar's share of the slot, so that faces do not swamp the
  // neighbours: a 40 pixel slot with 4 series side by side allows 5, while a stacked one allows 20
  // and keeps the full 14.
  const double bar_depth = depth > 0 ? std::min(depth, plot.SlotSize() * (stacked ? 0.5 : 0.5 / m))
                                     : 0;
  // Horizontal 3-D bars are painted from the bottom up, so nearer faces
  // cover the farther ones.
  const bool reverse = axes.horizontal && depth > 0;
  // Visits the bars of the jj-th category drawn, in drawing order:
  // bar(j, k, v, c0, c1, base), places in category units.
  auto category = [&](int jj, auto &&bar) {
    const int j = reverse ? n - 1 - jj : jj;
    double pos = 0, neg = 0;
    for (int kk = 0; kk < m; ++kk) {
      // Stacked bars keep the series order even when categories run backwards, because each base
      // is the sum of the bars before it; reversing would move the last series to the axis.
      const int k = reverse && !stacked ? m - 1 - kk : kk;
      const double v = h[static_cast<size_t>(j) * m + k];
      double base = 0;
      if (stacked) {
        base = v >= 0 ? pos : neg;
        (v >= 0 ? pos : neg) += v;
      }
      // The middle 80 % of the slot is split among the series: category 2, series 1 of 2 spans 2.5
      // to 2.9. A stacked bar takes 2.1 to 2.9 whole.
      const double c0 = j + 0.1 + (stacked ? 0 : 0.8 * k / m);
      const double c1 = c0 + (stacked ? 0.8 : 0.8 / m);
      bar(j, k, v, c0, c1, base);
    }
  };
  auto box = [&](double v, double c0, double c1, double base) {
    double xa, ya, xb, yb;
    plot.Point(c0, base, &xa, &ya);
    plot.Point(c1, base + v, &xb, &yb);
    return BoxAt(xa, ya, xb, yb);
  };
  // The bars that later bars hide, found from the last one back; markers
  // and value labels reach past their bars, so with them every bar is drawn.
  std::vector<bool> hidden;
  if ((c.style & (kMarkers | kValueLabels)) == 0) {
    // Indexed by drawing position (jj, kk), not by row and series, which differ when the order is
    // reversed. The paint loop counts through it in the same order.
    hidden.assign(static_cast<size_t>(n) * m, false);
    Cover cover(FullStrength(plot, width, height), !axes.horizontal);
    std::vector<BarBox> boxes;
    std::vector<bool> drawn;
    // Categories are visited last first, but the bars within one must be gathered forwards, since
    // stacked bases build up that way; the inner loop then goes through them backwards.
    for (int jj = n - 1; jj >= 0; --jj) {
      boxes.clear();
      drawn.clear();
      category(jj, [&](int, int, double v, double c0, double c1, double base) {
        boxes.push_back(box(v, c0, c1, base));
        // A zero value paints no bar and so must not cover others, though BoxAt makes it a pixel
        // thick. Its entry stays in the list to keep the positions in step.
        drawn.push_back(v != 0);
      });
      for (int kk = m - 1; kk >= 0; --kk)
        if (drawn[kk]) hidden[static_cast<size_t>(jj) * m + kk] = BoxHidden(&cover, boxes[kk], bar_depth);
    }
  }
  SetFont(cv, 10);
  for (int jj = 0; jj < n; ++jj) {
    size_t at = static_cast<size_t>(jj) * m;  // the bar's place in `hidden`
    category(jj, [&](int j, int k, double v, double c0, double c1, double base) {
      const bool skip = !hidden.empty() && hidden[at];
      ++at;
      const Rgb color = SeriesColor(c, k);
      if (v != 0 && !skip) Box(cv, box(v, c0, c1, base), bar_depth, color);
      double ex, ey;  // the middle of the bar's value end
      plot.Point((c0 + c1) / 2, base + v, &ex, &ey);
      if (markers) {
        cv->SetColor(Mix(color, kBlack, 0.5));
        // Half the depth right and up is the middle of the face at a positive bar's end: the top
        // face of a vertical bar, the side face of a horizontal one.
        DrawMarker(cv, k, ex + bar_depth / 2, ey - bar_depth / 2, 4.5);
      }
      if (c.style & kValueLabels) {
        cv->SetColor(kInk);
        // The label leads with the value as given, even on a percentage scale: 30 out of a total
        // of 40 is printed as 30 with 75% in brackets after it.
        const std::string text = ValueText(c.At(j, k)) + (percent ? " (" + ValueText(v) + "%)" : "");
        const double gap = 4 + (markers ? 6 : 0);
        if (axes.horizontal)
          DrawText(cv, text, ex + (v >= 0 ? gap + bar_depth : -gap), ey, v >= 0 ? 0 : 1, 0.5);
        else
          DrawText(cv, text, ex + bar_depth / 2, ey + (v >= 0 ? -gap - bar_depth : gap), 0.5,
                   v >= 0 ? 1 : 0);
      }
    });
  }
  if (c.style & kMeanLine) {
    const double dash[] = {8, 4};
    for (int k = 0; k < m; ++k) {
      double sum = 0;
      // Averages the heights as drawn, so on a percentage scale this is the mean percentage, and a
      // value that is not finite counts as 0.
      for (int j = 0; j < n; ++j) sum += h[static_cast<size_t>(j) * m + k];
      const double mean = n > 0 ? sum / n : 0;
      double xa, ya, xb, yb;
      plot.Point(0, mean, &xa, &ya);
      plot.Point(n, mean, &xb, &yb);
      cv->SetColor(Mix(SeriesColor(c, k), kBlack, 0.3));
      cv->SetLineWidth(2);
      cv->SetDash(dash, 2);
      cv->MoveTo(xa, ya);
      cv->LineTo(xb, yb);
      cv->Stroke();
      cv->SetDash(nullptr, 0);
    }
  }
  cv->Restore();
}

void DrawGantt(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows;
  const bool durations = c.cols == 1;
  const int periods = durations ? 1 : c.cols / 2;
  // Gives period q of task j with its ends in ascending order: a start of 10 and an end of 4 yield
  // 4 and 10. On false, a and b are left unset, so callers must skip the period.
  auto span = [&](int j, int q, double *a, double *b) {
    const double s = durations ? 0.0 : c.At(j, 2 * q);
    const double e = durations ? c.At(j, 0) : c.At(j, 2 * q + 1);
    if (!std::isfinite(s) || !std::isfinite(e)) return false;
    *a = std::min(s, e);
    *b = std::max(s, e);
    return true;
  };
  double lo = INFINITY, hi = -INFINITY;
  for (int j = 0; j < n; ++j)
    for (int q = 0; q < periods; ++q) {
      double a, b;
      if (span(j, q, &a, &b)) lo = std::min(lo, a), hi = std::max(hi, b);
    }
  // Without a single finite period the range is still inverted; 0 to 1 gives the axis something
  // valid to show.
  if (lo > hi) lo = 0, hi = 1;

  AxisLayout axes;
  axes.value = LinearScale(lo, hi, durations, 8);
  axes.horizontal = true;
  axes.categories = n;
  for (int j = 0; j < n; ++j) axes.cat_labels.push_back(CategoryLabel(c, j));
  axes.grid = c.style & kGrid;
  if (c.style & kValueLabels) axes.right_pad = 40;
  // Legend names belong to columns, so a period is named by its start column: period 1 takes the
  // third name. A single period needs no legend.
  std::vector<LegendItem> legend;
  if (periods > 1)
    for (int q = 0; q < periods && 2 * q < static_cast<int>(c.legends.size()); ++q)
      legend.push_back({c.legends[2 * q], SeriesColor(c, q)});
  const Plot plot = DrawFrame(cv, c, axes, legend, width, height);

  cv->Save();
  plot.Clip(cv);
  SetFont(cv, 10);
  const double lane = 0.7 / periods;
  auto corners = [&](int j, int q, double a, double b, double *xa, double *ya, double *xb,
                     double *yb) {
    // The periods share the middle 70 % of the slot as parallel lanes: with 2 periods, period 1 of
    // task 3 spans 3.5 to 3.85.
    const double c0 = j + 0.15 + lane * q, c1 = c0 + lane;
    plot.Point(c0, a, xa, ya);
    plot.Point(c1, b, xb, yb);
  };
  // As for bars: without markers and value labels, the bars that later
  // bars hide are left out.
  std::vector<bool> hidden;
  if ((c.style & (kMarkers | kValueLabels)) == 0) {
    hidden.assign(static_cast<size_t>(n) * periods, false);
    Cover cover(FullStrength(plot, width, height), false);
    // Exactly the reverse of the paint loop below; changing the order of one requires changing the
    // other.
    for (int j = n - 1; j >= 0; --j)
      for (int q = periods - 1; q >= 0; --q) {
        double a, b, xa, ya, xb, yb;
        if (!span(j, q, &a, &b)) continue;
        corners(j, q, a, b, &xa, &ya, &xb, &yb);
        hidden[static_cast<size_t>(j) * periods + q] =
            BoxHidden(&cover, BoxAt(xa, ya, xb, yb), 0);
      }
  }
  for (int j = 0; j < n; ++j) {
    for (int q = 0; q < periods; ++q) {
      double a, b;
      if (!span(j, q, &a, &b)) continue;
      double xa, ya, xb, yb;
      corners(j, q, a, b, &xa, &ya, &xb, &yb);
      const Rgb color = SeriesColor(c, q);
      if (hidden.empty() || !hidden[static_cast<size_t>(j) * periods + q])
        Box(cv, xa, ya, xb, yb, 0, color);
      const double cy = (ya + yb) / 2;
      if (c.style & kMarkers) {
        cv->SetColor(Mix(color, kBlack, 0.5));
        // The marker follows the bar's thickness within limits: 10 pixels give a radius of 4.5,
        // very thin bars still get 2.
        const double r = std::clamp(std::fabs(yb - ya) * 0.45, 2.0, 6.0);
        DrawMarker(cv, 3, xa, cy, r);
        DrawMarker(cv, 3, xb, cy, r);
      }
      if (c.style & kValueLabels) {
        cv->SetColor(kInk);
        // The bytes are an en dash in UTF-8. The smaller value comes first, whatever order the
        // columns had.
        DrawText(cv, ValueText(a) + "\xE2\x80\x93" + ValueText(b), xb + 8, cy, 0, 0.5);
      }
    }
  }
  cv->Restore();
}

void DrawHighLowClose(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows;
  // A missing column reads as NaN, so it takes the same path below as a value that is not finite.
  auto col = [&](int j, int k) { return k < c.cols ? c.At(j, k) : NAN; };
  double lo = INFINITY, hi = -INFINITY;
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < std::min(c.cols, 4); ++k) {
      const double v = c.At(j, k);
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
  if (lo > hi) lo = 0, hi = 1;
  // Zero joins the axis only when the data comes near it: 20 to 100 includes it, as 20 is below
  // 30, while 50 to 100 does not, which leaves more height for the price movement.
  const bool include_zero = lo <= 0 || lo < hi * 0.3;

  AxisLayout axes;
  axes.value = LinearScale(lo, hi, include_zero);
  axes.categories = n;
  for (int j = 0; j < n; ++j) axes.cat_labels.push_back(CategoryLabel(c, j));
  axes.grid = c.style & kGrid;
  const Rgb bar_color = SeriesColor(c, 0), close_color = SeriesColor(c, 1);
  std::vector<LegendItem> legend;
  if (!c.legends.empty()) {
    std::string name = c.legends[0];
    if (c.legends.size() > 1) name += " / " + c.legends[1];
    legend.push_back({name, bar_color, -1, true});
    if ((c.style & kJoined) && c.legends.size() > 2)
      legend.push_back({c.legends[2], close_color, -1, true});
    if (c.stats & kStatMovingAverage)
      legend.push_back({"5-point average", Mix(SeriesColor(c, 2), kBlack, 0.25), -1, true, 5, 0.4});
  }
  const Plot plot = DrawFrame(cv, c, axes, legend, width, height);

  cv->Save();
  plot.Clip(cv);
  // Ticks take 30 % of the slot, so a 20 pixel slot gives 6, and the limits keep them visible on
  // crowded charts and short on sparse ones.
  const double tick = std::clamp(plot.SlotSize() * 0.3, 1.0, 9.0);
  const double line_w = plot.SlotSize() >= 4 ? 2 : 1;
  std::vector<double> xs, closes;
  for (int j = 0; j < n; ++j) {
    // Rounded once and shared by the stem and its ticks, so that they meet; a stroke 2 wide then
    // fills whole pixels.
    const double x = std::round(plot.Category(j + 0.5));
    const double high = col(j, 0), low = col(j, 1), close = col(j, 2), open = col(j, 3);
    cv->SetColor(bar_color);
    cv->SetLineWidth(line_w);
    if (std::isfinite(high) && std::isfinite(low)) {
      cv->MoveTo(x, std::round(plot.Value(high)));
      cv->LineTo(x, std::round(plot.Value(low)));
    } else {
      // With only one of the two known there is no stem to draw, so that value is marked by a
      // short crossbar.
      for (double v : {high, low}) {
        if (!std::isfinite(v)) continue;
        cv->MoveTo(x - tick, std::round(plot.Value(v)));
        cv->LineTo(x + tick, std::round(plot.Value(v)));
      }
    }
    cv->Stroke();
    if (std::isfinite(close)) {
      const double y = std::round(plot.Value(close));
      if (c.style & kCloseTicks) {
        cv->MoveTo(x, y);
        cv->LineTo(x + tick, y);
        cv->Stroke();
      }
      // Only rows with a finite close are kept, each at its slot's middle, so the two lists stay
      // in step and the joining line bridges the rows left out.
      xs.push_back(j + 0.5);
      closes.push_back(close);
    }
    if (std::isfinite(open)) {
      const double y = std::round(plot.Value(open));
      cv->MoveTo(x - tick, y);
      cv->LineTo(x, y);
      cv->Stroke();
    }
  }
  if ((c.style & kJoined) && !xs.empty()) {
    cv->SetColor(close_color);
    cv->SetLineWidth(1.5);
    cv->SetLineJoin(LineJoin::kRound);
    for (size_t i = 0; i < xs.size(); ++i) {
      double x, y;
      plot.Point(xs[i], closes[i], &x, &y);
      if (i == 0) cv->MoveTo(x, y); else cv->LineTo(x, y);
    }
    cv->Stroke();
  }
  SetFont(cv, 10);
  for (size_t i = 0; i < xs.size(); ++i) {
    double x, y;
    plot.Point(xs[i], closes[i], &x, &y);
    if (c.style & kMarkers) {
      cv->SetColor(close_color);
      DrawMarker(cv, 0, x, y, std::clamp(tick * 0.6, 2.0, 4.0));
    }
    if (c.style & kValueLabels) {
      cv->SetColor(kInk);
      DrawText(cv, ValueText(closes[i]), x + tick + 3, y, 0, 0.5);
    }
  }
  cv->Restore();
  // Runs after Restore, so the clip, line width and join set above no longer apply. The colour is
  // the one the legend's average entry is mixed from.
  DrawStatistics(cv, plot, c.stats, xs, closes, SeriesColor(c, 2), false);
}

}  // namespace gsw
