// The surface the chart layout draws on: exactly the primitives the chart
// kinds use. The layout (layout.cpp, draw_*.cpp) is written once against it;
// each platform's backend implements it (posix/cairo_canvas.cpp over cairo,
// win32/gdiplus_canvas.cpp over GDI+), chosen by file in the build.
//
// The model is a pen on a page in units of pixels, y down, with one current
// path:
//   - MoveTo starts a sub-path; LineTo, Arc and Rectangle extend the path;
//     Fill and Stroke paint it and clear it (FillPreserve keeps it).
//   - Angles are radians, growing clockwise on the page: angle t is the
//     point (cx + rx cos t, cy + ry sin t).
//   - Overlapping sub-paths fill by the non-zero winding rule.
//   - Lines end flat (butt caps); joins are mitred unless set round.
//   - Save and Restore keep the whole drawing state: colour, line width,
//     dash, join, font and clip.
//   - Texts are UTF-8 and drawn in DejaVu Sans; a font size is its em in
//     pixels.
#ifndef ZAV_GSW_CANVAS_H
#define ZAV_GSW_CANVAS_H

#include <string>

namespace gsw {

struct Rgb {
  double r, g, b;  // 0 to 1
};

enum class LineJoin { kMiter, kRound };

struct FontMetrics {
  double ascent = 0;   // baseline to the top of the tallest glyph
  double descent = 0;  // baseline to the bottom of the lowest glyph
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void Save() = 0;
  virtual void Restore() = 0;

  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  // An arc of the ellipse about (cx, cy) with radii rx and ry from angle a0
  // to a1 (a1 >= a0). With a current point, a line joins it to the arc's
  // start.
  virtual void Arc(double cx, double cy, double rx, double ry, double a0, double a1) = 0;
  // A closed sub-path, clockwise from (x, y).
  virtual void Rectangle(double x, double y, double w, double h) = 0;
  virtual void ClosePath() = 0;
  // Clears the path.
  virtual void NewPath() = 0;
  // Forgets the current point, so that the next Arc starts a sub-path.
  virtual void NewSubPath() = 0;

  virtual void SetColor(Rgb c, double alpha = 1.0) = 0;
  virtual void SetLineWidth(double width) = 0;
  // Alternating on and off lengths in units; a count of 0 is a solid line.
  virtual void SetDash(const double *lengths, int count) = 0;
  virtual void SetLineJoin(LineJoin join) = 0;
  virtual void Fill() = 0;
  virtual void FillPreserve() = 0;
  virtual void Stroke() = 0;
  // Narrows the clip to the intersection with this rectangle.
  virtual void ClipRect(double x, double y, double w, double h) = 0;
  // Covers the whole page (inside the clip) in the colour.
  virtual void Paint() = 0;

  virtual void SetFont(double size, bool bold, bool italic) = 0;
  virtual FontMetrics Metrics() = 0;
  // The advance width of `text` in the current font.
  virtual double TextAdvance(const std::string &text) = 0;
  // Draws `text` with its baseline starting at (dx, dy) in a frame whose
  // origin is (x, y) on the page, turned by `angle` about that origin.
  virtual void ShowText(const std::string &text, double x, double y, double angle, double dx,
                        double dy) = 0;
};

}  // namespace gsw

#endif  // ZAV_GSW_CANVAS_H
