// The covered pixels of the area as one byte each, stored line by line
// across the boxes, so that a box is a few runs of bytes that memchr and
// memset take whole.
#include "cover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gsw {

namespace {

// A page coordinate as a pixel number; far-off values are held at a
// distance that keeps them off any page.
int Pixel(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6, 1e6)) : 0; }

}  // namespace

PixelBox InnerPixels(double x, double y, double w, double h) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
    return {0, 0, 0, 0};
  return {Pixel(std::ceil(x)), Pixel(std::ceil(y)), Pixel(std::floor(x + w)),
          Pixel(std::floor(y + h))};
}

Cover::Cover(PixelBox area, bool across_x) : area_(area), across_x_(across_x) {
  area_.x1 = std::max(area_.x1, area_.x0);
  area_.y1 = std::max(area_.y1, area_.y0);
  covered_.assign(static_cast<size_t>(area_.x1 - area_.x0) * (area_.y1 - area_.y0), 0);
}

Cover::Runs Cover::RunsOf(const PixelBox &b) const {
  // Line l of the store holds the pixels of column l (across x) or row l.
  const int l0 = across_x_ ? b.x0 - area_.x0 : b.y0 - area_.y0;
  const int l1 = across_x_ ? b.x1 - area_.x0 : b.y1 - area_.y0;
  const int r0 = across_x_ ? b.y0 - area_.y0 : b.x0 - area_.x0;
  const int r1 = across_x_ ? b.y1 - area_.y0 : b.x1 - area_.x0;
  const size_t line = static_cast<size_t>(across_x_ ? area_.y1 - area_.y0 : area_.x1 - area_.x0);
  return {l0 * line + r0, line, static_cast<size_t>(r1 - r0), l1 - l0};
}

bool Cover::Covered(const PixelBox &b) const {
  const Runs r = RunsOf(b);
  for (int l = 0; l < r.count; ++l)
    if (std::memchr(covered_.data() + r.first + l * r.stride, 0, r.length) != nullptr) return false;
  return true;
}

void Cover::Add(const PixelBox &b) {
  const Runs r = RunsOf(b);
  for (int l = 0; l < r.count; ++l) std::memset(covered_.data() + r.first + l * r.stride, 1, r.length);
}

bool Cover::Hidden(PixelBox drawn, PixelBox opaque) {
  const bool inside = drawn.x0 >= area_.x0 && drawn.y0 >= area_.y0 && drawn.x1 <= area_.x1 &&
                      drawn.y1 <= area_.y1 && drawn.x0 < drawn.x1 && drawn.y0 < drawn.y1;
  if (inside && Covered(drawn)) return true;
  opaque.x0 = std::max(opaque.x0, area_.x0);
  opaque.y0 = std::max(opaque.y0, area_.y0);
  opaque.x1 = std::min(opaque.x1, area_.x1);
  opaque.y1 = std::min(opaque.y1, area_.y1);
  if (opaque.x0 < opaque.x1 && opaque.y0 < opaque.y1) Add(opaque);
  return false;
}

}  // namespace gsw
