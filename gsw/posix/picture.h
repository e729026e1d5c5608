// The pictures of a drawn chart on posix: PNG and SVG, both 800 x 600 and
// drawn by Draw over the cairo canvas.
#ifndef ZAV_GSW_POSIX_PICTURE_H
#define ZAV_GSW_POSIX_PICTURE_H

#include <string>

#include "chart.h"

namespace gsw {

// False when cairo fails.
bool RenderPng(const Chart &chart, std::string *out);
bool RenderSvg(const Chart &chart, std::string *out);

}  // namespace gsw

#endif  // ZAV_GSW_POSIX_PICTURE_H
