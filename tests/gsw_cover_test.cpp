// The hidden-bar search of the chart component (gsw/cover.h) against a
// plain set of pixels, and what it leaves out of a dense bar chart.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chart.h"
#include "cover.h"
#include "picture.h"

namespace gsw::gsw_cover_test {
namespace {

// Boxes of every shape in and out of a small area that does not start at
// the page's corner, visited as a chart's boxes are, from the last drawn
// back: Hidden must say whether the pixels that `drawn` takes all lie in the
// area and were all covered by the opaque boxes before it.
TEST(GswCoverTest, HiddenExactlyWhenTheLaterBoxesCoverEveryPixel) {
  const PixelBox area{4, 2, 27, 19};
  std::mt19937 rng(5);
  for (bool across_x : {true, false}) {
    for (int round = 0; round < 40; ++round) {
      Cover cover(area, across_x);
      std::vector<bool> covered(32 * 32, false);
      auto in_area = [&](int x, int y) {
        return x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
      };
      int hidden = 0;
      for (int i = 0; i < 150; ++i) {
        auto coord = [&]() { return static_cast<int>(rng() % 30); };
        PixelBox opaque{coord(), coord(), 0, 0};
        opaque.x1 = opaque.x0 + 1 + static_cast<int>(rng() % 6);
        opaque.y1 = opaque.y0 + 1 + static_cast<int>(rng() % 9);
        PixelBox drawn = opaque;
        if (rng() % 3 == 0) --drawn.y0, ++drawn.x1;
        bool expect = true;
        for (int x = drawn.x0; expect && x < drawn.x1; ++x)
          for (int y = drawn.y0; expect && y < drawn.y1; ++y)
            expect = y >= 0 && in_area(x, y) && covered[x * 32 + y];
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_EQ(cover.Hidden(drawn, opaque), expect);
        hidden += expect;
        for (int x = opaque.x0; x < opaque.x1; ++x)
          for (int y = opaque.y0; y < opaque.y1; ++y)
            if (in_area(x, y)) covered[x * 32 + y] = true;
      }
      EXPECT_GT(hidden, 0);  // the area fills up, so later boxes are hidden
    }
  }
}

// Only whole pixels of a clip count: paint in a pixel that the clip cuts
// lands at part strength and never covers what is under it.
TEST(GswCoverTest, TheAreaOfAClipIsItsWholePixels) {
  const struct {
    double x, y, w, h;
    PixelBox want;
  } cases[] = {
      {0, 0, 800, 600, {0, 0, 800, 600}},
      {44.5, 13.25, 700, 500.5, {45, 14, 744, 513}},
      {-6, -20.5, 12.9, 30, {-6, -20, 6, 9}},
      {3.5, 3.5, 0.25, 0.25, {4, 4, 3, 3}},  // no whole pixel
      {NAN, 0, 10, 10, {0, 0, 0, 0}},
  };
  for (const auto &t : cases) {
    const PixelBox b = InnerPixels(t.x, t.y, t.w, t.h);
    EXPECT_EQ(b.x0, t.want.x0) << t.x;
    EXPECT_EQ(b.y0, t.want.y0) << t.y;
    EXPECT_EQ(b.x1, t.want.x1) << t.w;
    EXPECT_EQ(b.y1, t.want.y1) << t.h;
  }
  // An area without a whole pixel hides nothing.
  Cover none(InnerPixels(3.5, 3.5, 0.25, 0.25), true);
  EXPECT_FALSE(none.Hidden({3, 3, 4, 4}, {3, 3, 4, 4}));
  EXPECT_FALSE(none.Hidden({3, 3, 4, 4}, {3, 3, 4, 4}));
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
}  // namespace gsw::gsw_cover_test
