// Every export that allocates, run once to count its allocations and then
// once with each of them failing in turn. Each failing run must end without
// a leak, with the cursor restored, the component closed and every module
// use given back, nothing written past the host's buffers, the failure result
// and messages of that step, the host's block as the row says, and the
// following run without failure must give the first run's result again.
//
// A row is one representative call. Its expectations are the failure result
// with one "memory error" and the block as passed (the inputs end with
// CR LF, so the end repair changes nothing); `steps` lists the allocations
// whose failure ends otherwise. A new export is one more row.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "binding.h"
#include "chart_support.h"

namespace zav::test::allocation_sweep_test {
namespace {

using Lines = std::vector<std::string>;
const Lines kMem = {"memory error"};
const Lines kMem2 = {"memory error", "memory error"};

// What one call left: its result, the host's block (and the second buffer
// or the fetched text), the messages.
struct Outcome {
  double result = 0;
  std::string text;
  std::string other;
  Lines messages;
};

// The buffers of one call: the block, the second text (insertion source,
// chart range), both with guards.
struct Host {
  GuardedBuffer data;
  GuardedBuffer other;
  std::string fetched;  // the text of a result handle, when the call has one
};

struct Step {
  double result;
  Lines messages;
  std::optional<std::string> text;  // unset: the block as passed
};

struct Row {
  const char *name;
  std::string data;      // the block (ends with CR LF)
  size_t spare;          // bytes of room after it
  std::string other;     // the second text
  std::function<double(Host &)> call;
  double failure;        // the result when an allocation fails
  std::map<int, Step> steps;
  // For rows with many allocations: the step of allocation n of `calls`
  // when `steps` does not name it; unset gives the default step.
  std::function<std::optional<Step>(int n, int calls)> rule = nullptr;
};

// A table large enough that the indexes, hit lists and cross-tab tables
// grow several times: row r is k(r % 7), r, t(r % 3).
std::string Grown() {
  std::string s;
  for (int r = 0; r < 4500; ++r)
    s.append("k").append(std::to_string(r % 7)).append("{TAB}").append(std::to_string(r))
        .append("{TAB}t").append(std::to_string(r % 3)).append("{CR}{LF}");
  return s;
}

const char kTable[] =
    "Name{TAB}Q1{TAB}Q2{CR}{LF}North{TAB}10{TAB}20{CR}{LF}South{TAB}30{TAB}40{CR}{LF}"
    "East{TAB}10{TAB}5{CR}{LF}";
const char kSales[] =
    "East{TAB}Jan{TAB}10{CR}{LF}West{TAB}Jan{TAB}20{CR}{LF}"
    "East{TAB}Feb{TAB}30{CR}{LF}East{TAB}Jan{TAB}40{CR}{LF}";

double Handle(Host &h, uint16_t handle) {
  if (handle == 0) return 0;
  std::vector<char> out(static_cast<size_t>(ZAVFILTERGETDATASIZE_C(handle)) + 1, 0);
  ZAVFILTERGETDATA_C(out.data(), static_cast<int32_t>(out.size()), handle);
  h.fetched = out.data();
  return 1;
}

// The chart steps after the value array (the cells are walked, with no
// index): label pointers and texts, legend pointers and texts; a list whose
// texts cannot be had is left out of the chart.
std::map<int, Step> SeriesSteps() { return {{3, {1, kMem, {}}}, {5, {1, kMem, {}}}}; }

template <class Fn>
std::function<double(Host &)> Series(Fn fn, const char *label = "A", const char *legend = "1") {
  return [fn, label, legend](Host &h) {
    const int16_t colors[] = {1, 4};
    return fn(h.data.data(), h.data.size(), h.other.data(), label, legend, 0, "T", "X", "Y", 2,
              colors, "");
  };
}
template <class Fn>
std::function<double(Host &)> Pie(Fn fn) {
  return [fn](Host &h) {
    return fn(h.data.data(), h.data.size(), h.other.data(), "A", 0, "T", "", "", 0, nullptr, "");
  };
}

#ifndef _WIN32
// The headless dialog is played by the user hook; on Windows the real
// dialog waits for a person, and tests/win32/printdlg_test.cpp plays it.
// The printer dialog on a WIN.INI of the test with the stand-in driver: the
// user moves the caret to the first printer, presses Setup (the driver is
// answered landscape) and then OK. The dialog's three work blocks are taken
// when the list is filled, by Setup and by OK; the call leaves the default
// printer as it then stands in the host's block.
class PrinterDialog {
 public:
  static constexpr const char *kDefault = "Plotter,ZAVDRV,COM1:";
  static constexpr const char *kChosen = "Laser,ZAVDRV,LPT1:";

  double operator()(Host &h) const {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "zav_sweep_printdlg";
    std::filesystem::create_directories(dir);
    const std::filesystem::path ini = dir / "win.ini";
    std::ofstream(ini, std::ios::binary)
        << "[devices]\r\nLaser=ZAVDRV,LPT1:\r\nPlotter=ZAVDRV,COM1:\r\n"
           "[windows]\r\ndevice=" << kDefault << "\r\n";
    const char *modules = std::getenv("ZAVLIB_MODULE_PATH");
    const std::string kept = modules != nullptr ? modules : "";
    setenv("ZAVLIB_WININI", ini.c_str(), 1);
    setenv("ZAVLIB_MODULE_PATH", (std::string(ZAV_DRIVER_DIR) + ":" + kept).c_str(), 1);
    ZavSetUserHook(&User, nullptr);
    const double result = ZAVPRINTSETUPDLG_C(nullptr, 0);
    ZavSetUserHook(nullptr, nullptr);
    ZAVGETPROFILESTR_C("windows", "device", "", h.data.data(), h.data.size());
    setenv("ZAVLIB_MODULE_PATH", kept.c_str(), 1);
    unsetenv("ZAVLIB_WININI");
    std::filesystem::remove_all(dir);
    return result;
  }

 private:
  static int32_t User(void *, ZavUserEvent *e) {
    if (e->kind == ZAV_USER_DRIVER_SETUP) return 2;
    if (e->kind == ZAV_USER_DIALOG) {
      ZavSendMessage(ZavGetDlgItem(e->window, 4), LB_SETCARETINDEX, 0, 0);
      ZavPressButton(e->window, 3);
      ZavPressButton(e->window, 1);
    }
    return 0;
  }
};
#endif  // _WIN32

std::vector<Row> Rows() {
  const auto aggregate = [](auto fn) {
    return [fn](Host &h) { return fn(h.data.data(), h.data.size(), 2, 2, 4, 3, ""); };
  };
  std::vector<Row> rows = {
      // The aggregates read the block in one pass and take no block.
      {"ZAVGETSUM_C", kTable, 16, "", aggregate(ZAVGETSUM_C), 0.0, {}},
      {"ZAVGETAVERAGE_C", kTable, 16, "", aggregate(ZAVGETAVERAGE_C), 0.0, {}},
      {"ZAVGETMAX_C", kTable, 16, "", aggregate(ZAVGETMAX_C), 0.0, {}},
      {"ZAVGETMIN_C", kTable, 16, "", aggregate(ZAVGETMIN_C), 0.0, {}},
      {"ZAVSQLFILTER_C", kTable, 0, "2 desc integer",
       [](Host &h) {
         return ZAVSQLFILTER_C(h.data.data(), h.data.size(), "distinct 1,3", h.other.data(),
                               "2 > 5", "", "");
       },
       // Whichever allocation fails, the filter fails with the block as it
       // was; the sort index (allocation 6, after the scratch block, the
       // copy kept to put the block back, the where parser, the where work
       // block and the order parser) is reported by its builder and the
       // filter.
       0, {{6, {0, kMem2, {}}}}},
      // Without order by no copy of the block is kept: the where stage's
      // rows, the projection and the distinct rows stay in work blocks until
      // the last step, so whichever allocation fails the block is as it was.
      {"ZAVSQLFILTER_C", kTable, 0, "",
       [](Host &h) {
         return ZAVSQLFILTER_C(h.data.data(), h.data.size(), "distinct 1,3", h.other.data(),
                               "2 > 5", "", "");
       },
       0, {}},
      {"ZAVSEARCHSTRING_C", kTable, 16, "",
       [](Host &h) {
         return ZAVSEARCHSTRING_C(h.data.data(), h.data.size(), "10", 1, 1, 0, "");
       },
       0, {}},
      {"ZAVINSERTROW_C", kTable, 32, "a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}",
       [](Host &h) {
         return ZAVINSERTROW_C(h.data.data(), h.data.size(), 2, h.other.data(), h.other.size(),
                               2, "");
       },
       0, {{1, {0, {}, {}}}}},  // the row insertion fails without a message
      {"ZAVINSERTCOL_C", kTable, 32, "a{CR}{LF}b{CR}{LF}",
       [](Host &h) {
         return ZAVINSERTCOL_C(h.data.data(), h.data.size(), h.other.data(), h.other.size(), 2,
                               1, "");
       },
       0, {}},
      {"ZAVINSERTCONSTCOL_C", kTable, 32, "k",
       [](Host &h) {
         return ZAVINSERTCONSTCOL_C(h.data.data(), h.data.size(), h.other.data(), h.other.size(),
                                    2, 0, "");
       },
       0, {}},
      // 1 the table of result rows; 2 the new text: the block stays.
      {"ZAVMATRIXTRANSPOSE_C", kTable, 0, "",
       [](Host &h) { return ZAVMATRIXTRANSPOSE_C(h.data.data(), h.data.size(), ""); }, 0, {}},
      {"ZAVTEMPLATE_C", kTable, 16, "",
       [](Host &h) {
         return ZAVTEMPLATE_C(h.data.data(), "(9)9", h.data.size(), 2, 2, 4, 3, "");
       },
       0, {}},  // the work block alone: the cells are read in place
      {"ZAVCROSSTAB_C", kSales, 16, "",
       [](Host &h) {
         return Handle(h, ZAVCROSSTAB_C(h.data.data(), h.data.size(), 1, "", 2, "", 3, ""));
       },
       0, {}},
      {"ZAVCROSSTAB_C lists", kSales, 16, "",
       [](Host &h) {
         return Handle(h, ZAVCROSSTAB_C(h.data.data(), h.data.size(), 1, "West;East", 2,
                                        "Feb;Jan", 3, ""));
       },
       0, {}},
      {"ZAV2DPIECHART_C", kTable, 0, "b2:c3", Pie(ZAV2DPIECHART_C), 0,
       {{3, {1, kMem, {}}}}},
      {"ZAV3DPIECHART_C", kTable, 0, "b2:c3", Pie(ZAV3DPIECHART_C), 0,
       {{3, {1, kMem, {}}}}},
      {"ZAV2DBARCHART_C", kTable, 0, "b2:c3", Series(ZAV2DBARCHART_C), 0, SeriesSteps()},
      {"ZAV3DBARCHART_C", kTable, 0, "b2:c3", Series(ZAV3DBARCHART_C), 0, SeriesSteps()},
      {"ZAVGANTTCHART_C", kTable, 0, "b2:c3", Series(ZAVGANTTCHART_C), 0, SeriesSteps()},
      {"ZAVLINECHART_C", kTable, 0, "b2:c3", Series(ZAVLINECHART_C), 0, SeriesSteps()},
      {"ZAVLOGCHART_C", kTable, 0, "b2:c3", Series(ZAVLOGCHART_C), 0, SeriesSteps()},
      {"ZAVAREACHART_C", kTable, 0, "b2:c3", Series(ZAVAREACHART_C), 0, SeriesSteps()},
      {"ZAVSCATTERCHART_C", kTable, 0, "b2:c3", Series(ZAVSCATTERCHART_C), 0,
       // no label texts; 3 legend pointers, 4 legend texts, 5 positions
       {{4, {1, kMem, {}}}}},
      {"ZAVPOLARCHART_C", kTable, 0, "b2:c3", Series(ZAVPOLARCHART_C), 0, SeriesSteps()},
      {"ZAVHLCCHART_C", kTable, 0, "b2:c3", Series(ZAVHLCCHART_C), 0, SeriesSteps()},
      {"ZAVSQLFILTER_C grown", Grown(), 0, "2 desc integer",
       [](Host &h) {
         return ZAVSQLFILTER_C(h.data.data(), h.data.size(), "3,1", h.other.data(), "", "", "");
       },
       // The sort index and its growth steps come after the scratch block,
       // the copy kept to put the block back and the two clause parsers,
       // and before the select list and the projection (without a where
       // stage the rows are rewritten from the copy, with no block of
       // their own); they are reported twice, every other failure once, and
       // the block is always put back.
       0, {},
       [](int n, int calls) -> std::optional<Step> {
         if (n >= 5 && n <= calls - 2) return Step{0, kMem2, {}};
         return std::nullopt;
       }},
      {"ZAVSEARCHSTRING_C grown", Grown(), 0, "",
       [](Host &h) { return ZAVSEARCHSTRING_C(h.data.data(), h.data.size(), "t1", 1, 1, 1, ""); },
       0, {}},
      {"ZAVTEMPLATE_C grown", Grown(), 0, "",
       [](Host &h) { return ZAVTEMPLATE_C(h.data.data(), "U9", h.data.size(), 1, 1, 20, 3, ""); },
       // The work block alone, however large the table: no cell index.
       0, {}},
      {"ZAVCROSSTAB_C grown", Grown(), 0, "",
       [](Host &h) {
         return Handle(h, ZAVCROSSTAB_C(h.data.data(), h.data.size(), 2, "", 3, "", 1, ""));
       },
       0, {}},
      // The values, then the lists, however large the table: no cell index.
      {"ZAVLINECHART_C grown", Grown(), 0, "b1:b9", Series(ZAVLINECHART_C), 0, {},
       [](int n, int calls) -> std::optional<Step> {
         if (n == calls - 2 || n == calls) return Step{1, kMem, {}};
         return std::nullopt;
       }},
      // The printer dialog fails silently at each step: without the list's
      // block the dialog stays empty and claims no record, so the setup
      // finds none and the orientation is lost, while OK still makes the
      // printer at the caret the default; without the setup's block the
      // driver is never asked; without OK's the default stays.
#ifndef _WIN32
      {"ZAVPRINTSETUPDLG_C", "", 400, "", PrinterDialog(), 0,
       {{1, {0, {}, PrinterDialog::kChosen}},
        {2, {0, {}, PrinterDialog::kChosen}},
        {3, {2, {}, PrinterDialog::kDefault}}}},
#endif
      // The profile exports read and edit the file's text in ordinary
      // strings, not in global blocks: the switch cannot fail them.
  };
  return rows;
}

class AllocationSweepTest : public ChartTest {
 protected:
  Outcome Call(const Row &row, int fail_at) {
    const std::string data = Block(row.data), other = Block(row.other);
    Host h{GuardedBuffer::WithRoom(data, row.spare), GuardedBuffer::WithRoom(other, 0), ""};
    log_.clear();
    standin_.Clear();
    const int live = zav::testing::LiveBlocks();
    const int modules = zav::testing::LoadedModules();
    zav::testing::FailAllocation(fail_at);
    Outcome r;
    r.result = row.call(h);
    zav::testing::FailAllocation(0);
    EXPECT_TRUE(h.data.GuardIntact()) << "wrote past the block";
    EXPECT_TRUE(h.other.GuardIntact()) << "wrote past the second buffer";
    EXPECT_EQ(zav::testing::LiveBlocks(), live) << "a block was left alive";
    EXPECT_EQ(zav::testing::LoadedModules(), modules) << "a module use was not given back";
    EXPECT_EQ(zav::GSWOpen, 0) << "the chart component was left open";
    EXPECT_EQ(zav::testing::CurrentCursor(), IDC_ARROW) << "the cursor was not restored";
    r.text = h.data.text();
    r.other = h.fetched;
    r.messages = log_.texts();
    return r;
  }
};

TEST_F(AllocationSweepTest, EveryAllocationFailsInTurn) {
  for (const Row &row : Rows()) {
    SCOPED_TRACE(row.name);
    zav::testing::ResetAllocationCalls();
    const Outcome normal = Call(row, 0);
    const int calls = zav::testing::AllocationCalls();
    EXPECT_NE(normal.result, row.failure) << "the call fails without a failure";
    EXPECT_TRUE(normal.messages.empty());
    // One step past the last allocation checks that the count was right:
    // nothing fails and the call ends as it did (for a call that allocates
    // nothing, that the armed switch changes nothing).
    for (int n = 1; n <= calls + 1; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(calls));
      const Outcome failed = Call(row, n);
      if (n > calls) {
        EXPECT_EQ(failed.result, normal.result);
        EXPECT_EQ(failed.text, normal.text);
        EXPECT_TRUE(failed.messages.empty());
        continue;
      }
      const auto step = row.steps.find(n);
      std::optional<Step> ruled = row.rule ? row.rule(n, calls) : std::nullopt;
      const Step want = step != row.steps.end() ? step->second
                        : ruled                 ? *ruled
                                                : Step{row.failure, kMem, {}};
      EXPECT_EQ(failed.result, want.result);
      EXPECT_EQ(failed.messages, want.messages);
      EXPECT_EQ(failed.text, want.text.value_or(Block(row.data)));
      const Outcome again = Call(row, 0);
      EXPECT_EQ(again.result, normal.result);
      EXPECT_EQ(again.text, normal.text);
      EXPECT_EQ(again.other, normal.other);
      EXPECT_TRUE(again.messages.empty());
    }
  }
}

}  // namespace
}  // namespace zav::test::allocation_sweep_test
