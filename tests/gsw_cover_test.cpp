// The hidden-bar search of the chart component (gsw/cover.h) against a
// plain set of pixels, and what it leaves out of a dense bar chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "chart.h"
#include "cover.h"
#include "picture.h"

namespace gsw {
namespace {

// Boxes of every shape on and off a small page, visited as a chart's boxes
// are, from the last drawn back: Hidden must say whether the pixels that
// `drawn` takes were all covered by the opaque boxes before it.
TEST(GswCoverTest, HiddenExactlyWhenTheLaterBoxesCoverEveryPixel) {
  constexpr int W = 23, H = 17;
  std::mt19937 rng(5);
  for (bool across_x : {true, false}) {
    for (int round = 0; round < 40; ++round) {
      Cover cover(W, H, across_x);
      std::vector<bool> covered(W * H, false);
      int hidden = 0;
      for (int i = 0; i < 150; ++i) {
        auto coord = [&](int size) { return static_cast<int>(rng() % (size + 6)) - 3; };
        PixelBox opaque{coord(W), coord(H), 0, 0};
        opaque.x1 = opaque.x0 + 1 + static_cast<int>(rng() % 6);
        opaque.y1 = opaque.y0 + 1 + static_cast<int>(rng() % 9);
        PixelBox drawn = opaque;
        if (rng() % 3 == 0) --drawn.y0, ++drawn.x1;
        bool expect = drawn.x0 >= 0 && drawn.y0 >= 0 && drawn.x1 <= W && drawn.y1 <= H;
        for (int x = drawn.x0; expect && x < drawn.x1; ++x)
          for (int y = drawn.y0; expect && y < drawn.y1; ++y) expect = covered[x * H + y];
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_EQ(cover.Hidden(drawn, opaque), expect);
        hidden += expect;
        for (int x = std::max(opaque.x0, 0); x < std::min(opaque.x1, W); ++x)
          for (int y = std::max(opaque.y0, 0); y < std::min(opaque.y1, H); ++y)
            covered[x * H + y] = true;
      }
      EXPECT_GT(hidden, 0);  // the page fills up, so later boxes are hidden
    }
  }
}

size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The fills in the first series' colour (blue, palette 1): its bars.
size_t FirstSeriesBars(const Chart &c) {
  std::string svg;
  EXPECT_TRUE(RenderSvg(c, &svg));
  return Count(svg, "fill:rgb(0%,0%,66.666667%)");
}

// 6000 categories of two series on a plot some 700 pixels wide: most bars
// stand behind later ones, and the vector picture keeps only those that
// show. A chart whose bars do not overlap keeps every bar.
TEST(GswCoverTest, ADenseBarChartKeepsOnlyTheBarsThatShow) {
  for (int kind : {kBar2D, kBar3D, kGantt}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Chart c;
    c.kind = kind;
    c.rows = 6000;
    c.cols = 2;
    std::mt19937 rng(3);
    for (int i = 0; i < c.rows * c.cols; ++i) c.values.push_back(1 + rng() % 1000);
    if (kind == kGantt)  // long periods, from near 0 to near 1000
      for (int j = 0; j < c.rows; ++j) {
        c.values[2 * j] = static_cast<double>(rng() % 10);
        c.values[2 * j + 1] = static_cast<double>(990 + rng() % 10);
      }
    const size_t dense = FirstSeriesBars(c);
    EXPECT_LT(dense, static_cast<size_t>(c.rows) / 2);
    EXPECT_GT(dense, 100u);

    c.rows = 10;
    c.values.resize(20);
    EXPECT_EQ(FirstSeriesBars(c), 10u);
  }
}

}  // namespace
}  // namespace gsw
