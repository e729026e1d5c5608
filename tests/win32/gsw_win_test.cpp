// The chart component on Windows, drawn by GDI+: every kind in the colours
// asked for and every style bit and statistics flag changing the picture
// (the cases of the posix tests, gsw_cases.h); GSWDLL.DLL loaded from its
// folder in the build tree and driven through its entry points, leaving the chart on the
// real clipboard as CF_DIB, the registered "PNG" format (the same picture)
// and an enhanced metafile, and clipboard.png in ZAVLIB_CLIPBOARD_DIR; a
// clipboard held by another thread is waited for a while, then given up
// with nothing written.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_support.h"
#include "gdiplus_canvas.h"
#include "gsw_cases.h"
#include "picture.h"

namespace gsw::win32_gsw_win_test {
namespace {

namespace fs = std::filesystem;

Pixels Draw(const Chart &c) {
  Pixels p;
  EXPECT_TRUE(RenderPixels(c, &p));
  return p;
}

TEST(GswWinDrawTest, EveryKindIsABitmapInTheColoursAskedFor) {
  for (int kind = kPie2D; kind <= kHighLowClose; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const Chart c = ColourSample(kind);
    const Pixels p = Draw(c);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    for (int k = 0; k < ColoursShown(kind); ++k)
      EXPECT_GT(Count(p, Rgb24(c.colors[k])), 100) << "colour " << c.colors[k];
    EXPECT_EQ(Count(p, Rgb24(13)), 0);
    // The page is white where nothing is drawn: the top left corner.
    EXPECT_EQ(p.At(2, 2), 0xFFFFFFFFu);
  }
}

TEST(GswWinDrawTest, EveryStyleBitAndStatisticsFlagChangesThePicture) {
  for (const BitCase &t : kBitCases) {
    SCOPED_TRACE("kind " + std::to_string(t.kind) + " style " + std::to_string(t.style) +
                 " stats " + std::to_string(t.stats));
    Chart off = Sample(t.kind);
    off.style = BaseStyle(t.kind) & ~t.style;
    Chart on = off;
    on.style |= t.style;
    on.stats |= t.stats;
    EXPECT_GT(Differing(Draw(off), Draw(on)), 40);
  }
}

TEST(GswWinDrawTest, OddExtremeAndRandomChartsDraw) {
  Pixels p;
  for (const Chart &c : OddCharts())
    EXPECT_TRUE(RenderPixels(c, &p)) << "kind " << c.kind << " rows " << c.rows;
  for (const Chart &c : ExtremeCharts()) EXPECT_TRUE(RenderPixels(c, &p)) << "kind " << c.kind;
  int it = 0;
  for (const Chart &c : RandomCharts()) EXPECT_TRUE(RenderPixels(c, &p)) << "iteration " << it++;
}

// A 100 x 100 white page drawn by `draw` on the GDI+ canvas.
template <typename F>
Pixels OnCanvas(F draw) {
  using namespace Gdiplus::DllExports;
  GdiplusSession session;
  Pixels p;
  p.width = p.height = 100;
  p.argb.assign(100 * 100, 0xFFFFFFFF);
  Gdiplus::GpBitmap *bitmap = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(100, 100, 400, PixelFormat32bppARGB,
                                      reinterpret_cast<BYTE *>(p.argb.data()), &bitmap),
            Gdiplus::Ok);
  Gdiplus::GpGraphics *graphics = nullptr;
  EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Gdiplus::Ok);
  {
    GdiplusCanvas canvas(graphics, 100, 100);
    draw(canvas);
    canvas.Flush();
    EXPECT_TRUE(canvas.ok());
  }
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  return p;
}

// Fills that the canvas paints together must cover what they cover one by
// one: figures of either orientation, colours in their order, translucent
// ones blended each time.
TEST(GswWinCanvasTest, FillsPaintedTogetherCoverWhatTheyCoverOneByOne) {
  const Rgb red{1, 0, 0}, blue{0, 0, 1};
  // Two overlapping triangles, the second one counter-clockwise.
  const Pixels both = OnCanvas([&](Canvas &cv) {
    cv.SetColor(red);
    cv.MoveTo(10, 10), cv.LineTo(60, 10), cv.LineTo(10, 60), cv.ClosePath(), cv.Fill();
    cv.MoveTo(20, 20), cv.LineTo(20, 70), cv.LineTo(70, 20), cv.ClosePath(), cv.Fill();
  });
  EXPECT_EQ(both.At(25, 25) & 0xFFFFFF, 0xFF0000u) << "the overlap is filled";
  EXPECT_EQ(both.At(15, 15) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(both.At(65, 22) & 0xFFFFFF, 0xFF0000u);
  // Red, then blue over it, then red over the blue: the last one is on top.
  const Pixels order = OnCanvas([&](Canvas &cv) {
    cv.SetColor(red), cv.Rectangle(10, 10, 40, 40), cv.Fill();
    cv.SetColor(blue), cv.Rectangle(30, 30, 40, 40), cv.Fill();
    cv.SetColor(red), cv.Rectangle(40, 40, 40, 40), cv.Fill();
  });
  EXPECT_EQ(order.At(35, 35) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(order.At(45, 45) & 0xFFFFFF, 0xFF0000u);
  // Half-transparent squares over one another: darker where they overlap.
  const Pixels glass = OnCanvas([&](Canvas &cv) {
    cv.SetColor(blue, 0.5), cv.Rectangle(10, 10, 40, 40), cv.Fill();
    cv.SetColor(blue, 0.5), cv.Rectangle(30, 30, 40, 40), cv.Fill();
  });
  EXPECT_LT(glass.At(35, 35) & 0xFF0000, glass.At(15, 15) & 0xFF0000);
  // A stroke after a fill is drawn over it.
  const Pixels stroke = OnCanvas([&](Canvas &cv) {
    cv.SetColor(red), cv.Rectangle(10, 10, 40, 40), cv.Fill();
    cv.SetColor(blue), cv.SetLineWidth(4), cv.MoveTo(0, 30), cv.LineTo(100, 30), cv.Stroke();
  });
  EXPECT_EQ(stroke.At(30, 30) & 0xFFFFFF, 0x0000FFu);
}

TEST(GswWinDrawTest, PngRoundTripsThroughGdiplus) {
  const Pixels p = Draw(Sample(kPie3D));
  std::string png;
  ASSERT_TRUE(EncodePng(p, &png));
  ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  Pixels back;
  ASSERT_TRUE(DecodePng(png, &back));
  EXPECT_EQ(back.width, kWidth);
  EXPECT_EQ(Differing(p, back), 0);
  EXPECT_FALSE(DecodePng("not a picture", &back));
}

HMODULE LoadComponent() {
  return LoadLibraryW((fs::path(GSW_DLL_DIR) / L"GSWDLL.DLL").c_str());
}

// GSWDLL.DLL as the library binds it: its entry points by name.
class GswDll {
 public:
  GswDll() {
    module_ = LoadComponent();
    if (module_ == nullptr) return;
    Bind("GSOpenServer", &open_server);
    Bind("AGOpen", &ag_open);
    Bind("AGClose", &ag_close);
    Bind("GSCloseServer", &close_server);
    Bind("GSOpenWin", &open_win);
    Bind("GSCloseWin", &close_win);
    Bind("AGClr", &clr);
    Bind("AGAmp", &amp);
    Bind("AGLabels", &labels);
    Bind("AGLegend", &legend);
    Bind("AGTitleG", &title_g);
    Bind("AGTitleX", &title_x);
    Bind("AGTitleY", &title_y);
    Bind("AGDist", &dist);
    Bind("AGShow", &show);
    Bind("AGReset", &reset);
    Bind("GSDataScale", &data_scale);
    Bind("GSClipWrite", &clip_write);
  }
  ~GswDll() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  GswDll(const GswDll &) = delete;
  GswDll &operator=(const GswDll &) = delete;
  bool ok() const { return module_ != nullptr && bound_ == 18; }
  HMODULE module() const { return module_; }

  // One chart in the order and with the fixed values the library uses.
  int16_t DrawLikeTheLibrary(const Chart &c) {
    std::vector<const char *> label_ptrs, legend_ptrs;
    for (const std::string &s : c.labels) label_ptrs.push_back(s.c_str());
    for (const std::string &s : c.legends) legend_ptrs.push_back(s.c_str());
    std::vector<int16_t> colors(c.colors.begin(), c.colors.end());
    if (open_server("", "C") == -1 || ag_open() == -1) return -1;
    const int16_t win = open_win(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
    if (!colors.empty()) clr(static_cast<int16_t>(colors.size()), colors.data());
    amp(static_cast<int16_t>(c.rows), static_cast<int16_t>(c.cols), c.values.data());
    if (!label_ptrs.empty()) labels(static_cast<int16_t>(label_ptrs.size()), label_ptrs.data());
    title_g(c.title.c_str());
    title_x(c.xtitle.c_str());
    title_y(c.ytitle.c_str());
    if (!legend_ptrs.empty()) legend(static_cast<int16_t>(legend_ptrs.size()), legend_ptrs.data());
    if (!c.dist.empty()) dist(static_cast<int16_t>(c.dist.size()), c.dist.data());
    show(static_cast<int16_t>(c.kind), static_cast<int16_t>(c.style),
         static_cast<int16_t>(c.stats));
    const int16_t rc = clip_write(0.0, 0.0, 1.0, 1.0, 2, 1);
    reset();
    close_win(win);
    ag_close();
    close_server();
    return rc;
  }

  int16_t(GSWAPI *open_server)(const char *, const char *) = nullptr;
  int16_t(GSWAPI *ag_open)() = nullptr;
  int16_t(GSWAPI *ag_close)() = nullptr;
  int16_t(GSWAPI *close_server)() = nullptr;
  int16_t(GSWAPI *open_win)(double, double, double, double, double, int16_t, int16_t,
                            const char *) = nullptr;
  int16_t(GSWAPI *close_win)(int16_t) = nullptr;
  int16_t(GSWAPI *clr)(int16_t, const int16_t *) = nullptr;
  int16_t(GSWAPI *amp)(int16_t, int16_t, const double *) = nullptr;
  int16_t(GSWAPI *labels)(int16_t, const char *const *) = nullptr;
  int16_t(GSWAPI *legend)(int16_t, const char *const *) = nullptr;
  int16_t(GSWAPI *title_g)(const char *) = nullptr;
  int16_t(GSWAPI *title_x)(const char *) = nullptr;
  int16_t(GSWAPI *title_y)(const char *) = nullptr;
  int16_t(GSWAPI *dist)(int16_t, const double *) = nullptr;
  int16_t(GSWAPI *show)(int16_t, int16_t, int16_t) = nullptr;
  int16_t(GSWAPI *reset)() = nullptr;
  int16_t(GSWAPI *data_scale)() = nullptr;
  int16_t(GSWAPI *clip_write)(double, double, double, double, int16_t, int16_t) = nullptr;

 private:
  template <typename F>
  void Bind(const char *name, F *fn) {
    FARPROC p = GetProcAddress(module_, name);
    if (p == nullptr) return;
    *fn = reinterpret_cast<F>(reinterpret_cast<void *>(p));
    ++bound_;
  }
  HMODULE module_ = nullptr;
  int bound_ = 0;
};

std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class GswWinClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dll_.ok()) << "GSWDLL.DLL in " GSW_DLL_DIR ", with its 18 entry points";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = fs::path(temp) / (L"gsw_win_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                             std::to_wstring(GetTickCount()));
    SetEnvironmentVariableW(L"ZAVLIB_CLIPBOARD_DIR", (dir_ / L"clip").c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"ZAVLIB_CLIPBOARD_DIR", nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir_ / L"clip", ec))
      names.push_back(e.path().filename().string());
    return names;
  }

  ClipboardLock lock_;
  GswDll dll_;
  fs::path dir_;
};

TEST_F(GswWinClipboardTest, EveryKindLandsOnTheClipboardInEveryFormat) {
  for (int kind = kPie2D; kind <= kHighLowClose; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    Chart c = ColourSample(kind);
    c.labels = {"North", "South", "East", "West", "Up", "Down"};
    ASSERT_EQ(dll_.DrawLikeTheLibrary(c), 0);
    const ClipboardContents clip = ReadClipboard();
    ASSERT_TRUE(clip.opened);
    Pixels dib, png;
    ASSERT_TRUE(DibPixels(clip.dib, &dib)) << "CF_DIB of " << clip.dib.size() << " bytes";
    EXPECT_EQ(dib.width, kWidth);
    EXPECT_EQ(dib.height, kHeight);
    for (int k = 0; k < ColoursShown(kind); ++k)
      EXPECT_GT(Count(dib, Rgb24(c.colors[k])), 100) << "colour " << c.colors[k];
    EXPECT_EQ(Count(dib, Rgb24(13)), 0);
    // The bitmap is the chart the entry points were given, as drawn here.
    EXPECT_EQ(Differing(dib, Draw(c)), 0);
    // "PNG" holds the same picture.
    ASSERT_TRUE(DecodePng(clip.png, &png));
    EXPECT_EQ(png.width, kWidth);
    EXPECT_EQ(Differing(dib, png), 0);
    // The metafile covers the page: 800 x 600 pixels at 96 dpi in 0.01 mm
    // (a pixel is 26.46 of them; GDI+ may round the frame by a pixel).
    ASSERT_TRUE(clip.has_emf);
    EXPECT_NEAR(clip.emf_width, 800 * 2646 / 100, 60);
    EXPECT_NEAR(clip.emf_height, 600 * 2646 / 100, 60);
    // And clipboard.png in the folder is the same PNG, alone there.
    EXPECT_EQ(ReadFile(dir_ / L"clip" / L"clipboard.png"), clip.png);
    EXPECT_EQ(Files(), std::vector<std::string>{"clipboard.png"});
  }
}

TEST_F(GswWinClipboardTest, ClipboardHeldByAnotherThreadIsRetriedThenGivenUp) {
  ASSERT_TRUE(PutText("held"));
  const Chart c = ColourSample(kBar2D);
  // Held for the whole call: the write fails and leaves everything as it
  // was.
  {
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
      const bool ok = OpenClipboard(nullptr);
      SetEvent(opened);
      WaitForSingleObject(done, 30000);
      if (ok) CloseClipboard();
    });
    WaitForSingleObject(opened, 30000);
    EXPECT_EQ(dll_.DrawLikeTheLibrary(c), -1);
    SetEvent(done);
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
    const ClipboardContents clip = ReadClipboard();
    EXPECT_EQ(clip.text, "held");
    EXPECT_TRUE(clip.dib.empty());
    EXPECT_TRUE(clip.png.empty());
    EXPECT_TRUE(Files().empty()) << "no clipboard.png, no temporary file";
  }
  // Let go while the component is still trying: the chart arrives.
  {
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
      const bool ok = OpenClipboard(nullptr);
      SetEvent(opened);
      Sleep(150);
      if (ok) CloseClipboard();
    });
    WaitForSingleObject(opened, 30000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dll_.DrawLikeTheLibrary(c), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    holder.join();
    CloseHandle(opened);
    // It cannot have opened the clipboard before the holder let go.
    EXPECT_GE(took, std::chrono::milliseconds(140));
    const ClipboardContents clip = ReadClipboard();
    EXPECT_EQ(clip.text, "");
    EXPECT_FALSE(clip.dib.empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"clipboard.png"});
  }
}

TEST_F(GswWinClipboardTest, TheChartWindowOwnsTheClipboardUntilItCloses) {
  ASSERT_NE(dll_.open_server("", "C"), -1);
  const int16_t win = dll_.open_win(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
  ASSERT_GT(win, 0);
  const double values[] = {1, 2, 3};
  dll_.amp(3, 1, values);
  dll_.show(kBar2D, 0, 0);
  ASSERT_EQ(dll_.clip_write(0, 0, 1, 1, 2, 1), 0);
  const HWND owner = GetClipboardOwner();
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(owner, nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(owner));
  EXPECT_EQ(dll_.close_win(win), 0);
  EXPECT_FALSE(IsWindow(owner));
  // The chart stays on the clipboard after its window is gone.
  EXPECT_FALSE(ReadClipboard().dib.empty());
  dll_.close_server();
}

TEST_F(GswWinClipboardTest, WithoutTheFolderVariableOnlyTheClipboardIsWritten) {
  SetEnvironmentVariableW(L"ZAVLIB_CLIPBOARD_DIR", nullptr);
  ASSERT_EQ(dll_.DrawLikeTheLibrary(ColourSample(kLine)), 0);
  EXPECT_FALSE(ReadClipboard().dib.empty());
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(GswWinClipboardTest, NothingShownLeavesTheClipboardAlone) {
  ASSERT_TRUE(PutText("before"));
  EXPECT_EQ(dll_.clip_write(0, 0, 1, 1, 2, 1), -1);  // no AGShow yet
  EXPECT_EQ(ReadClipboard().text, "before");
  EXPECT_EQ(dll_.data_scale(), 0);
}

TEST(GswWinExportTest, TheDllExportsTheEntryPointsByTheirPlainNames) {
  HMODULE m = LoadComponent();
  ASSERT_NE(m, nullptr);
  // The export directory of the loaded image lists every name it exports.
  const auto *base = reinterpret_cast<const unsigned char *>(m);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
  const auto *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
  std::vector<std::string> got;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    got.push_back(reinterpret_cast<const char *>(base + names[i]));
  std::sort(got.begin(), got.end());
  std::vector<std::string> expected = {
      "GSOpenServer", "AGClr",    "AGOpen",   "AGClose",  "GSCloseServer", "AGAmp",
      "AGLabels",     "AGLegend", "AGReset",  "AGShow",   "AGTitleG",      "AGTitleX",
      "AGTitleY",     "AGDist",   "GSOpenWin", "GSDataScale", "GSCloseWin", "GSClipWrite"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  FreeLibrary(m);
}

}  // namespace
}  // namespace gsw::win32_gsw_win_test
