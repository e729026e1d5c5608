// The canvas over GDI+. GDI+ has no current path, so the path is kept here
// as GDI+ path points (start, line, Bezier, close flag) and handed over as
// one GpPath when it is filled or stroked. Arcs become cubic Bezier pieces of
// at most a quarter turn, exactly as a circle arc is in a frame scaled
// along y, so an ellipse arc follows the same parametric angle as on cairo.
//
// What makes the picture match the cairo backend:
//   - PixelOffsetModeHalf: pixel (i, j) covers [i, i+1) x [j, j+1), so a
//     1-unit line at i + 0.5 fills one pixel column as it does on cairo.
//   - FillModeWinding, flat caps, a pen width in page units, dash lengths
//     given in pen widths (GDI+'s unit for them).
//   - Consecutive fills in one opaque colour, each of one figure, are
//     painted as one path: GDI+ spends about as long on one filled shape as
//     on many (a chart's thousands of markers), and in one opaque colour the
//     union is what painting them one by one covers. Each figure is turned
//     clockwise first, so the winding rule fills the whole union. Anything
//     else that draws, or a change of clip, paints the pending fills first.
//   - Texts through the generic typographic string format (no padding) with
//     the baseline placed from the family's cell ascent, in whole pixels.
#include "gdiplus_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gsw {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::wstring Wide(const std::string &utf8) {
  if (utf8.empty()) return L"";
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// A colour channel as 8 bits the way cairo quantises it (to 16 bits, then
// the high byte), so a colour comes out the same on both backends.
BYTE Channel(double v) {
  return static_cast<BYTE>(static_cast<unsigned>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5) >> 8);
}

// A coordinate GDI+ can take: far outside the page is as good as infinite.
REAL Coord(double v) {
  if (!std::isfinite(v)) return v > 0 ? 1e7f : -1e7f;
  return static_cast<REAL>(std::clamp(v, -1e7, 1e7));
}

}  // namespace

GdiplusSession::GdiplusSession() {
  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  if (GdiplusStartup(&token_, &input, nullptr) != Ok) token_ = 0;
}

GdiplusSession::~GdiplusSession() {
  if (token_ != 0) GdiplusShutdown(token_);
}

GdiplusCanvas::GdiplusCanvas(GpGraphics *graphics, double width, double height)
    : graphics_(graphics), width_(width), height_(height) {
  Check(GdipSetSmoothingMode(graphics_, SmoothingModeAntiAlias));
  Check(GdipSetPixelOffsetMode(graphics_, PixelOffsetModeHalf));
  Check(GdipSetTextRenderingHint(graphics_, TextRenderingHintAntiAlias));
  Check(GdipSetPageUnit(graphics_, UnitPixel));
  if (GdipCreateFontFamilyFromName(L"DejaVu Sans", nullptr, &family_) != Ok) {
    family_ = nullptr;
    Check(GdipGetGenericFontFamilySansSerif(&family_));
  }
  GpStringFormat *typographic = nullptr;
  if (Check(GdipStringFormatGetGenericTypographic(&typographic)) &&
      Check(GdipCloneStringFormat(typographic, &format_))) {
    Check(GdipSetStringFormatFlags(format_, StringFormatFlagsMeasureTrailingSpaces |
                                                StringFormatFlagsNoWrap |
                                                StringFormatFlagsNoClip));
  }
}

GdiplusCanvas::~GdiplusCanvas() {
  Flush();
  if (font_ != nullptr) GdipDeleteFont(font_);
  if (format_ != nullptr) GdipDeleteStringFormat(format_);
  if (family_ != nullptr) GdipDeleteFontFamily(family_);
}

bool GdiplusCanvas::Check(GpStatus status) {
  if (status != Ok) ok_ = false;
  return status == Ok;
}

void GdiplusCanvas::Save() {
  Flush();
  State s = state_;
  Check(GdipSaveGraphics(graphics_, &s.saved));
  stack_.push_back(s);
}

void GdiplusCanvas::Restore() {
  Flush();
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
  Check(GdipRestoreGraphics(graphics_, state_.saved));
}

void GdiplusCanvas::Point(double x, double y, BYTE type) {
  points_.push_back(PointF(Coord(x), Coord(y)));
  types_.push_back(type);
}

void GdiplusCanvas::MoveTo(double x, double y) {
  DropLoneStart();  // it would draw nothing
  Point(x, y, PathPointTypeStart);
  figure_open_ = has_current_ = true;
  cur_x_ = start_x_ = x;
  cur_y_ = start_y_ = y;
}

void GdiplusCanvas::LineTo(double x, double y) {
  if (!has_current_ || !figure_open_) {
    MoveTo(x, y);
    return;
  }
  Point(x, y, PathPointTypeLine);
  cur_x_ = x;
  cur_y_ = y;
}

void GdiplusCanvas::Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  if (!(a1 >= a0)) return;
  const double x0 = cx + rx * std::cos(a0), y0 = cy + ry * std::sin(a0);
  if (has_current_ && figure_open_)
    LineTo(x0, y0);
  else
    MoveTo(x0, y0);
  const double sweep = std::min(a1 - a0, 2 * kPi);
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2) - 1e-9)));
  const double step = sweep / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double t = a0;
  for (int i = 0; i < pieces; ++i) {
    const double c0 = std::cos(t), s0 = std::sin(t);
    const double c1 = std::cos(t + step), s1 = std::sin(t + step);
    Point(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), PathPointTypeBezier);
    Point(cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1), PathPointTypeBezier);
    Point(cx + rx * c1, cy + ry * s1, PathPointTypeBezier);
    t += step;
  }
  cur_x_ = cx + rx * std::cos(t);
  cur_y_ = cy + ry * std::sin(t);
}

void GdiplusCanvas::Rectangle(double x, double y, double w, double h) {
  MoveTo(x, y);
  LineTo(x + w, y);
  LineTo(x + w, y + h);
  LineTo(x, y + h);
  ClosePath();
}

void GdiplusCanvas::ClosePath() {
  if (!figure_open_ || types_.empty()) return;
  types_.back() |= PathPointTypeCloseSubpath;
  figure_open_ = false;
  // The next segment starts where the figure did.
  cur_x_ = start_x_;
  cur_y_ = start_y_;
  has_current_ = true;
  MoveTo(cur_x_, cur_y_);
}

void GdiplusCanvas::NewPath() {
  points_.clear();
  types_.clear();
  has_current_ = figure_open_ = false;
}

void GdiplusCanvas::NewSubPath() { has_current_ = figure_open_ = false; }

void GdiplusCanvas::SetColor(Rgb c, double alpha) {
  state_.color = Color::MakeARGB(Channel(alpha), Channel(c.r), Channel(c.g), Channel(c.b));
}

void GdiplusCanvas::SetLineWidth(double width) { state_.line_width = width; }

void GdiplusCanvas::SetDash(const double *lengths, int count) {
  state_.dash.assign(lengths, lengths + std::max(count, 0));
}

void GdiplusCanvas::SetLineJoin(LineJoin join) { state_.join = join; }

void GdiplusCanvas::DropLoneStart() {
  if (!types_.empty() && types_.back() == PathPointTypeStart) {
    points_.pop_back();
    types_.pop_back();
  }
}

void GdiplusCanvas::FillNow(const std::vector<PointF> &points, const std::vector<BYTE> &types,
                            ARGB color) {
  GpPath *path = nullptr;
  if (!Check(GdipCreatePath2(points.data(), types.data(), static_cast<INT>(points.size()),
                             FillModeWinding, &path)))
    return;
  GpSolidFill *brush = nullptr;
  if (Check(GdipCreateSolidFill(color, &brush))) {
    Check(GdipFillPath(graphics_, brush, path));
    GdipDeleteBrush(brush);
  }
  GdipDeletePath(path);
}

void GdiplusCanvas::Flush() {
  if (batch_points_.empty()) return;
  FillNow(batch_points_, batch_types_, batch_color_);
  batch_points_.clear();
  batch_types_.clear();
}

void GdiplusCanvas::FillPath(bool keep) {
  // A start point with nothing after it adds nothing.
  DropLoneStart();
  if (points_.size() >= 2) {
    const bool opaque = (state_.color >> 24) == 0xFF;
    const bool one_figure =
        std::count(types_.begin(), types_.end(), static_cast<BYTE>(PathPointTypeStart)) == 1;
    if (!opaque || !one_figure) {
      Flush();
      FillNow(points_, types_, state_.color);
    } else {
      if (!batch_points_.empty() && batch_color_ != state_.color) Flush();
      batch_color_ = state_.color;
      // Clockwise (a positive area with y down), so that the batch's winding
      // number is the count of figures over a point.
      double area = 0;
      for (size_t i = 0; i < points_.size(); ++i) {
        const PointF &a = points_[i], &b = points_[(i + 1) % points_.size()];
        area += static_cast<double>(a.X) * b.Y - static_cast<double>(b.X) * a.Y;
      }
      const size_t n = points_.size();
      for (size_t i = 0; i < n; ++i) {
        if (area >= 0) {
          batch_points_.push_back(points_[i]);
          batch_types_.push_back(types_[i]);
          continue;
        }
        // Reversed: the segment into point i is the one out of it before.
        batch_points_.push_back(points_[n - 1 - i]);
        batch_types_.push_back(i == 0 ? static_cast<BYTE>(PathPointTypeStart)
                                      : static_cast<BYTE>(types_[n - i] & PathPointTypePathTypeMask));
      }
      if (area < 0 && (types_.back() & PathPointTypeCloseSubpath))
        batch_types_.back() |= PathPointTypeCloseSubpath;
    }
  }
  if (!keep) NewPath();
}

void GdiplusCanvas::Fill() { FillPath(false); }
void GdiplusCanvas::FillPreserve() { FillPath(true); }

void GdiplusCanvas::Stroke() {
  Flush();
  DropLoneStart();
  if (points_.size() >= 2 && state_.line_width > 0) {
    GpPath *path = nullptr;
    if (Check(GdipCreatePath2(points_.data(), types_.data(), static_cast<INT>(points_.size()),
                              FillModeWinding, &path))) {
      GpPen *pen = nullptr;
      if (Check(GdipCreatePen1(state_.color, static_cast<REAL>(state_.line_width), UnitPixel,
                               &pen))) {
        Check(GdipSetPenLineCap197819(pen, LineCapFlat, LineCapFlat, DashCapFlat));
        Check(GdipSetPenLineJoin(pen, state_.join == LineJoin::kRound ? LineJoinRound
                                                                      : LineJoinMiter));
        if (!state_.dash.empty()) {
          std::vector<REAL> dash;
          for (double d : state_.dash)
            dash.push_back(static_cast<REAL>(std::max(d, 0.01) / state_.line_width));
          Check(GdipSetPenDashArray(pen, dash.data(), static_cast<INT>(dash.size())));
        }
        Check(GdipDrawPath(graphics_, pen, path));
        GdipDeletePen(pen);
      }
      GdipDeletePath(path);
    }
  }
  NewPath();
}

void GdiplusCanvas::ClipRect(double x, double y, double w, double h) {
  Flush();
  Check(GdipSetClipRect(graphics_, Coord(x), Coord(y), Coord(w), Coord(h), CombineModeIntersect));
  NewPath();
}

void GdiplusCanvas::Paint() {
  Flush();
  GpSolidFill *brush = nullptr;
  if (Check(GdipCreateSolidFill(state_.color, &brush))) {
    Check(GdipFillRectangle(graphics_, brush, 0, 0, static_cast<REAL>(width_),
                            static_cast<REAL>(height_)));
    GdipDeleteBrush(brush);
  }
}

void GdiplusCanvas::SetFont(double size, bool bold, bool italic) {
  state_.font_size = size;
  state_.font_style = (bold ? FontStyleBold : 0) | (italic ? FontStyleItalic : 0);
}

GpFont *GdiplusCanvas::Font() {
  if (font_ != nullptr && font_size_ == state_.font_size && font_style_ == state_.font_style)
    return font_;
  if (font_ != nullptr) GdipDeleteFont(font_);
  font_ = nullptr;
  if (family_ == nullptr) return nullptr;
  if (!Check(GdipCreateFont(family_, static_cast<REAL>(state_.font_size), state_.font_style,
                            UnitPixel, &font_)))
    font_ = nullptr;
  font_size_ = state_.font_size;
  font_style_ = state_.font_style;
  return font_;
}

FontMetrics GdiplusCanvas::CellMetrics() {
  UINT16 em = 0, ascent = 0, descent = 0;
  if (family_ == nullptr || !Check(GdipGetEmHeight(family_, state_.font_style, &em)) || em == 0 ||
      !Check(GdipGetCellAscent(family_, state_.font_style, &ascent)) ||
      !Check(GdipGetCellDescent(family_, state_.font_style, &descent)))
    return {state_.font_size * 0.93, state_.font_size * 0.24};
  return {state_.font_size * ascent / em, state_.font_size * descent / em};
}

FontMetrics GdiplusCanvas::Metrics() {
  // Whole pixels, rounded up, as FreeType hints them for cairo: texts then
  // sit on the same pixel rows on both backends.
  const FontMetrics cell = CellMetrics();
  return {std::ceil(cell.ascent - 1e-6), std::ceil(cell.descent - 1e-6)};
}

double GdiplusCanvas::TextAdvance(const std::string &text) {
  GpFont *font = Font();
  const std::wstring w = Wide(text);
  if (font == nullptr || w.empty()) return 0;
  const RectF layout(0, 0, 1e6f, 1e6f);
  RectF box;
  if (!Check(GdipMeasureString(graphics_, w.c_str(), static_cast<INT>(w.size()), font, &layout,
                               format_, &box, nullptr, nullptr)))
    return 0;
  return box.Width;
}

void GdiplusCanvas::ShowText(const std::string &text, double x, double y, double angle,
                             double dx, double dy) {
  Flush();
  GpFont *font = Font();
  const std::wstring w = Wide(text);
  if (font == nullptr || w.empty()) return;
  GraphicsState saved = 0;
  if (!Check(GdipSaveGraphics(graphics_, &saved))) return;
  Check(GdipTranslateWorldTransform(graphics_, Coord(x), Coord(y), MatrixOrderPrepend));
  if (angle != 0.0)
    Check(GdipRotateWorldTransform(graphics_, static_cast<REAL>(angle * 180 / kPi),
                                   MatrixOrderPrepend));
  // GDI+ puts the baseline one cell ascent below the top of the layout box.
  const RectF layout(Coord(dx), Coord(dy - CellMetrics().ascent), 1e6f, 1e6f);
  GpSolidFill *brush = nullptr;
  if (Check(GdipCreateSolidFill(state_.color, &brush))) {
    Check(GdipDrawString(graphics_, w.c_str(), static_cast<INT>(w.size()), font, &layout, format_,
                         brush));
    GdipDeleteBrush(brush);
  }
  Check(GdipRestoreGraphics(graphics_, saved));
}

}  // namespace gsw
