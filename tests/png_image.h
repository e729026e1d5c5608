// A PNG decoded through cairo, for tests that look at the pixels of a chart.
#ifndef ZAV_TESTS_PNG_IMAGE_H
#define ZAV_TESTS_PNG_IMAGE_H

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zav::test {

// Keeps a copy of the PNG bytes and has cairo decode them in the constructor, which pulls them
// through Read piece by piece. The pixel methods then work on the decoded surface, so ok() should
// be checked first.
class Image {
 public:
  explicit Image(const std::string &png) : bytes_(png) {
    surface_ = cairo_image_surface_create_from_png_stream(&Read, this);
  }
  ~Image() { cairo_surface_destroy(surface_); }
  // A copy would destroy the same surface twice.
  Image(const Image &) = delete;
  Image &operator=(const Image &) = delete;
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  // 0xRRGGBB.
  uint32_t Pixel(int x, int y) const {
    const unsigned char *row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // Rows are stride bytes apart, which may exceed the width; the mask drops the top byte, alpha
    // or unused.
    return reinterpret_cast<const uint32_t *>(row)[x] & 0xFFFFFF;
  }
  int Count(uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) n += Pixel(x, y) == rgb;
    return n;
  }
  // Walks this image's size, so the other must be at least as large.
  int Differing(const Image &other) const {
    int n = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) n += Pixel(x, y) != other.Pixel(x, y);
    return n;
  }
  // The largest difference of one colour channel at (x, y), 0 to 255.
  int ChannelDistance(const Image &other, int x, int y) const {
    const uint32_t a = Pixel(x, y), b = other.Pixel(x, y);
    int d = 0;
    // Shifts 0, 8 and 16 pick blue, green and red.
    for (int shift = 0; shift < 24; shift += 8)
      d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                               static_cast<int>((b >> shift) & 0xFF)));
    return d;
  }

 private:
  static cairo_status_t Read(void *closure, unsigned char *data, unsigned int length) {
    Image *self = static_cast<Image *>(closure);
    // Asking for more than is left fails, so a truncated PNG shows up in ok().
    if (self->pos_ + length > self->bytes_.size()) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(self->bytes_.data() + self->pos_, length, data);
    self->pos_ += length;
    return CAIRO_STATUS_SUCCESS;
  }
  std::string bytes_;
  size_t pos_ = 0;
  cairo_surface_t *surface_;
};

}  // namespace zav::test

#endif  // ZAV_TESTS_PNG_IMAGE_H
