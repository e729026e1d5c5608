// The eleven chart exports with the real chart component, GSWDLL.DLL: each
// chart lands on the Windows clipboard as an 800 x 600 bitmap in the
// palette colours asked for, its "PNG" format is the same picture, and a
// style bit of the host (a percentage pie for the pies) changes it.
#include <cstdlib>
#include <string>

#include "clipboard_support.h"
#include "gsw_cases.h"
#include "testutil.h"

namespace zav::test::win32_chart_clipboard_test {
namespace {

// The quarters of the drawing tests' sample chart, with row labels and
// series names; the tasks of its Gantt chart (two periods).
const char kQuarters[] =
    "Region{TAB}Q1{TAB}Q2{TAB}Q3{TAB}Q4{CR}{LF}"
    "North{TAB}12{TAB}8{TAB}10{TAB}9{CR}{LF}South{TAB}30{TAB}20{TAB}25{TAB}22{CR}{LF}"
    "East{TAB}18{TAB}11{TAB}15{TAB}12{CR}{LF}West{TAB}25{TAB}14{TAB}20{TAB}16{CR}{LF}"
    "Up{TAB}40{TAB}28{TAB}35{TAB}30{CR}{LF}Down{TAB}22{TAB}15{TAB}19{TAB}17{CR}{LF}";
const char kTasks[] =
    "Task{TAB}From{TAB}To{TAB}From{TAB}To{CR}{LF}"
    "Plan{TAB}0{TAB}4{TAB}1{TAB}5{CR}{LF}Build{TAB}3{TAB}9{TAB}4{TAB}10{CR}{LF}"
    "Test{TAB}8{TAB}14{TAB}9{TAB}16{CR}{LF}Ship{TAB}12{TAB}18{TAB}13{TAB}20{CR}{LF}"
    "Learn{TAB}15{TAB}22{TAB}18{TAB}24{CR}{LF}Mend{TAB}20{TAB}26{TAB}23{TAB}27{CR}{LF}";

struct Kind {
  const char *name;
  int kind;
  ZavSeriesChart series;  // or
  ZavPieChart pie;
  int32_t colour_style;  // host bits that show every series' colour in filled shapes
  int32_t changing_bit;  // a host bit that changes the picture (pies: Percent)
};

const Kind kKinds[] = {
    {"pie", kPie2D, nullptr, ZAV2DPIECHART_C, 0, 1},
    {"pie3d", kPie3D, nullptr, ZAV3DPIECHART_C, 0, 1},
    {"bar", kBar2D, ZAV2DBARCHART_C, nullptr, 0x0002, 0x0001},
    {"bar3d", kBar3D, ZAV3DBARCHART_C, nullptr, 0x0002, 0x0001},
    {"gantt", kGantt, ZAVGANTTCHART_C, nullptr, 0x0002, 0x0001},
    {"line", kLine, ZAVLINECHART_C, nullptr, 0x0002, 0x0008},
    {"log", kLog, ZAVLOGCHART_C, nullptr, 0x0002, 0x0010},
    {"area", kArea, ZAVAREACHART_C, nullptr, 0x0002, 0x0004},
    {"scatter", kScatter, ZAVSCATTERCHART_C, nullptr, 0, 0x0004},
    {"polar", kPolar, ZAVPOLARCHART_C, nullptr, 0x0002, 0x0001},
    {"hlc", kHighLowClose, ZAVHLCCHART_C, nullptr, 0x000A, 0x0004},
};

const int16_t kColors[] = {1, 4, 2, 6};

class ChartClipboardTest : public ZavTest {
 protected:
  void SetUp() override {
    ZavTest::SetUp();
    setenv("ZAVLIB_MODULE_PATH", GSW_DLL_DIR, 1);
    unsetenv("ZAVLIB_CLIPBOARD_DIR");
  }
  void TearDown() override {
    unsetenv("ZAVLIB_MODULE_PATH");
    ZavTest::TearDown();
  }

  // Draws `k` through its export with `style` (pies: Percent) and reads the
  // bitmap and the PNG back from the clipboard.
  void Draw(const Kind &k, int32_t style, gsw::Pixels *dib, gsw::Pixels *png) {
    std::string block = Block(k.kind == kGantt ? kTasks : kQuarters) + std::string(3, '\0');
    std::string range = k.pie != nullptr ? "B2:B7" : "B2:E7";
    const char *labels = k.kind == kScatter ? "" : "A";
    const int32_t size = static_cast<int32_t>(block.size());
    const int32_t drawn =
        k.pie != nullptr
            ? k.pie(block.data(), size, range.data(), labels, style, "Title", "X", "Y", 4,
                    kColors, "")
            : k.series(block.data(), size, range.data(), labels, "1", style, "Title", "X", "Y",
                       4, kColors, "");
    ASSERT_EQ(drawn, 1);
    const gsw::ClipboardContents clip = gsw::ReadClipboard();
    ASSERT_TRUE(clip.opened);
    ASSERT_TRUE(gsw::DibPixels(clip.dib, dib)) << "CF_DIB of " << clip.dib.size() << " bytes";
    ASSERT_TRUE(gsw::DecodePng(clip.png, png));
    EXPECT_TRUE(clip.has_emf);
  }

  gsw::ClipboardLock lock_;
};

TEST_F(ChartClipboardTest, EveryKindLandsOnTheClipboardInTheColoursAskedFor) {
  for (const Kind &k : kKinds) {
    SCOPED_TRACE(k.name);
    gsw::Pixels dib, png;
    ASSERT_NO_FATAL_FAILURE(Draw(k, k.colour_style, &dib, &png));
    EXPECT_EQ(dib.width, gsw::kWidth);
    EXPECT_EQ(dib.height, gsw::kHeight);
    // A pie over one column has a slice per row: six, in the four colours.
    for (int c = 0; c < gsw::ColoursShown(k.kind); ++c)
      EXPECT_GT(gsw::Count(dib, gsw::Rgb24(kColors[c])), 100) << "colour " << kColors[c];
    EXPECT_EQ(gsw::Count(dib, gsw::Rgb24(13)), 0);
    EXPECT_EQ(png.width, gsw::kWidth);
    EXPECT_EQ(gsw::Differing(dib, png), 0);
  }
}

TEST_F(ChartClipboardTest, AStyleBitOfTheHostChangesThePicture) {
  for (const Kind &k : kKinds) {
    SCOPED_TRACE(k.name);
    gsw::Pixels plain, changed, png;
    ASSERT_NO_FATAL_FAILURE(Draw(k, k.pie != nullptr ? 0 : k.colour_style, &plain, &png));
    ASSERT_NO_FATAL_FAILURE(
        Draw(k, k.pie != nullptr ? k.changing_bit : k.colour_style | k.changing_bit, &changed,
             &png));
    EXPECT_GT(gsw::Differing(plain, changed), 40);
  }
}

}  // namespace
}  // namespace zav::test::win32_chart_clipboard_test
