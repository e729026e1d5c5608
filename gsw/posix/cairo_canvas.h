// The canvas over a cairo context (any cairo surface). The SVG writer
// (svg_canvas.h) builds on it: the paths, the drawing state and the fonts
// are cairo's, only what is painted goes elsewhere.
#ifndef ZAV_GSW_POSIX_CAIRO_CANVAS_H
#define ZAV_GSW_POSIX_CAIRO_CANVAS_H

#include <cairo.h>

#include "canvas.h"

namespace gsw {

class CairoCanvas : public Canvas {
 public:
  explicit CairoCanvas(cairo_t *cr) : cr_(cr) {}
  CairoCanvas(const CairoCanvas &) = delete;
  CairoCanvas &operator=(const CairoCanvas &) = delete;

  void Save() override;
  void Restore() override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void Arc(double cx, double cy, double rx, double ry, double a0, double a1) override;
  void Rectangle(double x, double y, double w, double h) override;
  void ClosePath() override;
  void NewPath() override;
  void NewSubPath() override;
  void SetColor(Rgb c, double alpha = 1.0) override;
  void SetLineWidth(double width) override;
  void SetDash(const double *lengths, int count) override;
  void SetLineJoin(LineJoin join) override;
  void Fill() override;
  void FillPreserve() override;
  void Stroke() override;
  void ClipRect(double x, double y, double w, double h) override;
  void Paint() override;
  void SetFont(double size, bool bold, bool italic) override;
  FontMetrics Metrics() override;
  double TextAdvance(const std::string &text) override;
  void ShowText(const std::string &text, double x, double y, double angle, double dx,
                double dy) override;

 protected:
  cairo_t *cr() const { return cr_; }

 private:
  cairo_t *cr_;
};

}  // namespace gsw

#endif  // ZAV_GSW_POSIX_CAIRO_CANVAS_H
