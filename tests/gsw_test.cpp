// The chart component: every kind drawn to PNG and SVG, the colours asked
// for present in the picture, every style bit and statistics flag changing
// the picture, the clipboard folder replaced atomically through the entry
// points, bad and out-of-order calls, and the exported names.
#include <cairo.h>
#include <expat.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart.h"
#include "gswdll.h"
#include "picture.h"
#include "gsw_cases.h"
#include "png_image.h"

namespace gsw::gsw_test {
namespace {

namespace fs = std::filesystem;

// cairo and fontconfig keep font caches for the life of the process; they
// are released after the last test so that the leak checker sees only what
// the code under test lost.
class FontCacheRelease : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const ::testing::Environment *const kFontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

using zav::test::Image;

// True when `text` is well-formed XML whose root element is <svg>.
bool WellFormedSvg(const std::string &text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  std::string root;
  XML_SetUserData(parser, &root);
  XML_SetStartElementHandler(parser, [](void *data, const XML_Char *name, const XML_Char **) {
    std::string *r = static_cast<std::string *>(data);
    if (r->empty()) *r = name;
  });
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok && root == "svg";
}

std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Png(const Chart &c) {
  std::string png;
  EXPECT_TRUE(RenderPng(c, &png));
  return png;
}

TEST(GswDrawTest, EveryKindIsAPngAndAnSvgInTheColoursAskedFor) {
  for (int kind = kPie2D; kind <= kHighLowClose; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const Chart c = ColourSample(kind);
    const Image image(Png(c));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    for (int k = 0; k < ColoursShown(kind); ++k)
      EXPECT_GT(image.Count(Rgb24(c.colors[k])), 100) << "colour " << c.colors[k];
    // A colour not asked for does not appear.
    EXPECT_EQ(image.Count(Rgb24(13)), 0);
    std::string svg;
    ASSERT_TRUE(RenderSvg(c, &svg));
    EXPECT_TRUE(WellFormedSvg(svg));
    EXPECT_NE(svg.find("width=\"800"), std::string::npos);
  }
}

TEST(GswDrawTest, SeriesTakeColoursModuloTheirCount) {
  Chart c = Sample(kBar2D);
  c.colors = {12, 10};  // four series: 12, 10, 12, 10
  c.legends.clear();
  const Image image(Png(c));
  const int red = image.Count(Rgb24(12)), green = image.Count(Rgb24(10));
  EXPECT_GT(red, 1000);
  EXPECT_GT(green, 1000);
  EXPECT_EQ(image.Count(Rgb24(1)), 0);
  // An index outside 0-15 is taken modulo 16.
  const std::string plain = Png(c);
  c.colors = {12 + 16, 10 - 32};
  EXPECT_EQ(Png(c), plain);
}

TEST(GswDrawTest, EveryStyleBitAndStatisticsFlagChangesThePicture) {
  for (const BitCase &t : kBitCases) {
    SCOPED_TRACE("kind " + std::to_string(t.kind) + " style " + std::to_string(t.style) +
                 " stats " + std::to_string(t.stats));
    Chart off = Sample(t.kind);
    off.labels.clear();  // so that the numbering bit has something to do
    off.style = BaseStyle(t.kind) & ~t.style;
    Chart on = off;
    on.style |= t.style;
    on.stats |= t.stats;
    const Image a(Png(off)), b(Png(on));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_GT(a.Differing(b), 40);
  }
}

TEST(GswDrawTest, LogChartLeavesOutValuesAtOrBelowZeroVisibly) {
  Chart c = Sample(kLog);
  c.style = kJoined;
  Chart with_zero = c;
  with_zero.values[1] = 0;
  with_zero.values[6] = -5;
  const Image a(Png(c)), b(Png(with_zero));
  ASSERT_TRUE(b.ok());
  EXPECT_GT(a.Differing(b), 40);
  // The note sits in the bottom strip, which is empty without left-out values.
  int ink_a = 0, ink_b = 0;
  for (int y = kHeight - 16; y < kHeight; ++y)
    for (int x = 0; x < 200; ++x) {
      ink_a += a.Pixel(x, y) != 0xFFFFFF;
      ink_b += b.Pixel(x, y) != 0xFFFFFF;
    }
  EXPECT_EQ(ink_a, 0);
  EXPECT_GT(ink_b, 20);
}

TEST(GswDrawTest, LargeAndDegenerateChartsStillDraw) {
  for (const Chart &c : OddCharts()) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " rows " + std::to_string(c.rows));
    EXPECT_TRUE(Image(Png(c)).ok());
    std::string svg;
    EXPECT_TRUE(RenderSvg(c, &svg) && WellFormedSvg(svg));
  }
}

TEST(GswDrawTest, ExtremeValuesDrawWithoutFault) {
  for (const Chart &c : ExtremeCharts()) EXPECT_TRUE(Image(Png(c)).ok()) << c.kind;
}

// Each random chart must draw both pictures.
TEST(GswDrawTest, RandomChartsDraw) {
  int it = 0;
  for (const Chart &c : RandomCharts()) {
    SCOPED_TRACE("iteration " + std::to_string(it++));
    std::string png, svg;
    EXPECT_TRUE(RenderPng(c, &png));
    EXPECT_TRUE(RenderSvg(c, &svg));
  }
}

TEST(GswTextTest, HostTextsBecomeUtf8) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},              // UTF-8 stays
      {"caf\xE9", "caf\xC3\xA9"},                  // Windows-1252 e acute
      {"\x80 5", "\xE2\x82\xAC 5"},                // the euro sign
      {"a\x81z", "a?z"},                           // undefined in 1252
      {"tab\there\r\n", "tab here  "},             // control characters
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},            // an overlong form is not UTF-8
  };
  for (const auto &c : cases) EXPECT_EQ(CleanText(c.in), c.out) << c.in;
  EXPECT_EQ(CleanText(nullptr), "");
  EXPECT_EQ(CleanText(std::string(400, 'x').c_str()).size(), 255u);
  // A chart whose texts were not UTF-8 still draws.
  Chart c = Sample(kBar2D);
  c.title = CleanText("Umsatz \xFC\x62\x65r alles \x96 1995");
  std::string png, svg;
  EXPECT_TRUE(RenderPng(c, &png));
  EXPECT_TRUE(RenderSvg(c, &svg) && WellFormedSvg(svg));
}

// The entry points, with the clipboard in a fresh folder.
class GswEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("gsw_test_" + std::to_string(rd()) + "_" +
                                        std::to_string(rd()));
    setenv("ZAVLIB_CLIPBOARD_DIR", (dir_ / "clip").c_str(), 1);
  }
  void TearDown() override {
    GSCloseServer();
    unsetenv("ZAVLIB_CLIPBOARD_DIR");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Clip() const { return dir_ / "clip"; }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(Clip(), ec)) names.insert(e.path().filename());
    return names;
  }

  // One chart in the order and with the fixed values the library uses.
  int16_t DrawLikeTheLibrary(int16_t kind, int16_t style, int16_t stats) {
    if (GSOpenServer("", "C") == -1 || AGOpen() == -1) return -1;
    const int16_t win = GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
    const int16_t colors[] = {1, 4};
    AGClr(2, colors);
    const double values[] = {1, 2, 3, 4, 5, 6};
    AGAmp(3, 2, values);
    const char *labels[] = {"a", "b", "c"};
    AGLabels(3, labels);
    AGTitleG("Title");
    AGTitleX("X");
    AGTitleY("Y");
    const char *legend[] = {"one", "two"};
    AGLegend(2, legend);
    AGShow(kind, style, stats);
    const int16_t rc = GSClipWrite(0.0, 0.0, 1.0, 1.0, 2, 1);
    AGReset();
    GSCloseWin(win);
    AGClose();
    GSCloseServer();
    return rc;
  }

  fs::path dir_;
};

TEST_F(GswEntryTest, ClipWriteLeavesBothPicturesAndNothingElse) {
  ASSERT_EQ(DrawLikeTheLibrary(kBar2D, kGrid, 0), 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"clipboard.png", "clipboard.svg"}));
  const std::string png = ReadFile(Clip() / "clipboard.png");
  const Image image(png);
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image.width(), kWidth);
  EXPECT_GT(image.Count(Rgb24(4)), 100);
  const std::string svg = ReadFile(Clip() / "clipboard.svg");
  EXPECT_TRUE(WellFormedSvg(svg));

  // The next chart replaces both.
  ASSERT_EQ(DrawLikeTheLibrary(kPie2D, kPercent | kOutside, 0), 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"clipboard.png", "clipboard.svg"}));
  EXPECT_NE(ReadFile(Clip() / "clipboard.png"), png);
  EXPECT_NE(ReadFile(Clip() / "clipboard.svg"), svg);
}

TEST_F(GswEntryTest, AReaderNeverSeesHalfAPicture) {
  ASSERT_EQ(DrawLikeTheLibrary(kLine, kJoined, 0), 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 12; ++i)
      DrawLikeTheLibrary(i % 2 ? kBar3D : kPie3D, static_cast<int16_t>(kGrid | kMarkers), 0);
    done = true;
  });
  int reads = 0, bad = 0;
  while (!done) {
    const Image image(ReadFile(Clip() / "clipboard.png"));
    bad += !image.ok() || image.width() != kWidth;
    bad += !WellFormedSvg(ReadFile(Clip() / "clipboard.svg"));
    ++reads;
  }
  writer.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"clipboard.png", "clipboard.svg"}));
}

TEST_F(GswEntryTest, ClipboardFolderFollowsTheEnvironment) {
  unsetenv("ZAVLIB_CLIPBOARD_DIR");
  const char *old_runtime = std::getenv("XDG_RUNTIME_DIR");
  const char *old_home = std::getenv("HOME");
  const std::string saved_runtime = old_runtime ? old_runtime : "";
  const std::string saved_home = old_home ? old_home : "";
  setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
  EXPECT_EQ(DrawLikeTheLibrary(kLine, kJoined, 0), 0);
  EXPECT_TRUE(fs::exists(dir_ / "run" / "zavlib" / "clipboard.png"));
  unsetenv("XDG_RUNTIME_DIR");
  setenv("HOME", (dir_ / "home").c_str(), 1);
  EXPECT_EQ(DrawLikeTheLibrary(kLine, kJoined, 0), 0);
  EXPECT_TRUE(fs::exists(dir_ / "home" / ".cache" / "zavlib" / "clipboard.svg"));
  if (old_runtime) setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1); else unsetenv("HOME");
}

TEST_F(GswEntryTest, AnUnwritableFolderFailsAndLeavesNoTemporaryFile) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "clip") << "a file, not a folder";
  EXPECT_EQ(DrawLikeTheLibrary(kBar2D, 0, 0), -1);
  EXPECT_EQ(ReadFile(dir_ / "clip"), "a file, not a folder");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(GswEntryTest, BadCountsAndNullArraysFailAndChangeNothing) {
  GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
  const double values[] = {1, 2, 3};
  ASSERT_EQ(AGAmp(3, 1, values), 0);
  EXPECT_EQ(AGAmp(-1, 1, values), -1);
  EXPECT_EQ(AGAmp(1, -1, values), -1);
  EXPECT_EQ(AGAmp(2, 1, nullptr), -1);
  EXPECT_EQ(AGAmp(32767, 32767, values), -1);  // more than any range holds
  EXPECT_EQ(AGClr(-1, nullptr), -1);
  EXPECT_EQ(AGClr(2, nullptr), -1);
  EXPECT_EQ(AGLabels(-3, nullptr), -1);
  EXPECT_EQ(AGLabels(1, nullptr), -1);
  EXPECT_EQ(AGLegend(-1, nullptr), -1);
  EXPECT_EQ(AGDist(4, nullptr), -1);
  const char *with_null[] = {"x", nullptr};
  EXPECT_EQ(AGLabels(2, with_null), 0);  // a null text reads as empty
  EXPECT_EQ(AGTitleG(nullptr), 0);
  EXPECT_EQ(AGShow(0, 0, 0), -1);
  EXPECT_EQ(AGShow(12, 0, 0), -1);
  EXPECT_EQ(GSClipWrite(0, 0, 1, 1, 2, 1), -1);  // nothing shown yet
  EXPECT_FALSE(fs::exists(Clip() / "clipboard.png"));
  ASSERT_EQ(AGShow(kPie2D, 0, 0), 0);
  ASSERT_EQ(GSClipWrite(0, 0, 1, 1, 2, 1), 0);
  // The values that survived are the three of the first call: a pie of 1, 2, 3.
  Chart expect;
  expect.kind = kPie2D;
  expect.rows = 3;
  expect.cols = 1;
  expect.values = {1, 2, 3};
  expect.labels = {"x", ""};
  EXPECT_EQ(ReadFile(Clip() / "clipboard.png"), Png(expect));
  EXPECT_EQ(GSCloseWin(999), -1);
}

TEST_F(GswEntryTest, CallsOutOfOrderNeverCrash) {
  // Drawing before anything is open, with no data: a "no data" picture.
  EXPECT_EQ(AGShow(kLine, 0, 0), 0);
  EXPECT_EQ(GSClipWrite(0, 0, 1, 1, 2, 1), 0);
  EXPECT_TRUE(Image(ReadFile(Clip() / "clipboard.png")).ok());
  // Zero rows, zero columns.
  EXPECT_EQ(AGAmp(0, 4, nullptr), 0);
  EXPECT_EQ(AGShow(kBar2D, 0, 0), 0);
  EXPECT_EQ(GSClipWrite(0, 0, 1, 1, 2, 1), 0);
  // Closing what was never opened, twice.
  EXPECT_EQ(GSCloseWin(0), -1);
  EXPECT_EQ(AGClose(), 0);
  EXPECT_EQ(AGClose(), 0);
  EXPECT_EQ(GSCloseServer(), 0);
  // After a close the drawn chart is gone.
  EXPECT_EQ(GSClipWrite(0, 0, 1, 1, 2, 1), -1);
  EXPECT_EQ(GSDataScale(), 0);
  // More labels or legends than rows, fewer than rows, scatter without AGDist.
  const int16_t win = GSOpenWin(0, 0, 1, 1, 1000, 128, 4, nullptr);
  EXPECT_GT(win, 0);
  const double values[] = {1, 2, 3, 4};
  AGAmp(2, 2, values);
  const char *many[] = {"a", "b", "c", "d", "e"};
  AGLabels(5, many);
  AGLegend(1, many);
  for (int16_t kind = kPie2D; kind <= kHighLowClose; ++kind) {
    EXPECT_EQ(AGShow(kind, static_cast<int16_t>(0xFFFF), static_cast<int16_t>(0xFFFF)), 0);
    EXPECT_EQ(GSClipWrite(0, 0, 1, 1, 2, 1), 0) << kind;
  }
  EXPECT_EQ(GSCloseWin(win), 0);
}

TEST(GswExportTest, TheSharedLibraryExportsExactlyTheEntryPoints) {
  const std::string cmd = std::string("nm -D --defined-only ") + GSW_SHARED_LIBRARY;
  std::FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string addr, type, name;
    if (in >> addr >> type >> name) names.insert(name);
  }
  ASSERT_EQ(pclose(p), 0);
  const std::set<std::string> expected = {
      "GSOpenServer", "AGClr",    "AGOpen",   "AGClose",  "GSCloseServer", "AGAmp",
      "AGLabels",     "AGLegend", "AGReset",  "AGShow",   "AGTitleG",      "AGTitleX",
      "AGTitleY",     "AGDist",   "GSOpenWin", "GSDataScale", "GSCloseWin", "GSClipWrite"};
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace gsw::gsw_test
