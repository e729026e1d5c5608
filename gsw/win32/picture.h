// The pictures of a drawn chart on Windows, each drawn by Draw over the
// GDI+ canvas: 32-bit pixels (for the bitmap format) and PNG bytes; the
// enhanced metafile is in metafile.h.
#ifndef ZAV_GSW_WIN32_PICTURE_H
#define ZAV_GSW_WIN32_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "chart.h"

namespace gsw {

// Rows top to bottom, each pixel 0xAARRGGBB.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// kWidth x kHeight; false when GDI+ fails.
bool RenderPixels(const Chart &chart, Pixels *out);
bool RenderPng(const Chart &chart, std::string *out);
// PNG through GDI+'s own codecs, both ways.
bool EncodePng(const Pixels &pixels, std::string *out);
bool DecodePng(const std::string &png, Pixels *out);
// The packed bitmap of the clipboard's CF_DIB: a BITMAPINFOHEADER followed
// by 24-bit rows, bottom row first.
std::string PackedDib(const Pixels &pixels);

}  // namespace gsw

#endif  // ZAV_GSW_WIN32_PICTURE_H
