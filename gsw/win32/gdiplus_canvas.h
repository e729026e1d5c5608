// The canvas over a GDI+ graphics (a bitmap's or a metafile's), through
// GDI+'s flat C API.
#ifndef ZAV_GSW_WIN32_GDIPLUS_CANVAS_H
#define ZAV_GSW_WIN32_GDIPLUS_CANVAS_H

#include <windows.h>
// windows.h first: gdiplus.h needs its types.
#include <gdiplus.h>

#include <vector>

#include "canvas.h"

namespace gsw {

// GDI+ started for the life of the object (GdiplusStartup counts its
// callers, so nested sessions are cheap).
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession &) = delete;
  GdiplusSession &operator=(const GdiplusSession &) = delete;
  bool ok() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

class GdiplusCanvas final : public Canvas {
 public:
  // Draws on `graphics` (not owned), a page of width x height pixels.
  GdiplusCanvas(Gdiplus::GpGraphics *graphics, double width, double height);
  ~GdiplusCanvas() override;
  GdiplusCanvas(const GdiplusCanvas &) = delete;
  GdiplusCanvas &operator=(const GdiplusCanvas &) = delete;

  // Paints the fills still pending (the destructor does too).
  void Flush();
  // False once any GDI+ call has failed.
  bool ok() const { return ok_; }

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

 private:
  struct State {
    Gdiplus::ARGB color = 0xFF000000;
    double line_width = 2;
    std::vector<double> dash;
    LineJoin join = LineJoin::kMiter;
    double font_size = 10;
    int font_style = 0;  // Gdiplus::FontStyle bits
    Gdiplus::GraphicsState saved = 0;
  };

  bool Check(Gdiplus::GpStatus status);
  void Point(double x, double y, BYTE type);
  void DropLoneStart();
  void FillPath(bool keep);
  void FillNow(const std::vector<Gdiplus::PointF> &points, const std::vector<BYTE> &types,
               Gdiplus::ARGB color);
  Gdiplus::GpFont *Font();
  // The font's ascent and descent as the family defines them, unrounded.
  FontMetrics CellMetrics();

  Gdiplus::GpGraphics *graphics_;
  double width_, height_;
  bool ok_ = true;
  State state_;
  std::vector<State> stack_;
  // The path as GDI+ takes it: points with their types.
  std::vector<Gdiplus::PointF> points_;
  std::vector<BYTE> types_;
  bool has_current_ = false;
  double cur_x_ = 0, cur_y_ = 0, start_x_ = 0, start_y_ = 0;
  bool figure_open_ = false;  // a figure has a start point and takes lines
  // Fills not painted yet: figures in one opaque colour, each clockwise.
  std::vector<Gdiplus::PointF> batch_points_;
  std::vector<BYTE> batch_types_;
  Gdiplus::ARGB batch_color_ = 0;
  Gdiplus::GpFontFamily *family_ = nullptr;
  Gdiplus::GpStringFormat *format_ = nullptr;
  Gdiplus::GpFont *font_ = nullptr;
  double font_size_ = 0;
  int font_style_ = -1;
};

}  // namespace gsw

#endif  // ZAV_GSW_WIN32_GDIPLUS_CANVAS_H
