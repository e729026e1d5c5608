// The SVG picture of a chart, written as it is drawn. cairo's own SVG
// surface keeps a record of every drawing call until the page is finished
// (about 1 KB a call, so some 60-90 MB for a chart of 30 000 slices or
// markers) and only then writes the text; this writer keeps only the text.
//
// It writes what cairo's SVG surface writes for the same drawing, element
// for element: paths are built by cairo on a context of an SVG surface that
// is never drawn on, so arcs, text layout and glyph outlines are the ones
// cairo would write, printed in cairo's number format; glyphs are symbols
// in <defs> placed by <use>. One thing differs: cairo narrows the clip of
// each shape to the shape's pixel box (or drops it when the box lies
// inside), where here a shape drawn under a clip is in a group clipped by
// the whole clip rectangle. The clips are whole-pixel rectangles, so either
// way the same pixels are painted.
#ifndef ZAV_GSW_POSIX_SVG_CANVAS_H
#define ZAV_GSW_POSIX_SVG_CANVAS_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cairo_canvas.h"
#include "picture.h"

namespace gsw {

class SvgCanvas final : public CairoCanvas {
 public:
  // `measure`: a context on a cairo SVG surface of width x height that
  // nothing is drawn on.
  SvgCanvas(cairo_t *measure, double width, double height);
  ~SvgCanvas() override;

  void Fill() override;
  void FillPreserve() override;
  void Stroke() override;
  void Paint() override;
  void ShowText(const std::string &text, double x, double y, double angle, double dx,
                double dy) override;

  // Gives the whole document to `sink`; false when the sink refuses it.
  bool Finish(const PictureSink &sink);

 private:
  struct Font {
    int id;
    std::map<unsigned long, int> glyphs;  // font glyph index -> symbol number
    std::string symbols;                  // their <symbol> elements
  };

  using Path = std::unique_ptr<cairo_path_t, void (*)(cairo_path_t *)>;
  // The current path in page coordinates.
  Path CopyPath();
  // A path as SVG path data ("d" attribute); empty when it draws nothing
  // (no path, or moves only).
  static std::string PathData(const cairo_path_t *path);
  static bool SamePath(const cairo_path_t *a, const cairo_path_t *b);
  // Whether a path has only horizontal and vertical lines.
  static bool Rectilinear(const cairo_path_t *path);
  // Whether the ink of glyphs placed in the current frame meets the page
  // and the clip.
  bool TextMeets(const cairo_glyph_t *glyphs, int count, bool clipped, const double box[4]);
  // The current clip: false when it is empty (nothing drawn shows); else
  // *clipped tells whether it leaves out part of the page, and box holds
  // it (x0, y0, x1, y1).
  bool CurrentClip(bool *clipped, double box[4]);
  // Puts the next element in the clip group of `box` (opening it, closing
  // another) or, when not clipped, outside any.
  void Place(bool clipped, const double box[4]);
  // Writes the fill that waits for a stroke of the same path.
  void FlushFill();
  std::string SourceStyle(bool stroke);
  std::string StrokeStyle();
  // The symbol of glyph `index` of `font`, made on first use.
  std::string GlyphName(cairo_scaled_font_t *font, unsigned long index);
  void AddSymbol(cairo_scaled_font_t *font, Font *f, unsigned long index, int number);

  double width_, height_;
  std::string body_;  // the page's elements
  std::string clip_defs_;
  std::map<cairo_scaled_font_t *, Font> fonts_;
  int next_clip_ = 1;  // cairo's first clip is clip1 too
  bool clip_open_ = false;
  double open_box_[4] = {0, 0, 0, 0};
  // A FillPreserve, written when the next element is not its stroke.
  bool fill_waits_ = false;
  std::string fill_style_, fill_path_;
  Path fill_raw_{nullptr, cairo_path_destroy};
  double fill_box_[4] = {0, 0, 0, 0};
  bool fill_clipped_ = false;
};

}  // namespace gsw

#endif  // ZAV_GSW_POSIX_SVG_CANVAS_H
