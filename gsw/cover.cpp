// The covered pixels as one byte each, stored line by line across the
// boxes, so that a box is a few runs of bytes that memchr and memset take
// whole.
#include "cover.h"

#include <algorithm>
#include <cstring>

namespace gsw {

Cover::Cover(int width, int height, bool across_x)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      across_x_(across_x),
      covered_(static_cast<size_t>(width_) * height_, 0) {}

bool Cover::Covered(const PixelBox &b) const {
  // Line l of the store holds the pixels of column l (across x) or row l.
  const int l0 = across_x_ ? b.x0 : b.y0, l1 = across_x_ ? b.x1 : b.y1;
  const int r0 = across_x_ ? b.y0 : b.x0, r1 = across_x_ ? b.y1 : b.x1;
  const size_t line = static_cast<size_t>(across_x_ ? height_ : width_);
  for (int l = l0; l < l1; ++l)
    if (std::memchr(covered_.data() + l * line + r0, 0, static_cast<size_t>(r1 - r0)) != nullptr)
      return false;
  return true;
}

void Cover::Add(const PixelBox &b) {
  const int l0 = across_x_ ? b.x0 : b.y0, l1 = across_x_ ? b.x1 : b.y1;
  const int r0 = across_x_ ? b.y0 : b.x0, r1 = across_x_ ? b.y1 : b.x1;
  const size_t line = static_cast<size_t>(across_x_ ? height_ : width_);
  for (int l = l0; l < l1; ++l)
    std::memset(covered_.data() + l * line + r0, 1, static_cast<size_t>(r1 - r0));
}

bool Cover::Hidden(PixelBox drawn, PixelBox opaque) {
  const bool on_page = drawn.x0 >= 0 && drawn.y0 >= 0 && drawn.x1 <= width_ &&
                       drawn.y1 <= height_ && drawn.x0 < drawn.x1 && drawn.y0 < drawn.y1;
  const bool hidden = on_page && Covered(drawn);
  opaque.x0 = std::max(opaque.x0, 0);
  opaque.y0 = std::max(opaque.y0, 0);
  opaque.x1 = std::min(opaque.x1, width_);
  opaque.y1 = std::min(opaque.y1, height_);
  if (opaque.x0 < opaque.x1 && opaque.y0 < opaque.y1) Add(opaque);
  return hidden;
}

}  // namespace gsw
