// The canvas over cairo: its model is cairo's own, so every call is one or
// two cairo calls. An ellipse arc is a circle arc in a frame scaled along y.
#include "cairo_canvas.h"

namespace gsw {

// Forwards drawing calls to a borrowed cairo context, which holds all the state: the path, colour,
// pen, font and clip. Path calls collect shapes until Fill or Stroke paints and clears them, while
// FillPreserve keeps them. Save and Restore must be paired and do not cover the path.
void CairoCanvas::Save() { cairo_save(cr_); }
void CairoCanvas::Restore() { cairo_restore(cr_); }
void CairoCanvas::MoveTo(double x, double y) { cairo_move_to(cr_, x, y); }
void CairoCanvas::LineTo(double x, double y) { cairo_line_to(cr_, x, y); }

void CairoCanvas::Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  // Circles need no scaling, and a radius of 0 or less must not reach the division below.
  if (rx == ry || rx <= 0) {
    cairo_arc(cr_, cx, cy, rx, a0, a1);
    return;
  }
  // The path keeps page coordinates; only the arc is built in the frame.
  cairo_save(cr_);
  cairo_translate(cr_, cx, cy);
  // With rx 10 and ry 5, y is halved, so the circle's point (0, 10) lands at (0, 5). Restoring
  // before any stroke keeps the pen from being squashed too.
  cairo_scale(cr_, 1, ry / rx);
  cairo_arc(cr_, 0, 0, rx, a0, a1);
  cairo_restore(cr_);
}

void CairoCanvas::Rectangle(double x, double y, double w, double h) {
  cairo_rectangle(cr_, x, y, w, h);
}
void CairoCanvas::ClosePath() { cairo_close_path(cr_); }
void CairoCanvas::NewPath() { cairo_new_path(cr_); }
void CairoCanvas::NewSubPath() { cairo_new_sub_path(cr_); }

void CairoCanvas::SetColor(Rgb c, double alpha) {
  if (alpha >= 1.0)
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
  else
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
}

void CairoCanvas::SetLineWidth(double width) { cairo_set_line_width(cr_, width); }
void CairoCanvas::SetDash(const double *lengths, int count) {
  // A count of 0 turns dashing off and gives solid lines.
  cairo_set_dash(cr_, count > 0 ? lengths : nullptr, count, 0);
}
void CairoCanvas::SetLineJoin(LineJoin join) {
  cairo_set_line_join(cr_, join == LineJoin::kRound ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
}
void CairoCanvas::Fill() { cairo_fill(cr_); }
void CairoCanvas::FillPreserve() { cairo_fill_preserve(cr_); }
void CairoCanvas::Stroke() { cairo_stroke(cr_); }

void CairoCanvas::ClipRect(double x, double y, double w, double h) {
  cairo_rectangle(cr_, x, y, w, h);
  // The new clip is intersected with the old one, so it can only shrink; Restore widens it again.
  // Any path still pending would join the clip.
  cairo_clip(cr_);
}

void CairoCanvas::Paint() { cairo_paint(cr_); }

void CairoCanvas::SetFont(double size, bool bold, bool italic) {
  cairo_select_font_face(cr_, "DejaVu Sans",
                         italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

FontMetrics CairoCanvas::Metrics() {
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  return {fe.ascent, fe.descent};
}

double CairoCanvas::TextAdvance(const std::string &text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr_, text.c_str(), &e);
  // The advance includes trailing spaces, unlike the inked width.
  return e.x_advance;
}

void CairoCanvas::ShowText(const std::string &text, double x, double y, double angle, double dx,
                           double dy) {
  cairo_save(cr_);
  // Moving to the anchor before turning makes the text rotate about it, with dx and dy measured
  // along the turned axes.
  cairo_translate(cr_, x, y);
  if (angle != 0.0) cairo_rotate(cr_, angle);
  cairo_move_to(cr_, dx, dy);
  cairo_show_text(cr_, text.c_str());
  // cairo_show_text leaves a current point behind the text, which restore would not remove. This
  // also drops an unfinished path, so paint that first.
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

}  // namespace gsw
