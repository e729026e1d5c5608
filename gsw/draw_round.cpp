// Pie and polar charts. Angles run clockwise from 12 o'clock: on the screen
// (y down) that is increasing t from -pi/2 for the point (cos t, sin t).
// The 3-D pie is the 2-D pie squeezed to an ellipse over a rim; the rim is
// visible only on the near half (0 < t < pi), where its faces never overlap,
// so they are painted first and the top over them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "layout.h"
#include "draw.h"

namespace gsw {
namespace {

// Paints pies and polar plots around one centre, with sizes fitted to the room that the
// surrounding text leaves. Both charts first reduce the data to what can be shown and count the
// rest for a note, then draw the title, measure the legend and ask RoundArea for the remaining
// space. Only after that can the centre and radius be fixed, since the slices, rings, points and
// labels are placed from them. Shapes are painted before the texts that lie on them, and the note
// and legend come last.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kInk{0.15, 0.15, 0.15};
const char kLeq[] = "\xE2\x89\xA4";

// Weighted brightness from 0 to 1, used to choose the text colour inside a slice: pure blue gives
// 0.114 and gets white text, pure yellow gives 0.886 and gets dark text.
double Luminance(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

std::string LeftOutNote(int count, const char *what) {
  // The empty result matters: callers reserve the note line only when the text is not empty.
  if (count == 0) return "";
  return std::to_string(count) + (count == 1 ? " value " : " values ") + what + " left out";
}

}  // namespace

// The room of a round plot below the title at `top`, once the legend
// (legend_w wide), a note line and the axis titles, which it draws, have
// theirs: left, right and bottom.
std::tuple<double, double, double> RoundArea(Canvas *cv, const Chart &c, double top,
                                             double legend_w, bool note, double width,
                                             double height) {
  // With a width of 600, a legend 80 wide puts the right edge at 492; without a legend it is 584.
  const double right = width - (legend_w > 0 ? legend_w + 28 : 16);
  double bottom = height - 12 - (note ? 16 : 0);
  SetFont(cv, 14, true);
  cv->SetColor(kInk);
  // Centred before the x title takes its 24 units from the bottom, so the order of the two titles
  // affects this position.
  if (!c.ytitle.empty()) DrawText(cv, c.ytitle, 14, (top + bottom) / 2, 0.5, 0, -kPi / 2);
  if (!c.xtitle.empty()) {
    DrawText(cv, c.xtitle, (16 + right) / 2, bottom, 0.5, 1);
    bottom -= 24;
  }
  return {c.ytitle.empty() ? 16.0 : 36.0, right, bottom};
}

void DrawPie(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows;
  std::vector<double> v(n, 0.0);
  double total = 0;
  int left_out = 0, not_finite = 0;
  for (int j = 0; j < n; ++j) {
    // A row's columns add up to one slice, skipping cells that are not finite: 3, NaN and 2 give
    // 5. The sum can still overflow to infinity, and such a row is counted as too large. Rejected
    // rows stay in v as 0, so indices keep matching labels and colours.
    double sum = 0;
    for (int k = 0; k < c.cols; ++k)
      if (std::isfinite(c.At(j, k))) sum += c.At(j, k);
    if (!std::isfinite(sum))
      ++not_finite;
    else if (sum > 0)
      v[j] = sum;
    else
      ++left_out;
  }
  // Only the shares matter; scaled by the largest slice the total cannot
  // overflow.
  const double largest = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
  for (double &x : v) {
    if (largest > 0) x /= largest;
    total += x;
  }
  const bool three = c.kind == kPie3D;
  const bool outside = c.style & kOutside;
  const bool percent = c.style & kPercent;

  const double top = DrawTitle(cv, c, width);
  std::vector<LegendItem> legend;
  for (int j = 0; j < n && j < static_cast<int>(c.legends.size()); ++j)
    legend.push_back({c.legends[j], SeriesColor(c, j)});
  const double legend_w = LegendWidth(cv, legend);
  std::string note = LeftOutNote(left_out, (std::string(kLeq) + " 0").c_str());
  if (not_finite > 0) {
    if (!note.empty()) note += "; ";
    note += LeftOutNote(not_finite, "too large");
  }
  const auto [left, right, bottom] = RoundArea(cv, c, top, legend_w, !note.empty(), width, height);
  // Slice labels: the label (or number) and the percentage.
  std::vector<std::string> texts(n);
  // Widest label, capped at the same 160 units that FitText gets when outside labels are drawn;
  // the two limits must agree.
  double label_w = 0;
  SetFont(cv, 12);
  for (int j = 0; j < n && total > 0; ++j) {
    // A slice without a share keeps an empty text, which the label loop at the end uses to skip
    // it.
    if (v[j] <= 0) continue;
    texts[j] = CategoryLabel(c, j);
    if (percent) {
      char pct[32];
      std::snprintf(pct, sizeof pct, "%.1f%%", v[j] / total * 100);
      texts[j] = texts[j].empty() ? pct : texts[j] + ": " + pct;
    }
    label_w = std::max(label_w, std::min(TextWidth(cv, texts[j]), 160.0));
  }
  // Outside labels need 15 % of the radius for the leader, 15 units for
  // the elbow and the text itself.
  const double cx = (left + right) / 2;
  const double half_w = (right - left) / 2, half_h = (bottom - top) / 2;
  // The 18 units are 12 for the elbow, 3 between elbow and text, and 3 spare. With half_w 248 and
  // label_w 60 the radius may be 170 / 1.15, about 148.
  const double room_w = outside ? (half_w - 18 - label_w) / 1.15 : half_w - 16;
  const double room_h = outside ? (half_h - 14) / 1.15 : half_h - 8;
  const double depth = three ? std::clamp(room_h * 0.18, 8.0, 40.0) : 0;
  // The 3-D pie is 2 * 0.55 * rx = 1.1 * rx high plus the rim. For room_h 100 the depth is 18, so
  // rx is at most 182 / 1.1, about 165, and the whole is 200 high. The floor of 10 keeps the
  // radius positive on a tiny canvas.
  double rx = std::max(10.0, three ? std::min(room_w, (room_h * 2 - depth) / 1.1)
                                   : std::min(room_w, room_h));
  const double ry = three ? rx * 0.55 : rx;
  // Raised by half the rim, so that the top and rim together are centred.
  const double cy = (top + bottom) / 2 - depth / 2;

  if (total <= 0) {
    SetFont(cv, 14);
    cv->SetColor(kInk);
    DrawText(cv, "no positive values", cx, cy, 0.5, 0.5);
  }
  // Point at angle t and fraction f of the radius: 1 is on the edge, 1.15 at the end of a leader.
  auto at = [&](double t, double f, double *x, double *y) {
    *x = cx + rx * f * std::cos(t);
    *y = cy + ry * f * std::sin(t);
  };
  // Slice j spans [t0, t1).
  std::vector<double> t0(n), t1(n);
  double t = -kPi / 2;
  // Shares of 1, 1 and 2 end at 0, pi/2 and 3*pi/2. A row without a share gets t0 equal to t1 and
  // takes up no angle.
  for (int j = 0; j < n; ++j) {
    t0[j] = t;
    if (total > 0) t += v[j] / total * 2 * kPi;
    t1[j] = t;
  }
  cv->SetLineJoin(LineJoin::kRound);
  if (three && total > 0) {
    for (int j = 0; j < n; ++j) {
      // The near half in slice j's span, taken modulo a full turn.
      for (double shift : {0.0, 2 * kPi}) {
        // Cuts the slice to the visible half: one from -pi/4 to pi/4 keeps a rim only from 0 to
        // pi/4. An empty overlap makes b <= a and is skipped.
        const double a = std::max(t0[j] - shift, 0.0), b = std::min(t1[j] - shift, kPi);
        if (b <= a) continue;
        cv->NewPath();
        // About 40 segments per radian, or 125 for the whole near half, and at least 2 for a thin
        // slice.
        const int steps = std::max(2, static_cast<int>((b - a) * 40));
        for (int i = 0; i <= steps; ++i) {
          const double s = a + (b - a) * i / steps;
          cv->LineTo(cx + rx * std::cos(s), cy + ry * std::sin(s));
        }
        // Returns along the same angles, lowered by depth, to form the bottom edge of the rim.
        for (int i = steps; i >= 0; --i) {
          const double s = a + (b - a) * i / steps;
          cv->LineTo(cx + rx * std::cos(s), cy + ry * std::sin(s) + depth);
        }
        cv->ClosePath();
        cv->SetColor(Mix(SeriesColor(c, j), kBlack, 0.3));
        cv->FillPreserve();
        cv->SetColor(Mix(SeriesColor(c, j), kBlack, 0.5));
        cv->SetLineWidth(1);
        cv->Stroke();
      }
    }
  }
  for (int j = 0; j < n && total > 0; ++j) {
    if (v[j] <= 0) continue;
    cv->MoveTo(cx, cy);
    cv->Arc(cx, cy, rx, ry, t0[j], t1[j]);
    cv->ClosePath();
    cv->SetColor(SeriesColor(c, j));
    cv->FillPreserve();
    cv->SetColor(kWhite);
    cv->SetLineWidth(1.5);
    cv->Stroke();
  }

  SetFont(cv, 12);
  // Height of the last label drawn on the left [0] and on the right [1].
  double last_y[2] = {-1e9, -1e9};
  for (int j = 0; j < n && total > 0; ++j) {
    const std::string &text = texts[j];
    if (text.empty()) continue;
    const double mid = (t0[j] + t1[j]) / 2;
    if (outside) {
      double xa, ya, xb, yb;
      at(mid, 1.0, &xa, &ya);
      at(mid, 1.15, &xb, &yb);
      // On the near half the leader starts from the rim's lower edge, or it would cross the rim.
      if (three && std::sin(mid) > 0) ya += depth, yb += depth;
      const int side = std::cos(mid) >= 0 ? 1 : 0;
      const double xc = xb + (side ? 12 : -12);
      // Labels on one side need 14 units between them. After one at 100, a label at 110 is dropped
      // and one at 114 is drawn. The absolute difference is needed because clockwise order goes
      // down the right side and up the left.
      if (std::fabs(yb - last_y[side]) < 14) continue;
      last_y[side] = yb;
      cv->SetColor(Rgb{0.4, 0.4, 0.4});
      cv->SetLineWidth(1);
      cv->MoveTo(xa, ya);
      cv->LineTo(xb, yb);
      cv->LineTo(xc, yb);
      cv->Stroke();
      cv->SetColor(kInk);
      DrawText(cv, FitText(cv, text, 160), xc + (side ? 3 : -3), yb, side ? 0 : 1, 0.5);
    } else {
      // Slices under 3 % are too narrow for text inside.
      if (v[j] / total < 0.03) continue;
      double x, y;
      at(mid, 0.62, &x, &y);
      cv->SetColor(Luminance(SeriesColor(c, j)) < 0.5 ? kWhite : kInk);
      DrawText(cv, FitText(cv, text, rx * 0.8), x, y, 0.5, 0.5);
    }
  }
  DrawNote(cv, note, 12, height - 6);
  DrawLegend(cv, legend, width - 14, top + 8);
}

void DrawPolar(Canvas *cv, const Chart &c, double width, double height) {
  const int n = c.rows, m = c.cols;
  double hi = 0;
  int left_out = 0;
  for (double v : c.values) {
    if (!std::isfinite(v) || v < 0)
      ++left_out;
    else
      hi = std::max(hi, v);
  }
  const Scale scale = LinearScale(0, hi, true, 5);
  const bool joined = c.style & kJoined;
  const bool markers = (c.style & kMarkers) || !joined;

  const double top = DrawTitle(cv, c, width);
  const std::vector<LegendItem> legend = SeriesLegend(c, m, markers, joined);
  const double legend_w = LegendWidth(cv, legend);
  const std::string note = LeftOutNote(left_out, "< 0");
  const auto [left, right, bottom] = RoundArea(cv, c, top, legend_w, !note.empty(), width, height);
  const double cx = std::round((left + right) / 2), cy = std::round((top + bottom) / 2);
  // Leaves 60 units at the sides and 24 above and below for the spoke labels, which start 10 units
  // outside the circle.
  const double R = std::max(10.0, std::min((right - left) / 2 - 60, (bottom - top) / 2 - 24));
  auto angle = [&](int j) { return -kPi / 2 + 2 * kPi * j / std::max(n, 1); };
  // Rings, ticks and data points all go through this function, so they stay aligned.
  auto radius = [&](double v) { return scale.Fraction(v) * R; };

  // Rings, spokes and the radius scale up the 12 o'clock spoke.
  const Rgb grid{0.84, 0.84, 0.86}, axis{0.35, 0.35, 0.35};
  cv->SetLineWidth(1);
  if (c.style & kGrid) {
    cv->SetColor(grid);
    for (double tk : scale.ticks) {
      if (tk <= 0) continue;
      // Starts each ring separately; otherwise a line would join it to the end of the previous
      // one.
      cv->NewSubPath();
      cv->Arc(cx, cy, radius(tk), radius(tk), 0, 2 * kPi);
    }
    // Thins the spokes: all are drawn up to 143 rows, every second from 144, every tenth at 720.
    const int every = std::max(1, n / 72);
    for (int j = 0; j < n; j += every) {
      cv->MoveTo(cx, cy);
      cv->LineTo(cx + R * std::cos(angle(j)), cy + R * std::sin(angle(j)));
    }
    cv->Stroke();
  }
  cv->SetColor(axis);
  cv->NewSubPath();
  cv->Arc(cx, cy, R, R, 0, 2 * kPi);
  cv->MoveTo(cx + 0.5, cy);
  cv->LineTo(cx + 0.5, cy - R);
  cv->Stroke();
  SetFont(cv, 11);
  for (double tk : scale.ticks) {
    const double y = std::round(cy - radius(tk)) + 0.5;
    cv->SetColor(axis);
    cv->MoveTo(cx - 3, y);
    cv->LineTo(cx + 4, y);
    cv->Stroke();
    cv->SetColor(kInk);
    if (tk > 0) DrawText(cv, scale.TickText(tk), cx + 6, y, 0, 0.5);
  }
  // Spoke labels.
  SetFont(cv, 12);
  cv->SetColor(kInk);
  // Allows about 18 units of circumference per label. With R 100 and 60 rows, 1080 / 628 rounds up
  // to 2, so every second label is drawn.
  const int label_every = std::max(1, static_cast<int>(std::ceil(n * 18.0 / (2 * kPi * R))));
  for (int j = 0; j < n; j += label_every) {
    const std::string text = CategoryLabel(c, j);
    if (text.empty()) continue;
    const double a = angle(j), ca = std::cos(a), sa = std::sin(a);
    // The anchor turns the text away from the circle: at 12 o'clock it is centred above its point,
    // at 3 o'clock it starts there, at 9 o'clock it ends there. The 0.2 band treats nearly upright
    // or level spokes as exact.
    DrawText(cv, FitText(cv, text, 100), cx + (R + 10) * ca, cy + (R + 10) * sa,
             std::fabs(ca) < 0.2 ? 0.5 : (ca > 0 ? 0 : 1),
             std::fabs(sa) < 0.2 ? 0.5 : (sa > 0 ? 0 : 1));
  }

  const double mr = std::clamp(2 * kPi * R / std::max(n, 1) * 0.3, 2.0, 4.5);
  // Positions are computed once and shared by the outline, marker and value passes.
  std::vector<std::vector<double>> px(m), py(m), vs(m);
  for (int k = 0; k < m; ++k) {
    for (int j = 0; j < n; ++j) {
      const double v = c.At(j, k);
      if (!std::isfinite(v) || v < 0) continue;
      px[k].push_back(cx + radius(v) * std::cos(angle(j)));
      py[k].push_back(cy + radius(v) * std::sin(angle(j)));
      vs[k].push_back(v);
    }
  }
  // Outlines first, then markers and values over all of them.
  for (int k = 0; k < m && joined; ++k) {
    // A series without usable points has no outline to close. Otherwise the outline joins the
    // remaining points straight across any that were skipped.
    if (px[k].empty()) continue;
    for (size_t i = 0; i < px[k].size(); ++i) cv->LineTo(px[k][i], py[k][i]);
    cv->ClosePath();
    // Nearly transparent, so the grid and earlier series stay visible through the fill.
    cv->SetColor(SeriesColor(c, k), 0.12);
    cv->FillPreserve();
    cv->SetColor(SeriesColor(c, k));
    cv->SetLineWidth(2);
    cv->SetLineJoin(LineJoin::kRound);
    cv->Stroke();
  }
  for (int k = 0; k < m && markers; ++k) {
    cv->SetColor(SeriesColor(c, k));
    for (size_t i = 0; i < px[k].size(); ++i) DrawMarker(cv, k, px[k][i], py[k][i], mr);
  }
  if (c.style & kPointValues) {
    SetFont(cv, 10);
    cv->SetColor(kInk);
    for (int k = 0; k < m; ++k)
      for (size_t i = 0; i < px[k].size(); ++i)
        DrawText(cv, ValueText(vs[k][i]), px[k][i] + 5, py[k][i] - 5, 0, 1);
  }
  DrawNote(cv, note, 12, height - 6);
  DrawLegend(cv, legend, width - 14, top + 8);
}

}  // namespace gsw
