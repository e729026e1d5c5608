// The eleven chart exports against the recording stand-in: the calls into
// the component in their order, the style and statistics translation, the
// label, legend, title, colour and scatter rules, the pies, the refused
// ranges, and the two ways out on failure.
#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "chart_support.h"
#include "zav.h"

namespace zav::test::chart_exports_test {
namespace {

using Lines = std::vector<std::string>;
using SeriesFn = ZavSeriesChart;
using PieFn = ZavPieChart;

// Row 1 supplies the legends and column A the labels, and the numbers are in B2:C3. Block turns
// the bracketed names into real separators.
const char kTable[] =
    "Name{TAB}Q1{TAB}Q2{CR}{LF}North{TAB}10{TAB}20{CR}{LF}South{TAB}30{TAB}40{CR}{LF}";

// What the component sees at the start of every chart that gets as far as its window.
const Lines kOpen = {"GSOpenServer(\"\", \"C\")", "AGOpen()",
                     "GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000, 128, 4, \"\")"};
// The picture goes to the clipboard while the window is still open; then the component is released
// in the reverse order of opening.
const Lines kClose = {"GSClipWrite(0, 0, 1, 1, 2, 1)", "AGReset()", "GSCloseWin(7)",
                      "AGClose()", "GSCloseServer()"};
// Exit A after the component was opened.
const Lines kExitA = {"GSOpenServer(\"\", \"C\")", "AGOpen()", "AGClose()", "GSCloseServer()"};

// Puts the shared opening and closing sequences around the lines particular to one test.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Runs an export the way a host would, with a writable block and a writable range text. Both
// helpers build a new block for each call, so changes made to one never reach the next.
class ChartExportTest : public ChartTest {
 protected:
  // Runs a series export over kTable (or `table`) and keeps the host's range text.
  int32_t Series(SeriesFn fn, const char *range, const char *label, const char *legend,
                 int32_t style, const char *title = "", const char *xtitle = "",
                 const char *ytitle = "", int16_t ncolor = 0, const int16_t *colors = nullptr,
                 const char *table = kTable, const char *sep = "") {
    // The three zero bytes are counted in the size passed on, which leaves space for CR, LF and a
    // final zero when a table lacks its last line end.
    std::string block = Block(table) + std::string(3, '\0');  // room for the end repair
    // The export writes upper case into the range text, so it gets a writable copy, and the copy
    // is a member so that tests can read it after the call.
    range_ = range;
    return fn(block.data(), static_cast<int32_t>(block.size()), range_.data(), label,
              legend, style, title, xtitle, ytitle, ncolor, colors, sep);
  }
  int32_t Pie(PieFn fn, const char *range, const char *label, int32_t percent) {
    std::string block = Block(kTable);
    range_ = range;
    // The extra 1 counts the string's own final zero. No repair space is needed, because kTable
    // already ends in CR LF.
    return fn(block.data(), static_cast<int32_t>(block.size() + 1), range_.data(), label,
              percent, "", "", "", 0, nullptr, "");
  }
  std::string range_;
};

TEST_F(ChartExportTest, BarChartCallsInOrder) {
  const int16_t colors[] = {1, 4, 2};
  // Values go out row by row, as 10, 20, 30, 40 for two rows and two columns. The label text names
  // a column, read over the range's rows, and the legend text names a row, read over the range's
  // columns.
  ASSERT_EQ(Series(ZAV2DBARCHART_C, "b2:c3", "A", "1", 0, "Sales", "Region", "Units", 3,
                   colors),
            1);
  EXPECT_EQ(Calls(), Join({kOpen,
                           {"AGClr(3, [1, 4, 2])", "AGAmp(2, 2, [10, 20, 30, 40])",
                            "AGLabels(2, [\"North\", \"South\"])", "AGTitleG(\"Sales\")",
                            "AGTitleX(\"Region\")", "AGTitleY(\"Units\")",
                            "AGLegend(2, [\"Q1\", \"Q2\"])", "AGShow(3, 0x0000, 0)"},
                           kClose}));
  EXPECT_EQ(range_, "B2:C3") << "the host's range text is upper-cased";
  EXPECT_TRUE(log_.all().empty());
}

// One style value and the single AGShow line it must produce; its last two arguments are the
// translated style and the statistics.
struct StyleCase {
  const char *name;
  SeriesFn fn;
  int32_t style;
  const char *label;
  const char *show;  // the AGShow line
};

TEST_F(ChartExportTest, StyleBitsAndStatisticsPerChartKind) {
  // An empty label text adds 1 to the bar style, so 0x15 gives 0x5005, while "0" or "ABC" adds
  // nothing. In the line and log cases the statistics are the style shifted right by 3 (0x18 gives
  // 3, 0x60 gives 12), in the scatter cases by 2 (0x06 gives 1), and the high-low-close cases have
  // 8 whatever the style.
  const StyleCase cases[] = {
      {"2-D bar, no label column", ZAV2DBARCHART_C, 0x0015, "", "AGShow(3, 0x5005, 0)"},
      {"2-D bar, every bit", ZAV2DBARCHART_C, 0x007F, "A", "AGShow(3, 0x7C0C, 0)"},
      {"3-D bar", ZAV3DBARCHART_C, 0x0060, "A", "AGShow(4, 0x0C00, 0)"},
      {"bar reads the low 16 bits", ZAV3DBARCHART_C, 0x7FFF0002, "A", "AGShow(4, 0x0008, 0)"},
      {"Gantt", ZAVGANTTCHART_C, 0x007F, "", "AGShow(5, 0x400D, 0)"},
      {"line", ZAVLINECHART_C, 0x0018, "A", "AGShow(6, 0x2000, 3)"},
      {"line, every bit", ZAVLINECHART_C, 0x007F, "", "AGShow(6, 0x201D, 15)"},
      {"log", ZAVLOGCHART_C, 0x0060, "A", "AGShow(7, 0x2000, 12)"},
      {"area", ZAVAREACHART_C, 0x007F, "", "AGShow(8, 0x200D, 0)"},
      {"scatter", ZAVSCATTERCHART_C, 0x0006, "A", "AGShow(9, 0x0008, 1)"},
      {"scatter, no label column", ZAVSCATTERCHART_C, 0x003D, "", "AGShow(9, 0x000C, 15)"},
      {"polar", ZAVPOLARCHART_C, 0x0005, "", "AGShow(10, 0x2015, 0)"},
      {"polar, upper bits", ZAVPOLARCHART_C, 0x0078, "A", "AGShow(10, 0x2000, 0)"},
      {"high-low-close", ZAVHLCCHART_C, 0x0000, "", "AGShow(11, 0x1001, 8)"},
      {"high-low-close, every bit", ZAVHLCCHART_C, 0x007F, "A", "AGShow(11, 0x700C, 8)"},
      {"label column 0 sets no bit", ZAV2DBARCHART_C, 0, "0", "AGShow(3, 0x0000, 0)"},
      {"three-letter label column sets no bit", ZAV2DBARCHART_C, 0, "ABC",
       "AGShow(3, 0x0000, 0)"},
  };
  for (const StyleCase &c : cases) {
    SCOPED_TRACE(c.name);
    standin_.Clear();
    ASSERT_EQ(Series(c.fn, "B2:C3", c.label, "", c.style), 1);
    const Lines calls = Calls();
    // Keeps the index below from wrapping around when a chart stopped early and left too few
    // calls.
    ASSERT_GE(calls.size(), kClose.size() + 1);
    // AGShow is the last call before the five closing ones, so it is found by counting from the
    // end, whatever labels or legends came before.
    EXPECT_EQ(calls[calls.size() - kClose.size() - 1], c.show);
    EXPECT_EQ(Lines(calls.end() - static_cast<long>(kClose.size()), calls.end()), kClose);
  }
}

TEST_F(ChartExportTest, ScatterPlacesRowsAndDrawsNoLabels) {
  // The range starts at the heading row, whose texts "Q1" and "Q2" are read as 0. AGDist gets one
  // position for each row, counted from 0, and the label column given here leads to no AGLabels
  // call.
  ASSERT_EQ(Series(ZAVSCATTERCHART_C, "B1:C3", "A", "", 0x0006), 1);
  EXPECT_EQ(Calls(), Join({kOpen,
                           {"AGAmp(3, 2, [0, 0, 10, 20, 30, 40])", "AGDist(3, [0, 1, 2])",
                            "AGShow(9, 0x0008, 1)"},
                           kClose}));
}

TEST_F(ChartExportTest, NoColoursNoTitlesNoLegend) {
  const int16_t colors[] = {5};
  // A count of zero or less means no colours, even though the array passed is valid.
  for (int16_t n : {0, -1}) {
    standin_.Clear();
    ASSERT_EQ(Series(ZAVLINECHART_C, "B2:C3", "A", "", 0, "", "", "", n, colors), 1);
    EXPECT_EQ(Calls(), Join({kOpen,
                             {"AGAmp(2, 2, [10, 20, 30, 40])",
                              "AGLabels(2, [\"North\", \"South\"])", "AGShow(6, 0x2000, 0)"},
                             kClose}));
  }
  // Only the titles given are drawn; a legend row outside the block gives
  // empty legends.
  standin_.Clear();
  // Row 9 lies beyond the three rows of the table. The legend is still sent, with one empty text
  // for each column.
  ASSERT_EQ(Series(ZAVLINECHART_C, "B2:C3", "", "9", 0, "", "X", ""), 1);
  // Asking for "AGTitle" also finds the X and Y titles, so this one line shows that the two empty
  // titles were not sent.
  EXPECT_EQ(CallsOf(Calls(), "AGTitle"), Lines{"AGTitleX(\"X\")"});
  EXPECT_EQ(CallsOf(Calls(), "AGLegend"), Lines{"AGLegend(2, [\"\", \"\"])"});
  EXPECT_TRUE(CallsOf(Calls(), "AGLabels").empty());
}

TEST_F(ChartExportTest, OtherSeparatorAndRepairedEnd) {
  ASSERT_EQ(Series(ZAVAREACHART_C, "A1:B2", "", "", 0, "", "", "", 0, nullptr,
                   "1;2{CR}{LF}3;4", ";"),
            1);
  EXPECT_EQ(CallsOf(Calls(), "AGAmp"), Lines{"AGAmp(2, 2, [1, 2, 3, 4])"})
      << "the last row gets its line end before the index is built";
}

TEST_F(ChartExportTest, PiesDrawRowSums) {
  struct PieCase {
    PieFn fn;
    const char *label;
    int32_t percent;
    Lines middle;
  };
  // Each slice is the sum of one row: 10 + 20 = 30 and 30 + 40 = 70. Only a percent of exactly 1
  // sets 0x1800; 2 is treated like 0. With a label column the names go to the legend, and without
  // percent they go to the slices as well.
  const PieCase cases[] = {
      {ZAV2DPIECHART_C, "", 1, {"AGShow(1, 0x1801, 0)"}},
      {ZAV2DPIECHART_C, "A", 1, {"AGLegend(2, [\"North\", \"South\"])", "AGShow(1, 0x1800, 0)"}},
      {ZAV3DPIECHART_C, "A", 0,
       {"AGLabels(2, [\"North\", \"South\"])", "AGLegend(2, [\"North\", \"South\"])",
        "AGShow(2, 0x0000, 0)"}},
      {ZAV3DPIECHART_C, "", 2, {"AGShow(2, 0x0001, 0)"}},
      {ZAV3DPIECHART_C, "ABC", 0, {"AGShow(2, 0x0000, 0)"}},
  };
  for (const PieCase &c : cases) {
    SCOPED_TRACE(std::string(c.label) + " percent " + std::to_string(c.percent));
    standin_.Clear();
    ASSERT_EQ(Pie(c.fn, "b2:c3", c.label, c.percent), 1);
    EXPECT_EQ(Calls(), Join({kOpen, {"AGAmp(2, 1, [30, 70])"}, c.middle, kClose}));
  }
}

TEST_F(ChartExportTest, UnreadableAndRefusedRangesTakeExitA) {
  struct Case {
    const char *range;
    const char *after;
  };
  // "b3:c2" is refused for its rows although its columns run forward. The long text is 11 cells of
  // 2 characters and 10 colons, 32 characters in all, one over the limit.
  const Case cases[] = {
      {"b2c3", "B2C3"},                                    // no colon
      {"c3:b2", "C3:B2"},                                  // first cell after the last
      {"b3:c2", "B3:C2"},
      {"a1:a32768", "A1:A32768"},                          // more than 32767 rows
      {"a1:b1:c1:d1:e1:f1:g1:h1:i1:j1:k1", "A1:B1:C1:D1:E1:F1:G1:H1:I1:J1:K1"},  // over 31
      {"b2:@3", "B2:@3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.range);
    standin_.Clear();
    EXPECT_EQ(Series(ZAV2DBARCHART_C, c.range, "", "", 0), 0);
    EXPECT_EQ(range_, c.after);
    // The range is judged after the component is opened and before the window is, so no GSOpenWin
    // or GSCloseWin appears.
    EXPECT_EQ(Calls(), kExitA);
    standin_.Clear();
    EXPECT_EQ(Pie(ZAV2DPIECHART_C, c.range, "", 0), 0);
    EXPECT_EQ(Calls(), kExitA);
  }
  EXPECT_TRUE(log_.all().empty()) << "no message for a range";
}

TEST_F(ChartExportTest, LargestRangeIsDrawn) {
  // One row fewer than the refused A1:A32768. The table has only three rows, but the full count is
  // still passed to the component.
  ASSERT_EQ(Series(ZAV2DBARCHART_C, "B1:B32767", "", "", 0), 1);
  const Lines amp = CallsOf(Calls(), "AGAmp");
  ASSERT_EQ(amp.size(), 1u);
  // Only the start is compared, since thousands of values follow. The first is 0 because B1 holds
  // the text "Q1", and the 3 is the first digit of 30.
  EXPECT_EQ(amp[0].substr(0, 25), "AGAmp(32767, 1, [0, 10, 3");
}

TEST_F(ChartExportTest, NoComponentNoCallNoMessage) {
  setenv("ZAVLIB_MODULE_PATH", "/nonexistent/zavlib", 1);
  EXPECT_EQ(Series(ZAVHLCCHART_C, "b2:c3", "", "", 0), 0);
  EXPECT_EQ(Pie(ZAV3DPIECHART_C, "b2:c3", "", 0), 0);
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  // AGOpen fails after the server was opened, so the server must be closed again, but without an
  // AGClose.
  standin_.Fail("AGOpen");
  EXPECT_EQ(Series(ZAVHLCCHART_C, "b2:c3", "", "", 0), 0);
  // The log was not cleared in between, so this list also proves that the two calls with the
  // component absent reached nothing.
  EXPECT_EQ(Calls(), (Lines{"GSOpenServer(\"\", \"C\")", "AGOpen()", "GSCloseServer()"}));
  EXPECT_TRUE(log_.all().empty());
}

// A component that refuses a call fails the chart: result 0, no message, the
// window closed when it was opened, the component released, and the status
// ZAV_COMPONENT; nothing is written to the clipboard after a refusal.
TEST_F(ChartExportTest, RefusedComponentCallsFailTheChart) {
  struct Case {
    const char *entry;
    bool window;  // the chart window was opened
  };
  // GSOpenWin is the only one of these that fails before a window exists, so it is the only case
  // that must not close one.
  const Case cases[] = {
      {"GSOpenWin", false}, {"AGAmp", true}, {"AGShow", true}, {"GSClipWrite", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    for (const bool pie : {false, true}) {
      standin_.Clear();
      standin_.Fail(c.entry);
      const int32_t result = pie ? Pie(ZAV2DPIECHART_C, "b2:c3", "a", 0)
                                 : Series(ZAV2DBARCHART_C, "b2:c3", "a", "1", 0);
      EXPECT_EQ(result, 0) << pie;
      EXPECT_EQ(ZavGetLastError(), ZAV_COMPONENT) << pie;
      const Lines calls = Calls();
      ASSERT_FALSE(calls.empty());
      // Exactly one call: the refused entry is reached and not tried again.
      EXPECT_EQ(CallsOf(calls, c.entry).size(), 1u) << pie;
      EXPECT_EQ(CallsOf(calls, "GSCloseWin").size(), c.window ? 1u : 0u) << pie;
      // AGShow is reached only when the refusal comes from AGShow itself or from the clipboard
      // call after it.
      EXPECT_EQ(CallsOf(calls, "AGShow").size(),
                std::string(c.entry) == "AGShow" || std::string(c.entry) == "GSClipWrite" ? 1u
                                                                                          : 0u);
      if (std::string(c.entry) != "GSClipWrite") {
        EXPECT_TRUE(CallsOf(calls, "GSClipWrite").empty()) << pie;
      }
      EXPECT_EQ(calls.back(), "GSCloseServer()") << pie;
    }
  }
  EXPECT_TRUE(log_.all().empty()) << "a refusal shows no message";
  standin_.Clear();
  // A chart that succeeds has to replace the earlier ZAV_COMPONENT status with ZAV_OK.
  EXPECT_EQ(Series(ZAV2DBARCHART_C, "b2:c3", "a", "1", 0), 1);
  EXPECT_EQ(ZavGetLastError(), ZAV_OK);
}

TEST_F(ChartExportTest, BadBlocksAreRefusedBeforeTheComponentIsOpened) {
  char range[] = "A1:A1";
  // A null block is refused even with a positive size, and the next call refuses a valid block
  // whose size is 0. Each shows its own message.
  EXPECT_EQ(ZAV2DBARCHART_C(nullptr, 10, range, "", "", 0, "", "", "", 0, nullptr, ""), 0);
  std::string text = "1\r\n";
  EXPECT_EQ(ZAV2DPIECHART_C(text.data(), 0, range, "", 0, "", "", "", 0, nullptr, ""), 0);
  EXPECT_EQ(log_.texts(), (Lines{"invalid data block", "invalid data block"}));
  log_.clear();
  // No room for the end repair's CR LF: nothing is written, nothing drawn.
  GuardedBuffer buffer("1\t2", 4);
  // "1{TAB}2" and its zero fill all 4 bytes, while the repaired text needs 6: three characters,
  // CR, LF and the zero.
  EXPECT_EQ(ZAVLINECHART_C(buffer.data(), buffer.size(), range, "", "", 0, "", "", "", 0,
                           nullptr, ""),
            0);
  EXPECT_TRUE(buffer.GuardIntact());
  EXPECT_EQ(buffer.raw(), std::string("1\t2\0", 4));
  EXPECT_EQ(log_.texts(), Lines{"result does not fit in buffer"});
  // Not even GSOpenServer appears, so the block is checked and repaired before the component is
  // touched.
  EXPECT_TRUE(Calls().empty());
  // With room, the repair stays within size.
  GuardedBuffer roomy("1\t2", 6);
  // A size of 6 is the exact fit; the intact guard shows that the final zero did not land one byte
  // too far.
  EXPECT_EQ(ZAVLINECHART_C(roomy.data(), roomy.size(), range, "", "", 0, "", "", "", 0,
                           nullptr, ""),
            1);
  EXPECT_TRUE(roomy.GuardIntact());
  EXPECT_EQ(roomy.text(), "1\t2\r\n");
}

// Allocations of a series chart with label column and legend row, in order:
// 1 values, 2 cell index, 3 label pointers, 4 label texts, 5 legend
// pointers, 6 legend texts; a scatter adds 7 positions.
struct MemoryCase {
  const char *name;
  SeriesFn fn;
  int fail_at;
  int32_t result;
  Lines messages;
  Lines calls;
};

TEST_F(ChartExportTest, MemoryFailures) {
  const Lines labels = {"AGLabels(2, [\"North\", \"South\"])"};
  const Lines legend = {"AGLegend(2, [\"Q1\", \"Q2\"])"};
  const Lines amp = {"AGAmp(2, 2, [10, 20, 30, 40])"};
  // The normal closing sequence without the clipboard call: the window was opened, but there is no
  // finished picture to hand over.
  const Lines exit_b = {"AGReset()", "GSCloseWin(7)", "AGClose()", "GSCloseServer()"};
  const Lines mem = {"memory error"};
  // Losing a pointer array, or the scatter positions, ends the chart with result 0. Losing only
  // the label or legend texts drops that one element, and the chart is still drawn with result 1.
  // The memory message is shown either way.
  const MemoryCase cases[] = {
      {"values", ZAV2DBARCHART_C, 1, 0, mem, kExitA},
      // The cells are walked, with no index: the label pointers come next.
      {"label pointers", ZAV2DBARCHART_C, 2, 0, mem, Join({kOpen, amp, exit_b})},
      {"label texts", ZAV2DBARCHART_C, 3, 1, mem,
       Join({kOpen, amp, legend, {"AGShow(3, 0x0000, 0)"}, kClose})},
      {"legend pointers", ZAV2DBARCHART_C, 4, 0, mem, Join({kOpen, amp, labels, exit_b})},
      {"legend texts", ZAV2DBARCHART_C, 5, 1, mem,
       Join({kOpen, amp, labels, {"AGShow(3, 0x0000, 0)"}, kClose})},
      {"scatter positions", ZAVSCATTERCHART_C, 5, 0, mem, Join({kOpen, amp, legend, exit_b})},
  };
  for (const MemoryCase &c : cases) {
    SCOPED_TRACE(c.name);
    standin_.Clear();
    log_.clear();
    // Taken before the failure is armed, so the later comparison shows that every way out frees
    // what the chart had allocated.
    const int live = zav::testing::LiveBlocks();
    zav::testing::FailAllocation(c.fail_at);
    EXPECT_EQ(Series(c.fn, "b2:c3", "A", "1", 0), c.result);
    zav::testing::FailAllocation(0);
    EXPECT_EQ(log_.texts(), c.messages);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(range_, "B2:C3");
    EXPECT_EQ(zav::testing::LiveBlocks(), live);
    // The arrow cursor must be back on every path, including those that give up midway.
    EXPECT_EQ(zav::testing::CurrentCursor(), IDC_ARROW);
  }
}

TEST_F(ChartExportTest, PieMemoryFailures) {
  const int live = zav::testing::LiveBlocks();
  // As with the series charts, losing the pointers ends the pie after its values were sent, and
  // the window is closed with nothing on the clipboard.
  zav::testing::FailAllocation(2);  // the label pointers
  EXPECT_EQ(Pie(ZAV2DPIECHART_C, "B2:C3", "A", 0), 0);
  EXPECT_EQ(Calls(), Join({kOpen,
                           {"AGAmp(2, 1, [30, 70])", "AGReset()", "GSCloseWin(7)", "AGClose()",
                            "GSCloseServer()"}}));
  standin_.Clear();
  zav::testing::FailAllocation(3);  // the label texts: drawn without them
  EXPECT_EQ(Pie(ZAV2DPIECHART_C, "B2:C3", "A", 0), 1);
  // The names would have supplied both the slice labels and the legend, so neither call appears.
  EXPECT_EQ(Calls(), Join({kOpen, {"AGAmp(2, 1, [30, 70])", "AGShow(1, 0x0000, 0)"}, kClose}));
  EXPECT_EQ(log_.texts(), (Lines{"memory error", "memory error"}));
  EXPECT_EQ(zav::testing::LiveBlocks(), live);
}

#if !defined(_WIN32)
// A chart of a few rows of a large table reads those rows (in pieces of at
// most 1 MiB) and the table's end, and nothing between, when the caller
// gives the text's length and has checked it: a page past the first MiB
// cannot be read, which any search of the whole text for its zero, or for
// a zero byte, would fault on.
TEST_F(ChartExportTest, ModernCallReadsOnlyTheRangeRowsAndTheEnd) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The unreadable page starts one page past the first MiB, so a first piece of 1 MiB that runs
  // slightly over still does not touch it. Three pages from there leave two readable ones for the
  // end of the table.
  const size_t guard = (size_t{1} << 20) + page, capacity = guard + 3 * page;
  void *region =
      mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  char *table = static_cast<char *>(region);
  // Filler rows of 7 bytes carry the text just past guard + 2 * page, so its end falls in the last
  // page, with space for the repair's CR LF and zero.
  std::string text = Block(kTable);
  while (text.size() < guard + 2 * page) text += "x\t1\t2\r\n";
  text += "Last\t5\t6";  // no line end: the repair adds it
  std::memcpy(table, text.data(), text.size());
  // The page can be closed only after the copy, which writes through it. From here on, reading any
  // byte of it stops the test with a fault.
  ASSERT_EQ(mprotect(table + guard, page, PROT_NONE), 0);
  zav_chart chart{};
  chart.kind = ZAV_CHART_BAR;
  chart.range = "B2:C3";
  zav_options o{};
  o.flags = ZAV_TEXT_CHECKED;
  // Takes the text's length and the buffer's capacity separately, so the repair knows its space
  // without measuring the text.
  EXPECT_EQ(zav_draw_chart(table, text.size(), capacity, &chart, &o, nullptr), ZAV_OK);
  EXPECT_EQ(CallsOf(Calls(), "AGAmp"), Lines{"AGAmp(2, 2, [10, 20, 30, 40])"});
  // "Last{TAB}5{TAB}6" is 8 bytes, so the 11 read here are that row, CR, LF and the zero. The
  // explicit length keeps the check itself from scanning the table.
  EXPECT_EQ(std::string(table + text.size() - 8, 11), std::string("Last\t5\t6\r\n\0", 11));
  munmap(region, capacity);
}
#endif

}  // namespace
}  // namespace zav::test::chart_exports_test
