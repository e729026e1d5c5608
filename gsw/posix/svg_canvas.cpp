// The SVG writer (svg_canvas.h). The document, as cairo's SVG surface lays
// it out:
//
//   <?xml ...?> <svg ... width="800pt" height="600pt" viewBox="0 0 800 600">
//   <defs> <g> one <symbol> per glyph used </g> one <clipPath> per clip group </defs>
//   <g id="surface1"> the elements in drawing order </g> </svg>
//
// Elements: a fill is <path style=" stroke:none;fill-rule:...">, a stroke
// <path style="fill:none;stroke-width:...">, a fill followed by the stroke
// of the same path (FillPreserve, Stroke) one <path> with both styles, a
// paint a <rect> over the page, a text a <g> of <use> elements, one per
// glyph at its place on the page. Numbers are printed as cairo prints them:
// "%f" (six decimals, more below 0.1 to keep six significant digits), the
// trailing zeros and point dropped, a point whatever the locale.
#include "svg_canvas.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gsw {
namespace {

// The number k / 256 of cairo's fixed point (|d| >= 0.1) as "%f" prints it:
// its exact eight decimals rounded to six, half to even, then trimmed.
// False when d is not such a number.
bool AppendFixed(std::string *out, double d) {
  const double k = d * 256;
  if (!(std::fabs(d) >= 0.1 && std::fabs(k) < 2147483648.0) || k != std::floor(k)) return false;
  uint64_t a = static_cast<uint64_t>(std::fabs(k));
  uint64_t whole = a / 256, frac = (a % 256) * 390625;  // 1/256 = 0.00390625
  uint64_t six = frac / 100;
  const uint64_t rest = frac % 100;
  if (rest > 50 || (rest == 50 && (six & 1) != 0)) ++six;
  if (six == 1000000) ++whole, six = 0;
  if (d < 0) out->push_back('-');
  out->append(std::to_string(whole));
  if (six == 0) return true;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(six));
  size_t n = 6;
  while (digits[n - 1] == '0') --n;
  out->push_back('.');
  out->append(digits, n);
  return true;
}

void AppendNumber(std::string *out, double d) {
  if (d == 0.0) d = 0.0;  // no sign on a negative zero
  if (AppendFixed(out, d)) return;  // most numbers: a point of a path
  char buf[512];
  if (std::fabs(d) >= 0.1) {
    std::snprintf(buf, sizeof buf, "%f", d);
  } else {
    std::snprintf(buf, sizeof buf, "%.18f", d);
    const char *p = buf;
    if (*p == '+' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    while (*p != 0 && (*p < '0' || *p > '9')) ++p;  // the decimal point
    int zeros = 0;
    while (*p++ == '0') ++zeros;
    if (zeros + 6 < 18) std::snprintf(buf, sizeof buf, "%.*f", zeros + 6, d);
  }
  // The locale's decimal point becomes '.', then the trailing zeros go.
  const char *point = std::localeconv()->decimal_point;
  const size_t point_len = point != nullptr && *point != 0 ? std::strlen(point) : 1;
  char *p = buf;
  if (*p == '+' || *p == '-') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p != 0) {
    *p = '.';
    std::memmove(p + 1, p + point_len, std::strlen(p + point_len) + 1);
    char *end = p + std::strlen(p) - 1;
    while (*end == '0') *end-- = 0;
    if (*end == '.') *end = 0;
  }
  out->append(buf);
}

std::string Number(double d) {
  std::string s;
  AppendNumber(&s, d);
  return s;
}

void AppendPoints(std::string *out, const char *op, const cairo_path_data_t *points, int n) {
  out->append(op);
  for (int i = 0; i < n; ++i) {
    out->push_back(' ');
    AppendNumber(out, points[i].point.x);
    out->push_back(' ');
    AppendNumber(out, points[i].point.y);
  }
  out->push_back(' ');
}

// A cairo path as SVG path data; *draws tells whether it has more than
// moves.
std::string PathText(const cairo_path_t *path, bool *draws) {
  std::string d;
  *draws = false;
  if (path->status != CAIRO_STATUS_SUCCESS) return d;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t *e = &path->data[i];
    switch (e->header.type) {
      case CAIRO_PATH_MOVE_TO: AppendPoints(&d, "M", e + 1, 1); break;
      case CAIRO_PATH_LINE_TO: AppendPoints(&d, "L", e + 1, 1), *draws = true; break;
      case CAIRO_PATH_CURVE_TO: AppendPoints(&d, "C", e + 1, 3), *draws = true; break;
      case CAIRO_PATH_CLOSE_PATH: d += "Z ", *draws = true; break;
    }
  }
  return d;
}

bool SameBox(const double a[4], const double b[4]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Whether the pixels of [x0, x1) x [y0, y1), rounded out to whole pixels,
// meet the page and the clip: cairo leaves out an element that cannot
// show, by this test.
bool Meets(double x0, double y0, double x1, double y1, double width, double height, bool clipped,
           const double box[4]) {
  double l = std::floor(x0), t = std::floor(y0), r = std::ceil(x1), b = std::ceil(y1);
  l = std::max(l, 0.0), t = std::max(t, 0.0), r = std::min(r, width), b = std::min(b, height);
  if (clipped) {
    l = std::max(l, std::floor(box[0])), t = std::max(t, std::floor(box[1]));
    r = std::min(r, std::ceil(box[2])), b = std::min(b, std::ceil(box[3]));
  }
  return l < r && t < b;
}

}  // namespace

SvgCanvas::SvgCanvas(cairo_t *measure, double width, double height)
    : CairoCanvas(measure), width_(width), height_(height) {}

SvgCanvas::~SvgCanvas() {
  for (auto &font : fonts_) cairo_scaled_font_destroy(font.first);
}

SvgCanvas::Path SvgCanvas::CopyPath() {
  cairo_t *c = cr();
  // Page coordinates, as cairo holds the path.
  cairo_save(c);
  cairo_identity_matrix(c);
  Path path(cairo_copy_path(c), cairo_path_destroy);
  cairo_restore(c);
  return path;
}

std::string SvgCanvas::PathData(const cairo_path_t *path) {
  bool draws = false;
  std::string d = PathText(path, &draws);
  return draws ? d : std::string();
}

bool SvgCanvas::SamePath(const cairo_path_t *a, const cairo_path_t *b) {
  if (a == nullptr || b == nullptr || a->status != CAIRO_STATUS_SUCCESS ||
      b->status != CAIRO_STATUS_SUCCESS || a->num_data != b->num_data)
    return false;
  for (int i = 0; i < a->num_data; i += a->data[i].header.length) {
    const cairo_path_data_t *x = &a->data[i], *y = &b->data[i];
    if (x->header.type != y->header.type || x->header.length != y->header.length) return false;
    for (int k = 1; k < x->header.length; ++k)
      if (x[k].point.x != y[k].point.x || x[k].point.y != y[k].point.y) return false;
  }
  return true;
}

bool SvgCanvas::Rectilinear(const cairo_path_t *path) {
  bool straight = path->status == CAIRO_STATUS_SUCCESS;
  double x = 0, y = 0, sx = 0, sy = 0;
  for (int i = 0; straight && i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t *e = &path->data[i];
    switch (e->header.type) {
      case CAIRO_PATH_MOVE_TO: x = sx = e[1].point.x, y = sy = e[1].point.y; break;
      case CAIRO_PATH_LINE_TO:
        straight = e[1].point.x == x || e[1].point.y == y;
        x = e[1].point.x, y = e[1].point.y;
        break;
      case CAIRO_PATH_CURVE_TO: straight = false; break;
      case CAIRO_PATH_CLOSE_PATH: straight = sx == x || sy == y, x = sx, y = sy; break;
    }
  }
  return straight;
}

bool SvgCanvas::CurrentClip(bool *clipped, double box[4]) {
  cairo_t *c = cr();
  cairo_save(c);
  cairo_identity_matrix(c);
  cairo_rectangle_list_t *list = cairo_copy_clip_rectangle_list(c);
  cairo_restore(c);
  bool shows = true;
  *clipped = false;
  if (list->status == CAIRO_STATUS_SUCCESS) {
    if (list->num_rectangles == 0) {
      shows = false;
    } else {
      // The canvas clips to rectangles only, so the list is one box.
      const cairo_rectangle_t &r = list->rectangles[0];
      box[0] = r.x, box[1] = r.y, box[2] = r.x + r.width, box[3] = r.y + r.height;
      *clipped = !(box[0] <= 0 && box[1] <= 0 && box[2] >= width_ && box[3] >= height_);
    }
  }
  cairo_rectangle_list_destroy(list);
  return shows;
}

void SvgCanvas::Place(bool clipped, const double box[4]) {
  if (clip_open_ && (!clipped || !SameBox(box, open_box_))) {
    body_ += "</g>\n";
    clip_open_ = false;
  }
  if (!clipped || clip_open_) return;
  const std::string id = "clip" + std::to_string(next_clip_++);
  clip_defs_ += "<clipPath id=\"" + id + "\">\n  <path d=\"M ";
  clip_defs_ += Number(box[0]) + " " + Number(box[1]) + " L " + Number(box[2]) + " " +
                Number(box[1]) + " L " + Number(box[2]) + " " + Number(box[3]) + " L " +
                Number(box[0]) + " " + Number(box[3]) + " Z M " + Number(box[0]) + " " +
                Number(box[1]) + " \"/>\n</clipPath>\n";
  body_ += "<g clip-path=\"url(#" + id + ")\" clip-rule=\"nonzero\">\n";
  clip_open_ = true;
  std::memcpy(open_box_, box, sizeof open_box_);
}

std::string SvgCanvas::SourceStyle(bool stroke) {
  double r = 0, g = 0, b = 0, a = 1;
  cairo_pattern_get_rgba(cairo_get_source(cr()), &r, &g, &b, &a);
  const char *what = stroke ? "stroke" : "fill";
  return std::string(what) + ":rgb(" + Number(r * 100.0) + "%," + Number(g * 100.0) + "%," +
         Number(b * 100.0) + "%);" + what + "-opacity:" + Number(a) + ";";
}

std::string SvgCanvas::StrokeStyle() {
  cairo_t *c = cr();
  static const char *const kCaps[] = {"butt", "round", "square"};
  static const char *const kJoins[] = {"miter", "round", "bevel"};
  std::string s = "stroke-width:" + Number(cairo_get_line_width(c)) + ";stroke-linecap:" +
                  kCaps[cairo_get_line_cap(c)] + ";stroke-linejoin:" +
                  kJoins[cairo_get_line_join(c)] + ";" + SourceStyle(true);
  const int dashes = cairo_get_dash_count(c);
  if (dashes > 0) {
    std::vector<double> dash(static_cast<size_t>(dashes));
    double offset = 0;
    cairo_get_dash(c, dash.data(), &offset);
    s += "stroke-dasharray:";
    for (int i = 0; i < dashes; ++i) s += Number(dash[i]) + (i + 1 < dashes ? "," : ";");
    if (offset != 0.0) s += "stroke-dashoffset:" + Number(offset) + ";";
  }
  return s + "stroke-miterlimit:" + Number(cairo_get_miter_limit(c)) + ";";
}

void SvgCanvas::FlushFill() {
  if (!fill_waits_) return;
  fill_waits_ = false;
  fill_raw_.reset();
  Place(fill_clipped_, fill_box_);
  body_ += "<path style=\" stroke:none;" + fill_style_ + "\" d=\"" + fill_path_ + "\"/>\n";
}

void SvgCanvas::FillPreserve() {
  FlushFill();
  Path raw = CopyPath();
  std::string d = PathData(raw.get());
  if (d.empty() || !CurrentClip(&fill_clipped_, fill_box_)) return;
  // A fill without area, or off the page or the clip, paints nothing.
  double x0, y0, x1, y1;
  cairo_path_extents(cr(), &x0, &y0, &x1, &y1);
  if (!(x0 < x1 && y0 < y1) || !Meets(x0, y0, x1, y1, width_, height_, fill_clipped_, fill_box_))
    return;
  fill_style_ = "fill-rule:" +
                std::string(cairo_get_fill_rule(cr()) == CAIRO_FILL_RULE_EVEN_ODD ? "evenodd"
                                                                                   : "nonzero") +
                ";" + SourceStyle(false);
  fill_path_ = std::move(d);
  fill_raw_ = std::move(raw);
  fill_waits_ = true;
}

void SvgCanvas::Fill() {
  FillPreserve();
  cairo_new_path(cr());
}

void SvgCanvas::Stroke() {
  const Path raw = CopyPath();
  // The stroke of the fill just made has its path printed already.
  const bool fill_path = fill_waits_ && SamePath(raw.get(), fill_raw_.get());
  const std::string d = fill_path ? fill_path_ : PathData(raw.get());
  bool clipped = false;
  double box[4] = {0, 0, 0, 0};
  bool shows = !d.empty() && cairo_get_line_width(cr()) > 0 && CurrentClip(&clipped, box);
  if (shows) {
    // The path's box grown by how far a stroke can reach from it (for
    // mitred joins, as far as the miter limit lets them).
    double x0, y0, x1, y1;
    cairo_path_extents(cr(), &x0, &y0, &x1, &y1);
    double reach = cairo_get_line_cap(cr()) == CAIRO_LINE_CAP_SQUARE ? M_SQRT1_2 : 0.5;
    if (cairo_get_line_join(cr()) == CAIRO_LINE_JOIN_MITER && !Rectilinear(raw.get()) &&
        reach < M_SQRT2 * cairo_get_miter_limit(cr()))
      reach = M_SQRT2 * cairo_get_miter_limit(cr());
    reach = std::max(reach * cairo_get_line_width(cr()), 2.0 / 256);
    shows = Meets(x0 - reach, y0 - reach, x1 + reach, y1 + reach, width_, height_, clipped, box);
  }
  cairo_new_path(cr());
  if (fill_path && shows && clipped == fill_clipped_ && (!clipped || SameBox(box, fill_box_))) {
    fill_waits_ = false;
    fill_raw_.reset();
    Place(clipped, box);
    body_ += "<path style=\"" + fill_style_ + StrokeStyle() + "\" d=\"" + d + "\"/>\n";
    return;
  }
  FlushFill();
  if (!shows) return;
  Place(clipped, box);
  body_ += "<path style=\"fill:none;" + StrokeStyle() + "\" d=\"" + d + "\"/>\n";
}

void SvgCanvas::Paint() {
  FlushFill();
  bool clipped = false;
  double box[4] = {0, 0, 0, 0};
  if (!CurrentClip(&clipped, box)) return;
  Place(clipped, box);
  body_ += "<rect x=\"0\" y=\"0\" width=\"" + Number(width_) + "\" height=\"" + Number(height_) +
           "\" style=\"" + SourceStyle(false) + "stroke:none;\"/>\n";
}

std::string SvgCanvas::GlyphName(cairo_scaled_font_t *font, unsigned long index) {
  auto at = fonts_.find(font);
  if (at == fonts_.end()) {
    cairo_scaled_font_reference(font);
    at = fonts_.emplace(font, Font{static_cast<int>(fonts_.size()), {}, {}}).first;
    // Symbol 0 of every font is its glyph 0 (the missing-glyph box) and
    // the glyphs used are 1, 2 ..., glyph 0 among them, as cairo numbers
    // them.
    AddSymbol(font, &at->second, 0, 0);
  }
  Font &f = at->second;
  const auto known = f.glyphs.find(index);
  const int number = known != f.glyphs.end() ? known->second : static_cast<int>(f.glyphs.size()) + 1;
  if (known == f.glyphs.end()) {
    f.glyphs.emplace(index, number);
    AddSymbol(font, &f, index, number);
  }
  return "glyph" + std::to_string(f.id) + "-" + std::to_string(number);
}

void SvgCanvas::AddSymbol(cairo_scaled_font_t *font, Font *f, unsigned long index, int number) {
  // The outline as the font holds it: in page units about the glyph's
  // origin, turned as the font is. The font's own transformation (no
  // offset) makes the context use this same font; without the clip, cairo
  // gives the outline of a glyph placed far from the clip too.
  cairo_t *c = cr();
  cairo_save(c);
  cairo_reset_clip(c);
  cairo_matrix_t m;
  cairo_scaled_font_get_ctm(font, &m);
  cairo_set_matrix(c, &m);
  cairo_new_path(c);
  const cairo_glyph_t glyph{index, 0, 0};
  cairo_glyph_path(c, &glyph, 1);
  cairo_identity_matrix(c);
  cairo_path_t *path = cairo_copy_path(c);
  bool draws = false;
  const std::string d = PathText(path, &draws);  // a blank's outline is empty
  cairo_path_destroy(path);
  cairo_new_path(c);
  cairo_restore(c);
  f->symbols += "<symbol overflow=\"visible\" id=\"glyph" + std::to_string(f->id) + "-" +
                std::to_string(number) + "\">\n<path style=\"stroke:none;\" d=\"" + d +
                "\"/>\n</symbol>\n";
}

bool SvgCanvas::TextMeets(const cairo_glyph_t *glyphs, int count, bool clipped,
                          const double box[4]) {
  cairo_t *c = cr();
  cairo_text_extents_t e;
  cairo_glyph_extents(c, glyphs, count, &e);
  if (e.width <= 0 || e.height <= 0) return false;  // blanks only: no ink
  // The ink box's corners on the page (the text may be turned); the
  // bearings are from the first glyph's origin.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int k = 0; k < 4; ++k) {
    double x = glyphs[0].x + e.x_bearing + (k & 1 ? e.width : 0);
    double y = glyphs[0].y + e.y_bearing + (k & 2 ? e.height : 0);
    cairo_user_to_device(c, &x, &y);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  return Meets(x0, y0, x1, y1, width_, height_, clipped, box);
}

void SvgCanvas::ShowText(const std::string &text, double x, double y, double angle, double dx,
                         double dy) {
  FlushFill();
  cairo_t *c = cr();
  cairo_save(c);
  cairo_translate(c, x, y);
  if (angle != 0.0) cairo_rotate(c, angle);
  cairo_move_to(c, dx, dy);
  // The glyphs as cairo_show_text places them: laid out from the current
  // point in the text's frame, then put on the page.
  double ux = 0, uy = 0;
  cairo_get_current_point(c, &ux, &uy);
  cairo_scaled_font_t *font = cairo_get_scaled_font(c);
  cairo_glyph_t *glyphs = nullptr;
  int count = 0;
  bool clipped = false;
  double box[4] = {0, 0, 0, 0};
  if (cairo_scaled_font_text_to_glyphs(font, ux, uy, text.c_str(), -1, &glyphs, &count, nullptr,
                                       nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count > 0 && CurrentClip(&clipped, box) && TextMeets(glyphs, count, clipped, box)) {
    std::string uses;
    for (int i = 0; i < count; ++i) {
      double gx = glyphs[i].x, gy = glyphs[i].y;
      cairo_user_to_device(c, &gx, &gy);
      uses += "  <use xlink:href=\"#" + GlyphName(font, glyphs[i].index) + "\" x=\"" +
              Number(gx) + "\" y=\"" + Number(gy) + "\"/>\n";
    }
    Place(clipped, box);
    body_ += "<g style=\"" + SourceStyle(false) + "\">\n" + uses + "</g>\n";
  }
  cairo_glyph_free(glyphs);
  cairo_new_path(c);
  cairo_restore(c);
}

bool SvgCanvas::Finish(const PictureSink &sink) {
  FlushFill();
  if (clip_open_) body_ += "</g>\n";
  clip_open_ = false;
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                     Number(width_) + "pt\" height=\"" + Number(height_) + "pt\" viewBox=\"0 0 " +
                     Number(width_) + " " + Number(height_) + "\" version=\"1.1\">\n";
  // The symbols font by font, in the order the fonts came.
  std::vector<const std::string *> symbols(fonts_.size());
  for (const auto &font : fonts_) symbols[static_cast<size_t>(font.second.id)] = &font.second.symbols;
  if (!fonts_.empty() || !clip_defs_.empty()) {
    head += "<defs>\n";
    if (!fonts_.empty()) {
      head += "<g>\n";
      for (const std::string *s : symbols) head += *s;
      head += "</g>\n";
    }
    head += clip_defs_ + "</defs>\n";
  }
  head += "<g id=\"surface1\">\n";
  static const char kTail[] = "</g>\n</svg>\n";
  return sink(head.data(), head.size()) && sink(body_.data(), body_.size()) &&
         sink(kTail, sizeof kTail - 1);
}

}  // namespace gsw
