// The gallery drawn afresh (scripts/gallery.sh with the built zav) against
// the pictures committed under docs/gallery: the same size and, pixel for
// pixel, no more than anti-aliasing noise apart. A change to the drawing
// code that moves, recolours or drops anything a user sees fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "png_image.h"

namespace gallery_test {
namespace {

namespace fs = std::filesystem;
using zav::test::Image;

std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GalleryTest, FreshPicturesMatchTheCommittedOnes) {
  std::string pattern = (fs::temp_directory_path() / "zavgalleryXXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path out = pattern;
  // In the sanitized build the leak check stays off for zav itself: cairo
  // and fontconfig keep their font caches until the process ends (the
  // component's own tests release them and check for leaks in process).
  const std::string cmd = "env -u ZAVLIB_MODULE_PATH ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                          "detect_leaks=0\" ZAV='" ZAV_TOOL "' '" ZAV_SOURCE_DIR
                          "/scripts/gallery.sh' unused '" + out.string() + "' >'" +
                          (out / "log.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(out / "log.txt");
  int compared = 0;
  for (const auto &entry : fs::directory_iterator(fs::path(ZAV_SOURCE_DIR) / "docs/gallery")) {
    if (entry.path().extension() != ".png") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const Image committed(ReadFile(entry.path()));
    const Image fresh(ReadFile(out / name));
    ASSERT_TRUE(committed.ok());
    ASSERT_TRUE(fresh.ok()) << "not drawn";
    ASSERT_EQ(fresh.width(), committed.width());
    ASSERT_EQ(fresh.height(), committed.height());
    // Anti-aliasing noise: edge pixels a little lighter or darker. A moved
    // line or glyph shows as many pixels changed by most of their range.
    long total = 0;
    int strong = 0;
    for (int y = 0; y < fresh.height(); ++y)
      for (int x = 0; x < fresh.width(); ++x) {
        const int d = fresh.ChannelDistance(committed, x, y);
        total += d;
        strong += d > 128;
      }
    const double pixels = static_cast<double>(fresh.width()) * fresh.height();
    EXPECT_LT(total / pixels, 0.5) << "mean channel difference";
    EXPECT_LE(strong, pixels * 0.0005) << "pixels changed by more than half their range";
    ++compared;
  }
  EXPECT_EQ(compared, 11);
  fs::remove_all(out);
}

}  // namespace
}  // namespace gallery_test
