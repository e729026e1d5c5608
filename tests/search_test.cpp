#include "search.h"

#include <cstring>
#include <random>

#include "cellindex.h"
#include "datablock.h"
#include "simd.h"
#include "testutil.h"
#include "threads.h"
#include "zav.h"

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

// The hit list's memory is asked for at a hit; a hit of a field beyond the
// last row's last cell (rows longer than the first) is no hit, and needs
// none.
TEST_F(SearchTest, FieldsPastTheLastCellNeedNoMemory) {
  const std::string table = Block("b{CR}{LF}b{TAB}a{TAB}a{CR}{LF}");
  for (const int n : {0, 2}) {
    GuardedBuffer buf = GuardedBuffer::WithRoom(table, 100);
    testing::FailAllocation(n);  // 2: the hit list's first block
    EXPECT_EQ(ZAVSEARCHSTRING_C(buf.data(), buf.size(), "a", 1, 1, 4, ""), 0);
    testing::FailAllocation(0);
    EXPECT_EQ(buf.text(), "") << n;
    EXPECT_TRUE(log_.all().empty()) << n;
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

// A table of about 140 KiB of ragged rows (the first row has three fields,
// later rows one to eight, so the last rows' fields lie past the last
// cell), cells of a few bytes and now and then of 1500 to 2500, stray CRs
// and LFs, with `text` planted in both cases where the scan's stretches
// (2 KiB) and its zero-check windows (64 KiB) meet: across the boundary,
// just before and just after it, after a CR LF cut by it, at a cell start
// or end on it, and 997 and 998 bytes into a long cell (ending at and just
// past the 1000-byte cut).
std::string BoundaryTable(std::mt19937 &rng, char sep, const std::string &text) {
  const char kBytes[] = {'a', 'A', 'b', 'B', 'c', 'C', ' ', 'x'};
  std::string t;
  int row = 0;
  while (t.size() < 140000) {
    const int fields = row++ == 0 ? 3 : 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < fields; ++f) {
      if (f > 0) t += sep;
      const size_t n = rng() % 50 == 0 ? 1500 + rng() % 1000 : rng() % 12;
      for (size_t i = 0; i < n; ++i) {
        const unsigned roll = rng() % 100;
        t += roll == 0 ? '\r' : roll == 1 ? '\n' : kBytes[rng() % sizeof kBytes];
      }
    }
    t += "\r\n";
  }
  std::string mixed = text;  // every second letter in the other case
  for (size_t i = 1; i < mixed.size(); i += 2)
    if ((mixed[i] | 0x20) >= 'a' && (mixed[i] | 0x20) <= 'z') mixed[i] ^= 0x20;
  const std::string s(1, sep);
  const std::string long_cell_hit = s + std::string(997, 'b') + text + std::string(20, 'b') + s;
  const std::string long_cell_miss = s + std::string(998, 'b') + text + std::string(20, 'b') + s;
  auto plant = [&](size_t at, const std::string &what) { t.replace(at, what.size(), what); };
  const size_t m = text.size();
  for (size_t b = 2048, j = 0; b + 2048 < t.size(); b += 2048, ++j) {
    const std::string &x = j % 2 == 0 ? text : mixed;
    switch (j % 8) {
      case 0:
        plant(b - m / 2 - 1, s + x + s);
        break;  // across
      case 1:
        plant(b - m - 1, s + x + s);
        break;  // ends just before
      case 2:
        plant(b - 1, s + x + s);
        break;  // starts on it
      case 3:
        plant(b - 1, "\r\n" + x + s);
        break;  // after a cut CR LF
      case 4:
        plant(b - m - 2, s + x + "\r\n");
        break;  // ends a row cut by it
      case 5:
        plant(b - 500, long_cell_hit);
        break;
      case 6:
        plant(b - 500, long_cell_miss);
        break;
      default:
        plant(b - m, x);
        break;  // ends on it, in a cell
    }
  }
  return t;
}

struct BoundaryCase {
  const char *text;
  int16_t option;
  char sep;
  int32_t row, col;
};

// The scan's stretches and windows cut no hit, lose no field end and
// count every row: every option, on every vector form, on one thread and
// cut into parts, gives the cell index's list.
TEST_F(SearchTest, LargeTablesAcrossTheScanStretches) {
  const BoundaryCase cases[] = {
      {"abc", 4, '\t', 1, 1},      {"abc", 0, '\t', 1, 1}, {"aBc", 6, ',', 1, 1},
      {"ABC", 5, ';', 1, 1},       {"c", 4, '\t', 3, 2},   {"xbax", 0, ',', 1, 2},
      {"abcabcab", 4, '\t', 1, 1},
  };
  std::mt19937 rng(77);
  for (const BoundaryCase &c : cases) {
    const std::string table = BoundaryTable(rng, c.sep, c.text);
    const char sep[] = {c.sep, 0};
    const std::string want = ReferenceSearch(table, c.text, c.row, c.col, c.option, sep);
    ASSERT_GT(want.size(), 100u) << c.text;
    for (const simd::Level level : {simd::Level::kScalar, simd::Level::kSse2, simd::Level::kAvx2}) {
      simd::SetLevel(level);
      GuardedBuffer buf = GuardedBuffer::WithRoom(table, want.size() + 64);
      ZAVSEARCHSTRING_C(buf.data(), buf.size(), c.text, c.row, c.col, c.option, sep);
      EXPECT_TRUE(buf.GuardIntact());
      EXPECT_EQ(buf.text(), want) << c.text << " option " << c.option << " level "
                                  << static_cast<int>(level);
    }
    simd::SetLevel(simd::BestLevel());
    // Parts of 4 KiB read side by side.
    SetMinPartBytes(4096);
    std::vector<char> buf(table.size() + want.size() + 64, 0);
    std::memcpy(buf.data(), table.data(), table.size());
    zav_options o{};
    o.separator = c.sep;
    o.threads = 5;
    zav_result r{};
    EXPECT_EQ(zav_search(buf.data(), table.size(), buf.size(), c.text, c.row, c.col,
                         static_cast<uint32_t>(c.option), &o, nullptr, &r),
              ZAV_OK);
    SetMinPartBytes(size_t{1} << 20);
    EXPECT_EQ(std::string(buf.data(), r.length), want) << c.text << " in parts";
  }
  EXPECT_TRUE(log_.all().empty());
}

// A zero byte anywhere in the text, checked in the scan's own pass: the
// table is refused as the frame refuses it, the buffer byte for byte as it
// was (no end repair kept, nothing written after the text), the result
// and hit count untouched; on one thread and in parts, along the scan and
// the cell walk (a text that holds the separator), and before a bad start
// or a repair that would not fit.
TEST_F(SearchTest, ZeroBytesAreRefusedWithTheTableAsItWas) {
  std::mt19937 rng(3);
  const std::string rows = BoundaryTable(rng, '\t', "abc");
  const std::string unfinished = rows + "abc\tab  ";  // the repair would end it
  struct ZeroCase {
    const char *what;
    size_t at;  // from the end when `from_end`
    bool from_end;
    const char *text;
    int32_t row;
    const char *last_line;  // after the whole rows
    size_t room;            // capacity past the text
  };
  const ZeroCase cases[] = {
      {"first byte", 0, false, "abc", 1, "abc\tab  ", 64},
      {"end of the first stretch", 2047, false, "abc", 1, "abc\tab  ", 64},
      {"start of the second window", 65536, false, "abc", 1, "abc\tab  ", 64},
      {"last byte of the first window", 65535, false, "abc", 1, "abc\tab  ", 64},
      {"in the unfinished last line", 4, true, "abc", 1, "abc\tab  ", 64},
      {"last byte", 1, true, "abc", 1, "abc\tab  ", 64},
      {"in the last row", 12, true, "abc", 1, "abc\tab  ", 64},
      {"cell walk", 70000, false, "b\tc", 1, "abc\tab  ", 64},
      {"bad start", 100000, false, "abc", 0, "abc\tab  ", 64},
      {"repair that does not fit", 100000, false, "abc", 1, "abc", 1},
  };
  for (const ZeroCase &c : cases) {
    for (const int32_t threads : {1, 5}) {
      SetMinPartBytes(4096);
      const std::string table = rows + c.last_line;
      std::vector<char> buf = zav::test::WithZeroByte(table, c.at, c.from_end, c.room);
      const std::vector<char> before = buf;
      zav_options o{};
      o.threads = threads;
      zav_result r{7, 7};
      int32_t hits = -7;
      EXPECT_EQ(zav_search(buf.data(), table.size(), buf.size(), c.text, c.row, 1, ZAV_SEARCH_PART,
                           &o, &hits, &r),
                ZAV_BAD_INPUT)
          << c.what << " threads " << threads;
      SetMinPartBytes(size_t{1} << 20);
      EXPECT_TRUE(buf == before) << c.what << " threads " << threads;
      EXPECT_EQ(r.length, 7u) << c.what;
      EXPECT_EQ(hits, -7) << c.what;
    }
  }
  // Without the zero, the same calls succeed (or fail for their own reason).
  std::vector<char> buf(unfinished.size() + 64 * 1024, 0);
  std::memcpy(buf.data(), unfinished.data(), unfinished.size());
  int32_t hits = 0;
  EXPECT_EQ(zav_search(buf.data(), unfinished.size(), buf.size(), "abc", 1, 1, ZAV_SEARCH_PART,
                       nullptr, &hits, nullptr),
            ZAV_OK);
  EXPECT_GT(hits, 10);
  EXPECT_TRUE(log_.all().empty());
}

}  // namespace
}  // namespace zav::search_test
