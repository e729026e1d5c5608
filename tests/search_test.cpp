#include "search.h"

#include <random>

#include "cellindex.h"
#include "datablock.h"
#include "simd.h"
#include "testutil.h"

namespace zav::search_test {
namespace {

using test::Block;
using test::GuardedBuffer;

class SearchTest : public test::ZavTest {
 protected:
  // Runs the export on `table` with room to spare; returns the match list.
  std::string Run(const std::string &table, const char *text, int32_t row, int32_t col,
                  int16_t option, const char *sep = "", int32_t *hits = nullptr) {
    GuardedBuffer buf = GuardedBuffer::WithRoom(Block(table), 4096);
    const int32_t n = ZAVSEARCHSTRING_C(buf.data(), buf.size(), text, row, col, option, sep);
    EXPECT_TRUE(buf.GuardIntact());
    if (hits != nullptr) *hits = n;
    return buf.text();
  }
};

// a  B   ab
// Ab b   (empty)
// x  ab  AB
const char kTable[] =
    "a{TAB}B{TAB}ab{CR}{LF}Ab{TAB}b{TAB}{CR}{LF}x{TAB}ab{TAB}AB{CR}{LF}";

struct SearchCase {
  const char *what;
  const char *text;
  int32_t row, col;
  int16_t option;
  const char *list;
};

TEST_F(SearchTest, OptionsAndVisitingOrders) {
  const SearchCase cases[] = {
      {"whole cell, any case", "ab", 1, 1, 0,
       "1{TAB}3{CR}{LF}2{TAB}1{CR}{LF}3{TAB}2{CR}{LF}3{TAB}3{CR}{LF}"},
      {"whole cell, case", "ab", 1, 1, 2, "1{TAB}3{CR}{LF}3{TAB}2{CR}{LF}"},
      {"part, any case", "B", 1, 1, 4,
       "1{TAB}2{CR}{LF}1{TAB}3{CR}{LF}2{TAB}1{CR}{LF}2{TAB}2{CR}{LF}3{TAB}2{CR}{LF}3{TAB}3{CR}{LF}"},
      {"part, case", "b", 1, 1, 6,
       "1{TAB}3{CR}{LF}2{TAB}1{CR}{LF}2{TAB}2{CR}{LF}3{TAB}2{CR}{LF}"},
      {"lower case text hits capitals in both modes", "ab", 3, 3, 0, "3{TAB}3{CR}{LF}"},
      {"lower case text hits capitals, part", "ab", 3, 3, 4, "3{TAB}3{CR}{LF}"},
      // Column order: every column from the start column, from the start row
      // down; the list still gives the row first.
      {"by column from row 2", "b", 2, 1, 1 | 4,
       "2{TAB}1{CR}{LF}2{TAB}2{CR}{LF}3{TAB}2{CR}{LF}3{TAB}3{CR}{LF}"},
      {"by row from column 2", "b", 1, 2, 4,
       "1{TAB}2{CR}{LF}1{TAB}3{CR}{LF}2{TAB}2{CR}{LF}3{TAB}2{CR}{LF}3{TAB}3{CR}{LF}"},
      {"empty text, whole cell: the empty cells", "", 1, 1, 0, "2{TAB}3{CR}{LF}"},
      {"empty text, part: every non-empty cell", "", 2, 1, 5,
       "2{TAB}1{CR}{LF}3{TAB}1{CR}{LF}2{TAB}2{CR}{LF}3{TAB}2{CR}{LF}3{TAB}3{CR}{LF}"},
      {"other option bits have no effect", "ab", 1, 1, 2 | 8 | 0x100,
       "1{TAB}3{CR}{LF}3{TAB}2{CR}{LF}"},
      {"start row beyond the table", "a", 4, 1, 4, ""},
      {"start column beyond the table", "a", 1, 4, 5, ""},
      {"nothing found", "zzz", 1, 1, 4, ""},
  };
  for (const SearchCase &c : cases) {
    int32_t hits = -1;
    const std::string list = Run(kTable, c.text, c.row, c.col, c.option, "", &hits);
    EXPECT_EQ(list, Block(c.list)) << c.what;
    int32_t lines = 0;
    for (char ch : list) lines += ch == '\n';
    EXPECT_EQ(hits, lines) << c.what;
  }
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(SearchTest, CommaSeparatorAndLongNumbers) {
  std::string table;
  for (int r = 1; r <= 12; ++r) table += r == 12 ? "a,b,x{CR}{LF}" : "a,b,c{CR}{LF}";
  EXPECT_EQ(Run(table, "X", 1, 1, 0, ","), "12,3\r\n");
}

TEST_F(SearchTest, CellsAreComparedOnTheirFirst1000Bytes) {
  const std::string head(1000, 'q');
  const std::string table = head + "tail{TAB}" + head + "{CR}{LF}";
  // The whole-cell test sees the first 1000 bytes only; a text that starts
  // beyond them is not found.
  EXPECT_EQ(Run(table, head.c_str(), 1, 1, 2), Block("1{TAB}1{CR}{LF}1{TAB}2{CR}{LF}"));
  EXPECT_EQ(Run(table, "qtail", 1, 1, 4), "");
  EXPECT_EQ(Run(table, "QQ", 1, 1, 4), Block("1{TAB}1{CR}{LF}1{TAB}2{CR}{LF}"));
}

TEST_F(SearchTest, RaggedRowsFollowTheCellIndex) {
  // Cells are addressed as if every row had the first row's two fields: the
  // third row's cells shift, and the last cell that no field reaches is
  // empty.
  const std::string table = "a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}";
  EXPECT_EQ(Run(table, "d", 1, 1, 0), Block("2{TAB}2{CR}{LF}"));
  EXPECT_EQ(Run(table, "", 1, 1, 0), Block("3{TAB}2{CR}{LF}"));
  EXPECT_EQ(Run(table, "", 1, 2, 1), Block("3{TAB}2{CR}{LF}"));
}

TEST_F(SearchTest, BadStartIsRefusedBeforeAnythingElse) {
  for (const auto &[row, col] : {std::pair{0, 1}, {1, 0}, {-3, 2}}) {
    log_.clear();
    testing::ResetCursorCalls();
    GuardedBuffer buf = GuardedBuffer::WithRoom("a\tb", 8);  // no line end yet
    EXPECT_EQ(ZAVSEARCHSTRING_C(buf.data(), buf.size(), "a", row, col, 0, ""), 0);
    EXPECT_EQ(buf.text(), "a\tb") << "untouched, not even repaired";
    EXPECT_EQ(testing::SetCursorCalls(), 0) << "no wait cursor";
    ASSERT_EQ(log_.all().size(), 1u);
    EXPECT_EQ(log_.all()[0].text, "Error in row or column number");
    EXPECT_FALSE(log_.all()[0].has_caption);
  }
}

TEST_F(SearchTest, MemoryErrorsLeaveTheTable) {
  // The allocations are the cell buffer, the hit list and, in column order,
  // the column offsets.
  const std::string table = Block(kTable);
  for (int16_t option : {int16_t{4}, int16_t{5}}) {
    for (int n = 1;; ++n) {
      log_.clear();
      GuardedBuffer buf = GuardedBuffer::WithRoom(table, 100);
      testing::FailAllocation(n);
      const int32_t hits = ZAVSEARCHSTRING_C(buf.data(), buf.size(), "b", 1, 1, option, "");
      testing::FailAllocation(0);
      if (hits != 0) {
        EXPECT_TRUE(log_.all().empty());
        EXPECT_GE(n, option == 5 ? 3 : 2);
        break;
      }
      EXPECT_EQ(buf.text(), table) << "failure " << n;
      ASSERT_EQ(log_.texts(), std::vector<std::string>{"memory error"}) << n;
      EXPECT_EQ(log_.all()[0].caption, "error");
    }
  }
}

TEST_F(SearchTest, ListThatDoesNotFitLeavesTheRepairedTable) {
  // Ten one-byte cells that all hit: 10 lines of 5 bytes, longer than the
  // table.
  const std::string table = "a{TAB}a{TAB}a{TAB}a{TAB}a{TAB}a{TAB}a{TAB}a{TAB}a{TAB}a";
  const std::string repaired = Block(table + "{CR}{LF}");
  for (int16_t option : {int16_t{0}, int16_t{1}}) {
    log_.clear();
    const std::string expected = Run(table, "A", 1, 1, option);
    GuardedBuffer buf(Block(table), expected.size());  // one byte short of the zero
    EXPECT_EQ(ZAVSEARCHSTRING_C(buf.data(), buf.size(), "A", 1, 1, option, ""), 0);
    EXPECT_TRUE(buf.GuardIntact());
    EXPECT_EQ(buf.text(), repaired);
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
    GuardedBuffer fits(Block(table), expected.size() + 1);
    EXPECT_EQ(ZAVSEARCHSTRING_C(fits.data(), fits.size(), "A", 1, 1, option, ""), 10);
    EXPECT_TRUE(fits.GuardIntact());
    EXPECT_EQ(fits.text(), expected);
  }
}

TEST_F(SearchTest, EndRepairThatDoesNotFit) {
  GuardedBuffer buf("a\tb", 4);
  EXPECT_EQ(ZAVSEARCHSTRING_C(buf.data(), buf.size(), "a", 1, 1, 0, ""), 0);
  EXPECT_TRUE(buf.GuardIntact());
  EXPECT_EQ(buf.text(), "a\tb");
  EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
}

// The match list as the cell index defines it: every cell of the rectangle
// looked up through FilterGetCell, cut to 1000 bytes and compared plainly.
std::string ReferenceSearch(const std::string &table, const std::string &text, int32_t row,
                            int32_t col, int16_t option, const char *sep) {
  FilterInit(sep);
  std::vector<char> block(table.begin(), table.end());
  block.resize(table.size() + 8, 0);
  EXPECT_TRUE(CheckEndOfFile(block.data(), static_cast<int32_t>(block.size())));
  const Index index(BuildFilterDataIndex(block.data()));
  EXPECT_TRUE(index);
  const IndexView view = index.view();
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  auto same = [&](char a, char b) { return (option & kSearchCase) ? a == b : fold(a) == fold(b); };
  auto hit = [&](int32_t r, int32_t c) {
    cell_info cell{};
    FilterGetCell(view, r, c, &cell);
    const std::string v(block.data() + cell.offset, std::min(cell.size, kSearchCellCut));
    if ((option & kSearchPart) == 0)
      return v.size() == text.size() && std::equal(v.begin(), v.end(), text.begin(), same);
    if (v.empty()) return false;
    return std::search(v.begin(), v.end(), text.begin(), text.end(), same) != v.end();
  };
  std::string list;
  auto add = [&](int32_t r, int32_t c) {
    list += std::to_string(r) + TAB + std::to_string(c) + "\r\n";
  };
  if (option & kSearchByColumn) {
    for (int32_t c = col; c <= view.NbCol(); ++c)
      for (int32_t r = row; r <= view.NbRow(); ++r)
        if (hit(r, c)) add(r, c);
  } else {
    for (int32_t r = row; r <= view.NbRow(); ++r)
      for (int32_t c = col; c <= view.NbCol(); ++c)
        if (hit(r, c)) add(r, c);
  }
  return list;
}

// Random tables over a few bytes (both cases of two letters, separators,
// stray CRs and LFs, cells past 1000 bytes now and then) and random texts,
// under every option, separator and vector form: the list is the cell
// index's.
TEST_F(SearchTest, RandomTablesGiveTheCellIndexList) {
  std::mt19937 rng(2024);
  const char kBytes[] = {'a', 'A', 'b', 'B', '\t', ',', '\r', '\n', ' ', 'x'};
  auto random_text = [&](size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += kBytes[rng() % sizeof kBytes];
    return t;
  };
  const char *const seps[] = {"", ",", "a", "x", "\r", "\n"};
  for (const simd::Level level : {simd::Level::kScalar, simd::Level::kSse2, simd::Level::kAvx2}) {
    simd::SetLevel(level);
    for (int round = 0; round < 400; ++round) {
      std::string table = random_text(rng() % 200);
      if (round % 10 == 0) table.insert(rng() % (table.size() + 1), std::string(1000, 'a') + "Ab");
      table += "\r\n";
      std::string text = random_text(rng() % 4);
      if (round % 10 == 0) text = round % 20 == 0 ? std::string(999, 'A') + "a" : "aaab";
      const char *sep = seps[rng() % (sizeof seps / sizeof seps[0])];
      const int16_t option = static_cast<int16_t>(rng() % 8);
      const auto row = static_cast<int32_t>(rng() % 3 + 1), col = static_cast<int32_t>(rng() % 3 + 1);
      const std::string want = ReferenceSearch(table, text, row, col, option, sep);
      GuardedBuffer buf = GuardedBuffer::WithRoom(table, want.size() + 64);
      const int32_t hits = ZAVSEARCHSTRING_C(buf.data(), buf.size(), text.c_str(), row, col, option, sep);
      ASSERT_TRUE(buf.GuardIntact());
      ASSERT_EQ(buf.text(), want) << "round " << round << " sep '" << sep << "' option " << option
                                  << " text '" << text << "' table '" << table << "'";
      int32_t lines = 0;  // CR LF ends each line, also under the separator LF
      for (size_t at = 0; (at = want.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
      ASSERT_EQ(hits, lines);
    }
  }
  simd::SetLevel(simd::BestLevel());
  EXPECT_TRUE(log_.all().empty());
}

}  // namespace
}  // namespace zav::search_test
