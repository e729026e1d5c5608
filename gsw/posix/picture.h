// The pictures of a drawn chart on posix: PNG and SVG, both 800 x 600 and
// drawn by Draw, the PNG over the cairo canvas, the SVG over the SVG writer
// (svg_canvas.h).
#ifndef ZAV_GSW_POSIX_PICTURE_H
#define ZAV_GSW_POSIX_PICTURE_H

#include <cstddef>
#include <functional>
#include <string>

#include "chart.h"

namespace gsw {

// Takes the next bytes of a picture; false when they could not be kept,
// which fails the picture.
using PictureSink = std::function<bool(const char *data, size_t size)>;

// False when cairo fails or the sink refuses bytes.
bool RenderPng(const Chart &chart, std::string *out);
bool RenderSvg(const Chart &chart, const PictureSink &sink);
// The SVG in one string.
bool RenderSvg(const Chart &chart, std::string *out);

}  // namespace gsw

#endif  // ZAV_GSW_POSIX_PICTURE_H
