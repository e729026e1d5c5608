// An RGB image surface written as PNG; the SVG writer over a context of an
// SVG surface of the same size, which gives it cairo's fonts and paths.
#include "picture.h"

#include <cairo-svg.h>

#include "cairo_canvas.h"
#include "svg_canvas.h"

namespace gsw {
namespace {

cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool DrawOn(cairo_surface_t *surface, const Chart &chart) {
  cairo_t *cr = cairo_create(surface);
  CairoCanvas canvas(cr);
  Draw(&canvas, chart, kWidth, kHeight);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  return ok;
}

}  // namespace

bool RenderPng(const Chart &chart, std::string *out) {
  out->clear();
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  bool ok = DrawOn(surface, chart);
  cairo_surface_flush(surface);
  ok = ok && cairo_surface_write_to_png_stream(surface, AppendBytes, out) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool RenderSvg(const Chart &chart, const PictureSink &sink) {
  // Nothing is drawn on the surface, so it writes nothing.
  cairo_surface_t *surface = cairo_svg_surface_create_for_stream(nullptr, nullptr, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  bool ok;
  {
    SvgCanvas canvas(cr, kWidth, kHeight);
    Draw(&canvas, chart, kWidth, kHeight);
    ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && canvas.Finish(sink);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok;
}

bool RenderSvg(const Chart &chart, std::string *out) {
  out->clear();
  return RenderSvg(chart, [out](const char *data, size_t size) {
    out->append(data, size);
    return true;
  });
}

}  // namespace gsw
