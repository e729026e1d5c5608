// The range aggregates through their exports: values, the "%f" result text,
// the counting rule, the range messages, and every failure path (the buffer
// as it was, the right messages, the cursor back, no block left).
#include "aggregates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cellindex.h"
#include "datablock.h"
#include "number.h"
#include "testutil.h"

namespace zav::aggregates_test {
namespace {

using test::Block;
using test::GuardedBuffer;

using Fn = ZavAggregate;

struct Rect {
  int32_t srow, scol, erow, ecol;
};

constexpr Rect kAll{0, 0, 0, 0};
const char kT[] = "1{TAB}2{CR}{LF}x{TAB}0{CR}{LF} 3{TAB}{CR}{LF}";

class AggregatesTest : public test::ZavTest {
 protected:
  // Runs one export and checks that it showed the wait cursor once and put
  // the previous cursor back.
  double Call(Fn fn, char *data, int32_t size, Rect r, const char *sep = "") {
    const HCURSOR before = testing::CurrentCursor();
    testing::ResetCursorCalls();
    const double v = fn(data, size, r.srow, r.scol, r.erow, r.ecol, sep);
    EXPECT_EQ(testing::SetCursorCalls(), 2);
    EXPECT_EQ(testing::CurrentCursor(), before);
    return v;
  }
  double Call(Fn fn, GuardedBuffer &buf, Rect r, const char *sep = "") {
    const double v = Call(fn, buf.data(), buf.size(), r, sep);
    EXPECT_TRUE(buf.GuardIntact());
    return v;
  }
};

std::string Fixed(double v) {
  char text[400];
  std::snprintf(text, sizeof text, "%f\r\n", v);
  return text;
}

TEST_F(AggregatesTest, ValuesAndResultText) {
  const struct {
    Fn fn;
    const char *table;
    Rect rect;
    double value;
    const char *sep;
  } cases[] = {
      {ZAVGETSUM_C, kT, kAll, 6.0, ""},
      {ZAVGETAVERAGE_C, kT, kAll, 1.5, ""},
      {ZAVGETMAX_C, kT, kAll, 3.0, ""},
      {ZAVGETMIN_C, kT, kAll, 0.0, ""},
      {ZAVGETMAX_C, kT, {0, 1, 0, 1}, 3.0, ""},
      {ZAVGETMIN_C, kT, {2, 1, 2, 1}, 0.0, ""},  // x: no cell counts
      {ZAVGETSUM_C, kT, {1, 1, 9, 9}, 6.0, ""},  // cut to the table, no message
      {ZAVGETSUM_C, kT, {2, 2, 3, 2}, 0.0, ""},
      {ZAVGETSUM_C, kT, {4, 1, 9, 9}, 0.0, ""},  // wholly beyond: empty
      {ZAVGETSUM_C, kT, {1, 3, 1, 3}, 0.0, ""},
      {ZAVGETAVERAGE_C, kT, {4, 1, 4, 1}, 0.0, ""},
      {ZAVGETSUM_C, "-1{TAB}-1.5{CR}{LF}", kAll, -2.5, ""},
      {ZAVGETMIN_C, "5{CR}{LF}-0{CR}{LF}7{CR}{LF}", kAll, 5.0, ""},
      {ZAVGETMAX_C, "-5{CR}{LF}-0{CR}{LF}-7{CR}{LF}", kAll, -5.0, ""},
      {ZAVGETMAX_C, "2{TAB}9{TAB}9{CR}{LF}", kAll, 9.0, ""},
      {ZAVGETMIN_C, "abc{CR}{LF}{CR}{LF}", kAll, 0.0, ""},
      {ZAVGETAVERAGE_C, "1{TAB}2{CR}{LF}4{CR}{LF}", kAll, 7.0 / 3, ""},
      {ZAVGETSUM_C, "1;2{TAB}5{CR}{LF}", kAll, 3.0, ";"},
      {ZAVGETSUM_C, "1;2{TAB}5{CR}{LF}", kAll, 6.0, "\\t"},
      {ZAVGETSUM_C, "1;2{TAB}5{CR}{LF}", kAll, 6.0, nullptr},
      {ZAVGETSUM_C, "1,2,3{CR}{LF}", kAll, 6.0, ",;"},
      {ZAVGETSUM_C, "1\\2{CR}{LF}", kAll, 3.0, "\\T"},
      {ZAVGETSUM_C, "1e3{TAB}2D2{TAB}.5{CR}{LF}", kAll, 1200.5, ""},
      {ZAVGETSUM_C, "1e308{TAB}1e308{CR}{LF}", kAll, INFINITY, ""},
      {ZAVGETSUM_C, "0.0000004{CR}{LF}", kAll, 4e-7, ""},
      {ZAVGETSUM_C, "-0.0000004{CR}{LF}", kAll, -4e-7, ""},  // "-0.000000"
      // Text after the last line end is repaired into a row first.
      {ZAVGETSUM_C, "1{TAB}2{CR}{LF}3", kAll, 6.0, ""},
      {ZAVGETSUM_C, "1{TAB}2{TAB}", {0, 2, 0, 2}, 2.0, ""},
  };
  for (const auto &c : cases) {
    GuardedBuffer buf = GuardedBuffer::WithRoom(Block(c.table), 400);
    const double v = Call(c.fn, buf, c.rect, c.sep);
    EXPECT_EQ(v, c.value) << c.table << " (" << c.rect.srow << "," << c.rect.scol << ","
                          << c.rect.erow << "," << c.rect.ecol << ")";
    EXPECT_EQ(buf.text(), Fixed(c.value)) << c.table;
    EXPECT_EQ(log_.all().size(), 0u) << c.table;
    log_.clear();
  }
  GuardedBuffer buf = GuardedBuffer::WithRoom(Block(kT), 0);
  EXPECT_EQ(Call(ZAVGETSUM_C, buf, kAll), 6.0);
  EXPECT_EQ(std::string(buf.data(), 11), std::string("6.000000\r\n\0", 11));
}

TEST_F(AggregatesTest, WhichCellsCount) {
  // Average of 4 and the cell: 4 when the cell does not count.
  const struct {
    const char *cell;
    bool counts;
    double value;
  } cases[] = {
      {"", false, 0},      {" ", false, 0},     {"   ", false, 0},   {"abc", false, 0},
      {"-0", false, 0},    {".0", false, 0},    {"+0", false, 0},    {"-0.0", false, 0},
      {" -0", false, 0},   {"x1", false, 0},    {"0", true, 0},      {"00", true, 0},
      {"0.5", true, 0.5},  {"  0", true, 0},    {"0  ", true, 0},    {"0abc", true, 0},
      {"0e5", true, 0},    {"12abc", true, 12}, {" 12 ", true, 12},  {"-.5", true, -0.5},
      {"1e-400", false, 0},  // rounds to 0 and does not begin with 0
      {"0.0", true, 0},
  };
  for (const auto &c : cases) {
    const std::string table = std::string("4\t") + c.cell + "\r\n";
    GuardedBuffer buf = GuardedBuffer::WithRoom(table, 64);
    const double avg = Call(ZAVGETAVERAGE_C, buf, kAll);
    EXPECT_EQ(avg, c.counts ? (4 + c.value) / 2 : 4.0) << '[' << c.cell << ']';
    // Maximum and minimum see only counting cells, too.
    GuardedBuffer alone = GuardedBuffer::WithRoom(std::string("x\t") + c.cell + "\r\n", 64);
    EXPECT_EQ(Call(ZAVGETMIN_C, alone, kAll), c.counts ? c.value : 0.0) << '[' << c.cell << ']';
  }
}

TEST_F(AggregatesTest, CellsAreReadOnTheirFirst300Bytes) {
  const std::string ones(400, '1');
  GuardedBuffer buf = GuardedBuffer::WithRoom(ones + "\r\n", 0);
  const double v = Call(ZAVGETSUM_C, buf, kAll);
  EXPECT_EQ(v, std::strtod(ones.substr(0, 300).c_str(), nullptr));
  EXPECT_EQ(buf.text(), Fixed(v));
  // An exponent beyond the cut is not seen.
  GuardedBuffer exp = GuardedBuffer::WithRoom(std::string(299, ' ') + "5e3\r\n", 0);
  EXPECT_EQ(Call(ZAVGETSUM_C, exp, kAll), 5.0);
}

TEST_F(AggregatesTest, RangeMessages) {
  const struct {
    Rect rect;
    const char *message;
  } cases[] = {
      {{0, 0, 2, 2}, "End Row must zero if Start Row is zero"},
      {{2, 1, 0, 1}, "Start Row bigger than End Row"},
      {{-1, 0, 0, 0}, "Error in Row and Column number"},
      {{1, 2, 1, 1}, "Start Column bigger than End Column"},
      {{1, 0, 1, 2}, "End Col must zero if Start Col is zero"},
      {{0, 1, 0, 0}, "Start Column bigger than End Column"},
      {{0, 0, 0, -1}, "Error in Row and Column number"},
      {{5, -1, 1, 0}, "Error in Row and Column number"},  // the first test wins
      {{3, 3, 2, 1}, "Start Row bigger than End Row"},
      {{INT32_MIN, 0, 0, 0}, "Error in Row and Column number"},
  };
  const Fn fns[] = {ZAVGETSUM_C, ZAVGETAVERAGE_C, ZAVGETMAX_C, ZAVGETMIN_C};
  for (const auto &c : cases) {
    for (Fn fn : fns) {
      // The end repair runs before the check: the buffer keeps the repaired table.
      const std::string table = Block("1{TAB}2{CR}{LF}3");
      GuardedBuffer buf = GuardedBuffer::WithRoom(table, 8);
      EXPECT_EQ(Call(fn, buf, c.rect), 0.0);
      EXPECT_EQ(buf.text(), table + "\r\n");
      ASSERT_EQ(log_.all().size(), 1u) << c.message;
      EXPECT_EQ(log_.all()[0].text, c.message);
      EXPECT_FALSE(log_.all()[0].has_caption);
      EXPECT_EQ(log_.all()[0].style, MB_OK);
      log_.clear();
    }
  }
}

TEST_F(AggregatesTest, NeedNoWorkMemory) {
  // The cells are read straight from the text: with every allocation
  // failing, the aggregates still compute and show no message.
  std::string big;  // 600 cells, more than an index's first block holds
  for (int i = 0; i < 600; ++i) big += (i % 6 == 5) ? "1\r\n" : "1\t";
  const struct {
    std::string table;
    double sum;
  } cases[] = {{Block(kT), 6.0}, {big, 600.0}};
  for (const auto &c : cases) {
    for (int fail_at : {1, 2}) {
      GuardedBuffer buf = GuardedBuffer::WithRoom(c.table, 32);
      testing::FailAllocation(fail_at);
      EXPECT_EQ(Call(ZAVGETSUM_C, buf, kAll), c.sum);
      testing::FailAllocation(0);
      EXPECT_TRUE(log_.all().empty());
      EXPECT_TRUE(buf.GuardIntact());
    }
  }
}

TEST_F(AggregatesTest, NothingIsWrittenAtOrBeyondSize) {
  const struct {
    const char *table;
    int32_t spare;  // bytes after the text's zero
    bool fits;
    const char *repaired;  // the buffer's text after a failed call
  } cases[] = {
      {"1{CR}{LF}", 7, true, nullptr},  // "1.000000\r\n" and its zero: 11 bytes
      {"1{CR}{LF}", 6, false, "1{CR}{LF}"},
      {"1{CR}{LF}", 0, false, "1{CR}{LF}"},
      {"123456789{CR}{LF}", 7, true, nullptr},  // exactly the 19 bytes needed
      {"123456789{CR}{LF}", 6, false, "123456789{CR}{LF}"},
      {"5", 1, false, "5"},                        // the end repair itself would not fit
      {"1{TAB}5", 7, true, nullptr},
      {"1{TAB}5", 2, false, "1{TAB}5{CR}{LF}"},  // the repair fits, the result does not
  };
  for (const auto &c : cases) {
    const std::string table = Block(c.table);
    GuardedBuffer buf = GuardedBuffer::WithRoom(table, static_cast<size_t>(c.spare));
    const double v = Call(ZAVGETSUM_C, buf, kAll);
    if (c.fits) {
      EXPECT_NE(v, 0.0) << c.table;
      EXPECT_EQ(log_.all().size(), 0u) << c.table;
      continue;
    }
    EXPECT_EQ(v, 0.0) << c.table << " +" << c.spare;
    EXPECT_EQ(buf.text(), Block(c.repaired)) << c.table << " +" << c.spare;
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"}) << c.table;
    log_.clear();
  }
}

TEST_F(AggregatesTest, BadBlocksFromTheHost) {
  const std::string table = Block(kT);
  const struct {
    int32_t size;
  } sizes[] = {{0}, {-1}, {INT32_MIN}, {5}, {static_cast<int32_t>(table.size())}};
  for (const auto &c : sizes) {
    GuardedBuffer buf(table, table.size());  // no zero within the buffer
    const std::string raw = buf.raw();
    EXPECT_EQ(Call(ZAVGETMAX_C, buf.data(), c.size, kAll), 0.0) << c.size;
    EXPECT_EQ(buf.raw(), raw);
    EXPECT_TRUE(buf.GuardIntact());
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"invalid data block"}) << c.size;
    log_.clear();
  }
  EXPECT_EQ(Call(ZAVGETSUM_C, nullptr, 100, kAll), 0.0);
  EXPECT_EQ(Call(ZAVGETSUM_C, nullptr, 0, {-1, 0, 0, 0}), 0.0);
  EXPECT_EQ(log_.texts(), std::vector<std::string>(2, "invalid data block"));
  log_.clear();
  // An empty block is a table without cells.
  GuardedBuffer empty("", 16);
  EXPECT_EQ(Call(ZAVGETAVERAGE_C, empty, kAll), 0.0);
  EXPECT_EQ(empty.text(), "0.000000\r\n");
  EXPECT_EQ(log_.all().size(), 0u);
}

TEST_F(AggregatesTest, BlocksBeyond16MB) {
  // 35 000 rows of 500 bytes: 17.5 MB of text, 70 000 cells (few cells, so
  // that the index's fixed growth steps stay cheap under the sanitizers).
  const std::string row = "12345.5" + std::string(240, ' ') + "\t-3" + std::string(246, ' ') + "\r\n";
  std::string table;
  table.reserve(row.size() * 35000);
  for (int i = 0; i < 35000; ++i) table += row;
  ASSERT_GT(table.size(), 16u << 20);
  const struct {
    Fn fn;
    Rect rect;
    double value;
  } cases[] = {
      {ZAVGETSUM_C, {0, 1, 0, 1}, 12345.5 * 35000},
      {ZAVGETMAX_C, kAll, 12345.5},
      {ZAVGETMIN_C, {34999, 1, 35000, 2}, -3.0},
      {ZAVGETAVERAGE_C, kAll, (12345.5 - 3) / 2},
  };
  for (const auto &c : cases) {
    GuardedBuffer buf = GuardedBuffer::WithRoom(table, 0);
    EXPECT_EQ(Call(c.fn, buf, c.rect), c.value);
    EXPECT_EQ(buf.text(), Fixed(c.value));
    EXPECT_EQ(log_.all().size(), 0u);
  }
}

// Ragged random tables and random rectangles: every aggregate equals a
// row-by-row visit of the rectangle through the cell index (the walk that
// stops at the rectangle's last row must not change which cells it reads).
TEST_F(AggregatesTest, RaggedTablesAgreeWithTheCellIndex) {
  std::mt19937 rng(77);
  const char *const seps[] = {"", ",", "\n"};
  const char *const cells[] = {"1", "2.5", "-3", "0", "x", "", " 7", "10", "\r"};
  for (int round = 0; round < 300; ++round) {
    const char *sep = seps[round % 3];
    const char s = sep[0] == 0 ? '\t' : sep[0];
    std::string table;
    const int rows = static_cast<int>(rng() % 12) + 1;
    for (int r = 0; r < rows; ++r) {
      const int fields = static_cast<int>(rng() % 5) + 1;
      for (int f = 0; f < fields; ++f) {
        if (f > 0) table += s;
        table += cells[rng() % (sizeof cells / sizeof cells[0])];
      }
      table += "\r\n";
    }
    FilterInit(sep);
    std::vector<char> block(table.begin(), table.end());
    block.push_back(0);
    const Index index(BuildFilterDataIndex(block.data()));
    ASSERT_TRUE(index);
    const IndexView view = index.view();
    const int32_t nrow = view.NbRow(), ncol = view.NbCol();
    if (nrow == 0 || ncol == 0) continue;
    const auto r1 = static_cast<int32_t>(rng() % nrow) + 1, c1 = static_cast<int32_t>(rng() % ncol) + 1;
    const Rect rect{r1, c1, r1 + static_cast<int32_t>(rng() % (nrow - r1 + 2)),
                    c1 + static_cast<int32_t>(rng() % (ncol - c1 + 1))};
    double sum = 0, max = 0, min = 0;
    int count = 0;
    for (int32_t r = rect.srow; r <= std::min(rect.erow, nrow); ++r)
      for (int32_t c = rect.scol; c <= rect.ecol; ++c) {
        cell_info cell{};
        FilterGetCell(view, r, c, &cell);
        const char *text = block.data() + cell.offset;
        const double v = ParseNumber(text, text + cell.size);
        size_t lead = 0;
        while (lead < static_cast<size_t>(cell.size) && text[lead] == ' ') ++lead;
        if (v == 0 && !(lead < static_cast<size_t>(cell.size) && text[lead] == '0')) continue;
        sum += v;
        max = count == 0 || v > max ? v : max;
        min = count == 0 || v < min ? v : min;
        ++count;
      }
    const struct {
      Fn fn;
      double want;
    } checks[] = {{ZAVGETSUM_C, sum},
                  {ZAVGETAVERAGE_C, count == 0 ? 0 : sum / count},
                  {ZAVGETMAX_C, max},
                  {ZAVGETMIN_C, min}};
    for (const auto &check : checks) {
      GuardedBuffer buf = GuardedBuffer::WithRoom(table, 400);
      EXPECT_EQ(Call(check.fn, buf, rect, sep), check.want)
          << "round " << round << " rect " << rect.srow << ":" << rect.erow << " " << rect.scol
          << ":" << rect.ecol << " table " << table;
    }
  }
}

}  // namespace
}  // namespace zav::aggregates_test
