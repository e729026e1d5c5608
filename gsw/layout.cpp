// Drawing helpers. The frame of an axis chart is laid out from the outside
// in: title at the top, legend box at the right, axis titles and a note at
// the bottom and left, then the room the tick and category labels need; what
// is left is the plot rectangle, into which each kind draws its data.
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gsw {
namespace {

// Turns chart data and axis ranges into positions and draws the shared parts of a chart on a
// Canvas. LinearScale and LogScale choose a range and its ticks; DrawFrame measures the labels,
// fixes the plot rectangle and returns a Plot holding both the rectangle and the axes. Later
// drawing, such as DrawStatistics, maps data through that Plot, so it lines up with the ticks.
// Font, colour, line width and dash live in the canvas and carry over between helpers, so text
// must be measured under the font it will be drawn in.
constexpr Rgb kInk{0.15, 0.15, 0.15};
constexpr Rgb kAxis{0.35, 0.35, 0.35};
constexpr Rgb kGridColor{0.84, 0.84, 0.86};
constexpr Rgb kWhite{1, 1, 1};
// LegendWidth, DrawLegend and DrawFrame both measure and draw with this size; if the two differed,
// the reserved room would no longer match the text.
constexpr double kTickFont = 12;
constexpr double kItemHeight = 18;
constexpr int kMaxLegendItems = 24;

// The format must take an int precision followed by a double, as "%.*f" does. Callers switch to
// "%.*g" from 1e9 up, which keeps fixed-point texts well within the 64 bytes; snprintf would cut a
// longer one.
std::string Format(const char *format, int decimals, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, decimals, v);
  return buf;
}

// Drops trailing zeros (and a trailing point) of a fixed-point text.
std::string TrimZeros(std::string s) {
  // Without this check a whole number would lose real digits: "100" would become "1".
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Runs after the zeros are gone, so "3.00" becomes "3." and then "3", while "2.50" stops at
  // "2.5".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A line at value v across the whole category range.
void ValueLine(Canvas *cv, const Plot &plot, double v) {
  double xa, ya, xb, yb;
  // With category slots the axis runs from 0 to the slot count, otherwise over the numeric scale's
  // own range. Going through Point makes the same code serve horizontal charts, where the line
  // comes out vertical.
  const double c0 = plot.axes.categories > 0 ? 0 : plot.axes.numeric.lo;
  const double c1 = plot.axes.categories > 0 ? plot.axes.categories : plot.axes.numeric.hi;
  plot.Point(c0, v, &xa, &ya);
  plot.Point(c1, v, &xb, &yb);
  cv->MoveTo(xa, ya);
  cv->LineTo(xb, yb);
  cv->Stroke();
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, double t) {
  // Each channel is interpolated linearly; t is not clamped, so a value outside 0 to 1 goes past
  // the two colours.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetFont(Canvas *cv, double size, bool bold) { cv->SetFont(size, bold, false); }

double TextWidth(Canvas *cv, const std::string &s) {
  if (s.empty()) return 0;
  return cv->TextAdvance(s);
}

void DrawText(Canvas *cv, const std::string &s, double x, double y, double ha, double va,
              double angle) {
  // A log scale gives a non-finite position for a value of 0 or less, and text anchored there is
  // dropped instead of reaching the canvas.
  if (s.empty() || !std::isfinite(x) || !std::isfinite(y)) return;
  const FontMetrics fm = cv->Metrics();
  const double w = TextWidth(cv, s);
  const double h = fm.ascent + fm.descent;
  // ShowText takes the start of the baseline, so the anchor fractions become offsets from it,
  // applied in the turned frame. With ascent 11 and descent 3, va 0 puts the baseline 11 below the
  // anchor, 0.5 puts it 4 below, and 1 puts it 3 above.
  cv->ShowText(s, x, y, angle, -ha * w, -va * h + fm.ascent);
}

// Measures with the font currently set, so the caller must choose the font first. Characters come
// off the end until the rest plus the ellipsis fits; if nothing fits, the ellipsis alone is
// returned.
std::string FitText(Canvas *cv, const std::string &s, double width) {
  if (TextWidth(cv, s) <= width) return s;
  std::string cut = s;
  while (!cut.empty()) {
    // Remove one whole UTF-8 character.
    size_t n = cut.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(cut[n]) & 0xC0) == 0x80) --n;
    // n is now at the lead byte of the last character, since continuation bytes have the form
    // 10xxxxxx. Erasing from there keeps the text valid UTF-8.
    cut.erase(n);
    if (TextWidth(cv, cut + "\xE2\x80\xA6") <= width) break;
  }
  return cut + "\xE2\x80\xA6";
}

std::string ValueText(double v) {
  if (!std::isfinite(v)) return "";
  if (std::fabs(v) >= 1e9) return Format("%.*g", 3, v);
  // Negative zero equals 0 but would print as "-0", so it is replaced by plain zero.
  if (v == std::rint(v)) return Format("%.*f", 0, v == 0 ? 0.0 : v);
  if (std::fabs(v) >= 1) return TrimZeros(Format("%.*f", 2, v));
  return Format("%.*g", 3, v);
}

// The result is not clamped: a value outside lo to hi gives a fraction below 0 or above 1, and so
// a position outside the plot. An empty range gives the middle instead of dividing by zero.
double Scale::Fraction(double v) const {
  if (log) {
    const double a = std::log10(lo), b = std::log10(hi);
    return b > a ? (std::log10(v) - a) / (b - a) : 0.5;
  }
  return hi > lo ? (v - lo) / (hi - lo) : 0.5;
}

std::string Scale::TickText(double v) const {
  if (log) {
    // Log ticks are powers of ten, so rounding the exponent removes floating-point error. For 0.01
    // k is -2 and two decimals are printed; for 1e-7 the text is "1e-7".
    const int k = static_cast<int>(std::lround(std::log10(v)));
    if (k > 6 || k < -6) return "1e" + std::to_string(k);
    return Format("%.*f", std::max(0, -k), v);
  }
  if (std::max(std::fabs(lo), std::fabs(hi)) >= 1e9) return Format("%.*g", 3, v);
  // Stepping from lo can leave a tiny remainder where the tick should be 0, and a negative one
  // would print as "-0".
  if (std::fabs(v) < 1e-12 * std::max(1.0, hi - lo)) v = 0.0;
  return Format("%.*f", decimals, v);
}

// Picks a step of 1, 2, 5 or 10 times a power of ten and widens the range outwards to multiples of
// it. For 0 to 97 with 6 target ticks, raw is 16.2, the step becomes 20 and the axis runs from 0
// to 100. The target is only a guide to the number of ticks.
Scale LinearScale(double lo, double hi, bool include_zero, int target_ticks) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) lo = 0, hi = 1;
  // Beyond this the span itself would overflow.
  lo = std::clamp(lo, -1e307, 1e307);
  hi = std::clamp(hi, -1e307, 1e307);
  if (include_zero) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
  // A range with no usable width is padded, so a lone value of 5 becomes 4.5 to 5.5. With
  // include_zero this happens only when both ends are 0, and then only the top grows, which keeps
  // the axis starting at 0.
  if (hi - lo <= std::fabs(hi) * 1e-12) {
    const double pad = hi == 0 ? 1.0 : std::fabs(hi) * 0.1;
    if (lo >= 0 && include_zero) hi += pad; else lo -= pad, hi += pad;
  }
  if (hi - lo < 1e-290) lo -= 1e-290, hi += 1e-290;  // spans below this cannot be told apart
  const double raw = (hi - lo) / std::max(1, target_ticks);
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / mag;
  const double step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * mag;
  Scale s;
  // The 1e-9 tolerance absorbs division error, so an end that already lies on a step does not gain
  // an extra one: 5.0000000001 steps still round up to 5.
  s.lo = std::floor(lo / step + 1e-9) * step;
  s.hi = std::ceil(hi / step - 1e-9) * step;
  if (s.hi <= s.lo) s.hi = s.lo + step;
  const int n = static_cast<int>(std::lround((s.hi - s.lo) / step));
  // Each tick is computed from lo instead of adding up steps, so rounding errors do not
  // accumulate. The bound of 50 limits the list to 51 ticks.
  for (int i = 0; i <= n && i <= 50; ++i) s.ticks.push_back(s.lo + i * step);
  // The decimals follow from the step's size: 0.05 has a logarithm near -1.3, whose floor is -2,
  // so 2 decimals; a step of 20 gives -1, which is clamped to 0.
  s.decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
  return s;
}

// Widens the range to whole decades: 3 to 500 becomes 1 to 1000 with ticks at 1, 10, 100 and 1000.
// Input a logarithm cannot take falls back to 1 to 10.
Scale LogScale(double min_positive, double max) {
  Scale s;
  s.log = true;
  // The negated comparisons also catch NaN, for which every ordered comparison is false.
  if (!(min_positive > 0) || !std::isfinite(min_positive) || !(max >= min_positive) ||
      !std::isfinite(max))
    min_positive = 1, max = 10;
  int klo = static_cast<int>(std::floor(std::log10(min_positive) + 1e-9));
  int khi = static_cast<int>(std::ceil(std::log10(max) - 1e-9));
  // Equal ends on a power of ten would give an empty range, so one decade is added: 10 to 10
  // becomes 10 to 100.
  if (khi <= klo) khi = klo + 1;
  // Rounds up a tenth of the decade count to keep wide ranges readable: 12 decades give (12 + 9) /
  // 10 = 2, a tick at every second decade.
  const int every = std::max(1, (khi - klo + 9) / 10);
  s.lo = std::pow(10.0, klo);
  s.hi = std::pow(10.0, khi);
  for (int k = klo; k <= khi; k += every) s.ticks.push_back(std::pow(10.0, k));
  return s;
}

double Plot::Value(double v) const {
  const double f = axes.value.Fraction(v);
  // Canvas y grows downwards, so a vertical value axis is measured up from y1. With y0 50 and y1
  // 250, a fraction of 0.25 lands at 200.
  return axes.horizontal ? x0 + f * (x1 - x0) : y1 - f * (y1 - y0);
}

double Plot::Category(double c) const {
  // Slot i covers i to i + 1, so its centre is at i + 0.5. In a horizontal chart slot 0 is at the
  // top.
  const double f = axes.categories > 0 ? c / axes.categories : axes.numeric.Fraction(c);
  return axes.horizontal ? y0 + f * (y1 - y0) : x0 + f * (x1 - x0);
}

void Plot::Point(double c, double v, double *x, double *y) const {
  if (axes.horizontal) {
    *x = Value(v);
    *y = Category(c);
  } else {
    *x = Category(c);
    *y = Value(v);
  }
}

double Plot::SlotSize() const {
  // A numeric category axis has no slots, so callers get 0 and must not divide by it unguarded.
  if (axes.categories <= 0) return 0;
  return (axes.horizontal ? y1 - y0 : x1 - x0) / axes.categories;
}

void Plot::ClipArea(double *x, double *y, double *w, double *h) const {
  // The depth moves the back wall right and up, so only those two sides grow by d. The margin of 6
  // spares markers and thick lines at the edge. With x0 60, x1 460, depth 10 and no right pad, the
  // clip runs from 54 to 476.
  const double d = axes.depth;
  *x = x0 - 6;
  *y = y0 - d - 6;
  *w = x1 - x0 + d + 12 + axes.right_pad;
  *h = y1 - y0 + d + 12;
}

void Plot::Clip(Canvas *cv) const {
  double x, y, w, h;
  ClipArea(&x, &y, &w, &h);
  cv->ClipRect(x, y, w, h);
}

double DrawTitle(Canvas *cv, const Chart &chart, double width) {
  // Even without a title the top margin of 14 counts as used, so the caller can start its layout
  // at the returned value.
  if (chart.title.empty()) return 14;
  SetFont(cv, 20, true);
  cv->SetColor(kInk);
  DrawText(cv, FitText(cv, chart.title, width - 40), width / 2, 14, 0.5, 0);
  return 14 + 26 + 8;
}

double LegendWidth(Canvas *cv, const std::vector<LegendItem> &legend) {
  if (legend.empty()) return 0;
  // Sets the font itself because the widths depend on it. An empty legend returns before this, so
  // callers cannot rely on the font being set afterwards.
  SetFont(cv, kTickFont);
  double w = 0;
  for (const LegendItem &item : legend) w = std::max(w, TextWidth(cv, item.name));
  // The cap of 150 matches the width DrawLegend cuts names to. The rest holds the inset, the
  // swatch and the gaps: a name starts 36 in beside a line and 26 in beside a box. The first item
  // decides for the whole legend.
  return std::min(w, 150.0) + (legend[0].line ? 40 : 32);
}

void DrawLegend(Canvas *cv, const std::vector<LegendItem> &legend, double right, double top) {
  if (legend.empty()) return;
  const double w = LegendWidth(cv, legend);
  const int shown = std::min<int>(static_cast<int>(legend.size()), kMaxLegendItems);
  const bool more = static_cast<int>(legend.size()) > shown;
  // The overflow line counts as a row of its own: 30 items show 24 and "+6 more", so the height is
  // 25 * 18 + 10 = 460.
  const double h = (shown + (more ? 1 : 0)) * kItemHeight + 10;
  const double x = std::round(right - w), y = std::round(top);
  cv->SetLineWidth(1);
  cv->Rectangle(x + 0.5, y + 0.5, w, h);
  cv->SetColor(kWhite);
  // Keeps the rectangle as the current path, so the Stroke below can outline the same box.
  cv->FillPreserve();
  cv->SetColor(Rgb{0.6, 0.6, 0.6});
  cv->Stroke();
  SetFont(cv, kTickFont);
  const double swatch = legend[0].line ? 22 : 12;
  for (int i = 0; i < shown; ++i) {
    const LegendItem &item = legend[i];
    const double cy = y + 5 + i * kItemHeight + kItemHeight / 2;
    const double sx = x + 8;
    if (item.line) {
      cv->SetColor(item.color, item.alpha);
      cv->SetLineWidth(item.line_width);
      cv->MoveTo(sx, std::round(cy));
      cv->LineTo(sx + swatch, std::round(cy));
      cv->Stroke();
      // The marker is filled with the colour and alpha set for the line above it.
      if (item.marker >= 0) DrawMarker(cv, item.marker, sx + swatch / 2, std::round(cy), 4);
    } else {
      cv->SetColor(item.color);
      cv->Rectangle(sx, std::round(cy - 6), 12, 12);
      cv->Fill();
      cv->SetColor(Mix(item.color, kInk, 0.5));
      cv->SetLineWidth(1);
      // The outline is 13 wide and starts half a unit outside the 12-wide box, so its one-unit pen
      // covers whole pixels around the fill.
      cv->Rectangle(sx - 0.5, std::round(cy - 6) - 0.5, 13, 13);
      cv->Stroke();
    }
    cv->SetColor(kInk);
    DrawText(cv, FitText(cv, item.name, 150), sx + swatch + 6, cy, 0, 0.5);
  }
  if (more) {
    cv->SetColor(kAxis);
    std::string more = std::to_string(legend.size() - shown);
    more.insert(more.begin(), '+');
    more += " more";
    DrawText(cv, more, x + 8,
             y + 5 + shown * kItemHeight + kItemHeight / 2, 0, 0.5);
  }
}

void DrawNote(Canvas *cv, const std::string &note, double x, double y) {
  if (note.empty()) return;
  cv->SetFont(11, false, true);
  cv->SetColor(kAxis);
  DrawText(cv, note, x, y, 0, 1);
}

std::string CategoryLabel(const Chart &chart, int i) {
  // An empty label counts as missing, so it too falls through to the slot number, which is counted
  // from 1.
  if (i >= 0 && i < static_cast<int>(chart.labels.size()) && !chart.labels[i].empty())
    return chart.labels[i];
  if (chart.style & kNumbered) return std::to_string(i + 1);
  return "";
}

std::vector<LegendItem> SeriesLegend(const Chart &chart, int series, bool markers, bool lines) {
  std::vector<LegendItem> items;
  // Only series that have a legend entry get an item; further series are drawn without one.
  const int named = std::min<int>(series, static_cast<int>(chart.legends.size()));
  for (int k = 0; k < named; ++k)
    items.push_back({chart.legends[k], SeriesColor(chart, k), markers ? k : -1, lines});
  return items;
}

// Adds the shape to the current path and fills it with the current colour, so the caller must set
// the colour and finish any path of its own first. Shapes repeat after six: 7 gives the square of
// shape 1.
void DrawMarker(Canvas *cv, int shape, double x, double y, double r) {
  switch (shape % 6) {
    case 0:
      cv->Arc(x, y, r, r, 0, 2 * kPi);
      break;
    case 1:
      cv->Rectangle(x - r, y - r, 2 * r, 2 * r);
      break;
    case 2:
      cv->MoveTo(x, y - r * 1.2);
      cv->LineTo(x + r * 1.1, y + r * 0.8);
      cv->LineTo(x - r * 1.1, y + r * 0.8);
      cv->ClosePath();
      break;
    case 3:
      cv->MoveTo(x, y - r * 1.3);
      cv->LineTo(x + r * 1.3, y);
      cv->LineTo(x, y + r * 1.3);
      cv->LineTo(x - r * 1.3, y);
      cv->ClosePath();
      break;
    case 4:
      cv->MoveTo(x, y + r * 1.2);
      cv->LineTo(x + r * 1.1, y - r * 0.8);
      cv->LineTo(x - r * 1.1, y - r * 0.8);
      cv->ClosePath();
      break;
    default:
      cv->Rectangle(x - r, y - r * 0.45, 2 * r, r * 0.9);
      cv->Rectangle(x - r * 0.45, y - r, r * 0.9, 2 * r);
      break;
  }
  cv->Fill();
}

Plot DrawFrame(Canvas *cv, const Chart &chart, AxisLayout axes,
               const std::vector<LegendItem> &legend, double width, double height) {
  Plot plot;
  plot.axes = std::move(axes);
  // The argument has been moved from, so everything below reads the axes through this reference
  // into the plot.
  const AxisLayout &s = plot.axes;

  const double top = DrawTitle(cv, chart, width);
  const double legend_w = LegendWidth(cv, legend);
  // DrawLegend gets width - 14 as its right edge, so 28 leaves 14 on either side of the box.
  double right = width - (legend_w > 0 ? legend_w + 28 : 24) - s.right_pad;
  double bottom = height - 10;
  // These amounts must agree with where the note and axis title are drawn at the end, which count
  // up from the same bottom edge.
  if (!s.note.empty()) bottom -= 16;
  if (!chart.xtitle.empty()) bottom -= 22;
  double left = 12;
  if (!chart.ytitle.empty()) left += 24;

  // Texts along the axes and the room they need.
  SetFont(cv, kTickFont);
  std::vector<std::string> value_texts;
  double value_w = 0;
  for (double t : s.value.ticks) {
    value_texts.push_back(s.value.TickText(t));
    value_w = std::max(value_w, TextWidth(cv, value_texts.back()));
  }
  std::vector<std::string> cat_texts;
  double cat_w = 0;
  if (s.categories > 0) {
    for (int i = 0; i < s.categories; ++i) {
      // The label list may be shorter than the slot count; missing entries become empty so
      // cat_texts can be indexed by slot.
      cat_texts.push_back(i < static_cast<int>(s.cat_labels.size()) ? s.cat_labels[i] : "");
      cat_w = std::max(cat_w, TextWidth(cv, cat_texts.back()));
    }
  } else {
    for (double t : s.numeric.ticks) {
      cat_texts.push_back(s.numeric.TickText(t));
      cat_w = std::max(cat_w, TextWidth(cv, cat_texts.back()));
    }
  }
  cat_w = std::min(cat_w, 150.0);
  if (s.horizontal) {
    left += (cat_w > 0 ? cat_w + 10 : 4);
    bottom -= 20;
    // The last value label is centred on its tick, so up to half of its width reaches past the
    // plot's right edge.
    right -= value_w / 2;
  } else {
    left += value_w + 10;
    if (cat_w > 0) bottom -= 20;
  }
  plot.x0 = std::round(left);
  // The back wall sticks out by the depth to the right and the top, so the front rectangle gives
  // up that room on those sides.
  plot.x1 = std::round(right - s.depth);
  plot.y0 = std::round(top + 8 + s.depth);
  plot.y1 = std::round(bottom);
  // On a canvas too small for its labels the rectangle could turn inside out and reverse the axes;
  // a minimum of 20 keeps both spans positive.
  if (plot.x1 < plot.x0 + 20) plot.x1 = plot.x0 + 20;
  if (plot.y1 < plot.y0 + 20) plot.y1 = plot.y0 + 20;

  // Plot background and the grid.
  const double d = s.depth;
  if (d > 0) {
    // The back wall and the floor of a 3-D chart.
    cv->SetColor(Rgb{0.95, 0.95, 0.97});
    cv->Rectangle(plot.x0 + d, plot.y0 - d, plot.x1 - plot.x0, plot.y1 - plot.y0);
    cv->Fill();
    cv->SetColor(Rgb{0.88, 0.88, 0.91});
    cv->MoveTo(plot.x0, plot.y1);
    cv->LineTo(plot.x0 + d, plot.y1 - d);
    cv->LineTo(plot.x1 + d, plot.y1 - d);
    cv->LineTo(plot.x1, plot.y1);
    cv->ClosePath();
    cv->Fill();
  }
  cv->SetLineWidth(1);
  if (s.grid) {
    cv->SetColor(kGridColor);
    for (double t : s.value.ticks) {
      // Whole pixels plus one half centre the one-unit line on a pixel row or column, which keeps
      // it sharp.
      const double p = std::round(plot.Value(t)) + 0.5;
      if (s.horizontal) {
        cv->MoveTo(p, plot.y1);
        // The line crosses the floor diagonally before it follows the back wall; with no depth
        // this segment has zero length.
        cv->LineTo(p + d, plot.y1 - d);
        cv->LineTo(p + d, plot.y0 - d);
      } else {
        cv->MoveTo(plot.x0, p);
        cv->LineTo(plot.x0 + d, p - d);
        cv->LineTo(plot.x1 + d, p - d);
      }
    }
    if (s.both_grids && s.categories == 0) {
      for (double t : s.numeric.ticks) {
        const double p = std::round(plot.Category(t)) + 0.5;
        if (s.horizontal) {
          cv->MoveTo(plot.x0, p);
          cv->LineTo(plot.x1, p);
        } else {
          cv->MoveTo(p, plot.y0);
          cv->LineTo(p, plot.y1);
        }
      }
    }
    // The MoveTo calls started separate pieces of one path, so a single Stroke draws the whole
    // grid.
    cv->Stroke();
  }

  // Axes and ticks.
  cv->SetColor(kAxis);
  cv->MoveTo(plot.x0 - 0.5, plot.y0 - d);
  cv->LineTo(plot.x0 - 0.5, plot.y1 + 0.5);
  cv->LineTo(plot.x1 + d, plot.y1 + 0.5);
  cv->Stroke();
  SetFont(cv, kTickFont);
  for (size_t i = 0; i < s.value.ticks.size(); ++i) {
    const double p = std::round(plot.Value(s.value.ticks[i])) + 0.5;
    cv->SetColor(kAxis);
    if (s.horizontal) {
      cv->MoveTo(p, plot.y1);
      cv->LineTo(p, plot.y1 + 5);
      cv->Stroke();
      cv->SetColor(kInk);
      DrawText(cv, value_texts[i], p, plot.y1 + 7, 0.5, 0);
    } else {
      cv->MoveTo(plot.x0 - 5, p);
      cv->LineTo(plot.x0, p);
      cv->Stroke();
      cv->SetColor(kInk);
      DrawText(cv, value_texts[i], plot.x0 - 8, p, 1, 0.5);
    }
  }
  // A value axis that crosses zero gets a darker zero line.
  if (!s.value.log && s.value.lo < 0 && s.value.hi > 0) {
    cv->SetColor(kAxis);
    const double p = std::round(plot.Value(0)) + 0.5;
    if (s.horizontal) {
      cv->MoveTo(p, plot.y0);
      cv->LineTo(p, plot.y1);
    } else {
      cv->MoveTo(plot.x0, p);
      cv->LineTo(plot.x1, p);
    }
    cv->Stroke();
  }

  // Category labels (every k-th when they would overlap) or numeric ticks.
  cv->SetColor(kInk);
  if (s.categories > 0) {
    const double slot = plot.SlotSize();
    // Rows need only a line's height, while labels side by side need the widest one plus a gap.
    const double need = s.horizontal ? 15 : std::min(cat_w, 150.0) + 8;
    int every = std::max(1, static_cast<int>(std::ceil(need / std::max(slot, 1e-9))));
    // Every 1st, 2nd, 5th, 10th, 20th, 25th, 50th ... label, so the shown
    // ones fall on round row numbers.
    for (int nice = 1;; nice *= 10) {
      if (every <= nice) { every = nice; break; }
      if (every <= 2 * nice) { every = 2 * nice; break; }
      if (nice >= 10 && every <= nice * 5 / 2) { every = nice * 5 / 2; break; }
      if (every <= 5 * nice) { every = 5 * nice; break; }
    }
    // A label may spread over the slots skipped after it, less a gap of 6, and is cut to that
    // width.
    const double room = s.horizontal ? 150 : std::max(slot * every - 6, 20.0);
    for (int i = 0; i < s.categories; i += every) {
      const std::string text = FitText(cv, cat_texts[i], room);
      if (text.empty()) continue;
      if (s.horizontal)
        DrawText(cv, text, plot.x0 - 8, plot.Category(i + 0.5), 1, 0.5);
      else
        DrawText(cv, text, plot.Category(i + 0.5), plot.y1 + 6, 0.5, 0);
    }
  } else {
    for (size_t i = 0; i < s.numeric.ticks.size(); ++i) {
      const double p = std::round(plot.Category(s.numeric.ticks[i])) + 0.5;
      cv->SetColor(kAxis);
      cv->MoveTo(p, plot.y1);
      cv->LineTo(p, plot.y1 + 5);
      cv->Stroke();
      cv->SetColor(kInk);
      DrawText(cv, cat_texts[i], p, plot.y1 + 7, 0.5, 0);
    }
  }

  // Axis titles, the note and the legend.
  SetFont(cv, 14, true);
  cv->SetColor(kInk);
  if (!chart.xtitle.empty())
    DrawText(cv, FitText(cv, chart.xtitle, plot.x1 - plot.x0 + 60), (plot.x0 + plot.x1) / 2,
             height - 10 - (s.note.empty() ? 0 : 16), 0.5, 1);
  // The negative quarter turn makes the title read upwards. Its length then runs along y, so it is
  // fitted to the plot's height.
  if (!chart.ytitle.empty())
    DrawText(cv, FitText(cv, chart.ytitle, plot.y1 - plot.y0 + 40), 14, (plot.y0 + plot.y1) / 2,
             0.5, 0, -kPi / 2);
  DrawNote(cv, s.note, 12, height - 6);
  DrawLegend(cv, legend, width - 14, plot.y0 - d);
  return plot;
}

void DrawStatistics(Canvas *cv, const Plot &plot, uint16_t stats, const std::vector<double> &xs,
                    const std::vector<double> &ys, Rgb color, bool log) {
  // The early returns come before Save, so Save and Restore stay paired.
  if (!(stats & (kStatMean | kStatMinMax | kStatTrend | kStatMovingAverage))) return;
  std::vector<double> px, py;
  for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    // Points are dropped in pairs, so px and py keep matching indexes. Values of 0 or less have no
    // logarithm and are left out on a log scale.
    if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || (log && ys[i] <= 0)) continue;
    px.push_back(xs[i]);
    py.push_back(ys[i]);
  }
  if (px.empty()) return;
  const size_t n = px.size();
  cv->Save();
  plot.Clip(cv);
  const Rgb ink = Mix(color, Rgb{0, 0, 0}, 0.25);
  cv->SetColor(ink);
  cv->SetLineWidth(1.5);
  if (stats & kStatMean) {
    // This is the arithmetic mean on a log scale too; only the line's position is logarithmic.
    double sum = 0;
    for (double y : py) sum += y;
    const double mean = sum / n;
    const double dash[] = {8, 4};
    cv->SetDash(dash, 2);
    ValueLine(cv, plot, mean);
    double x, y;
    plot.Point(plot.axes.categories > 0 ? plot.axes.categories : plot.axes.numeric.hi, mean, &x,
               &y);
    SetFont(cv, 10);
    DrawText(cv, "mean " + ValueText(mean), x - 4, y - 2, 1, 1);
  }
  if (stats & kStatMinMax) {
    const double dash[] = {2, 3};
    cv->SetDash(dash, 2);
    ValueLine(cv, plot, *std::min_element(py.begin(), py.end()));
    ValueLine(cv, plot, *std::max_element(py.begin(), py.end()));
  }
  if ((stats & kStatTrend) && n >= 2) {
    // Least-squares line y = a + b * x. For (0,1), (1,3), (2,5) the sums are 3, 9, 5 and 13, so
    // den is 6, b is 2 and a is 1. On a log scale log10(y) is fitted instead.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
      const double y = log ? std::log10(py[i]) : py[i];
      sx += px[i], sy += y, sxx += px[i] * px[i], sxy += px[i] * y;
    }
    const double den = n * sxx - sx * sx;
    // den is 0 when all x are equal; the slope is then taken as 0, and a becomes the mean.
    const double b = den != 0 ? (n * sxy - sx * sy) / den : 0;
    const double a = (sy - b * sx) / n;
    const double xa = *std::min_element(px.begin(), px.end());
    const double xb = *std::max_element(px.begin(), px.end());
    // Undoes the logarithm because Point expects plain values. The fit is straight on a log axis
    // as well, so the two end points are enough.
    auto at = [&](double x) { return log ? std::pow(10.0, a + b * x) : a + b * x; };
    const double dash[] = {12, 4, 2, 4};
    cv->SetDash(dash, 4);
    cv->SetLineWidth(2);
    double x, y;
    plot.Point(xa, at(xa), &x, &y);
    cv->MoveTo(x, y);
    plot.Point(xb, at(xb), &x, &y);
    cv->LineTo(x, y);
    cv->Stroke();
  }
  if (stats & kStatMovingAverage) {
    // Dashes set by the earlier statistics would otherwise still apply to this line.
    cv->SetDash(nullptr, 0);
    cv->SetColor(ink, 0.4);
    cv->SetLineWidth(5);
    cv->SetLineJoin(LineJoin::kRound);
    double window_sum = 0;
    for (size_t i = 0; i < n; ++i) {
      window_sum += py[i];
      // Keeps the sum of the last five kept points; the first four average what is there so far.
      // For 2, 4, 6, 8, 10, 12 the second average is 3 and the last is (42 - 2) / 5 = 8.
      if (i >= 5) window_sum -= py[i - 5];
      const double avg = window_sum / static_cast<double>(std::min<size_t>(i + 1, 5));
      double x, y;
      plot.Point(px[i], avg, &x, &y);
      if (i == 0) cv->MoveTo(x, y); else cv->LineTo(x, y);
    }
    cv->Stroke();
  }
  // Brings back the clip, dash, colour and line settings from before the statistics.
  cv->Restore();
}

}  // namespace gsw
