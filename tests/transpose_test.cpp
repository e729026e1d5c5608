// Transpose through its export.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cellindex.h"
#include "datablock.h"
#include "small_parts.h"
#include "testutil.h"
#include "zav.h"

namespace zav::transpose_test {
namespace {

using test::Block;
using test::GuardedBuffer;

class TransposeTest : public test::ZavTest {};

struct Outcome {
  int32_t result;
  std::string text;
  bool guard;
};

Outcome Transpose(const std::string &text, size_t room = 64, const char *sep = "") {
  GuardedBuffer buffer = GuardedBuffer::WithRoom(text, room);
  const int32_t r = ZAVMATRIXTRANSPOSE_C(buffer.data(), buffer.size(), sep);
  return {r, buffer.text(), buffer.GuardIntact()};
}

TEST_F(TransposeTest, TurnsColumnsIntoRows) {
  struct Case {
    const char *in, *sep, *out;
  };
  const Case cases[] = {
      {"a{TAB}b{TAB}c{CR}{LF}d{TAB}e{TAB}f{CR}{LF}", "",
       "a{TAB}d{CR}{LF}b{TAB}e{CR}{LF}c{TAB}f{CR}{LF}"},
      {"a{TAB}b{CR}{LF}", "", "a{CR}{LF}b{CR}{LF}"},
      {"a{CR}{LF}b{CR}{LF}", "", "a{TAB}b{CR}{LF}"},
      {"a{TAB}b", "", "a{CR}{LF}b{CR}{LF}"},  // repaired first
      {"a{TAB}{CR}{LF}{TAB}d{CR}{LF}", "", "a{TAB}{CR}{LF}{TAB}d{CR}{LF}"},
      {"", "", ""},
      {"a;b{CR}{LF}c;d{CR}{LF}", ";", "a;c{CR}{LF}b;d{CR}{LF}"},
      // Ragged rows: cells come from the index's lookups, as if every row had
      // the first row's fields, so short rows shift the cells after them.
      {"a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}", "", "a{TAB}c{TAB}e{CR}{LF}b{TAB}d{TAB}{CR}{LF}"},
      {"a{TAB}b{TAB}c{CR}{LF}d{CR}{LF}", "", "a{TAB}d{CR}{LF}b{TAB}{CR}{LF}c{TAB}{CR}{LF}"},
      // A row ended by a bare LF, which the index does not see, stays at the end.
      {"a{TAB}b{CR}{LF}c{LF}", "", "a{CR}{LF}b{CR}{LF}c{LF}"},
  };
  for (const Case &c : cases) {
    const Outcome o = Transpose(Block(c.in), 64, c.sep);
    EXPECT_EQ(o.result, 1) << c.in;
    EXPECT_EQ(o.text, Block(c.out)) << c.in;
    EXPECT_TRUE(o.guard);
  }
  EXPECT_TRUE(log_.all().empty());
}

// The transpose read column by column through the cell index: each cell as
// the index gives it, the separator after it and a CR LF after a column's
// last.
std::string TransposedByLookups(const std::string &table, char sep = '\t') {
  std::string out;
  Index index(BuildFilterDataIndex(table.c_str()));
  const IndexView v = index.view();
  cell_info cell{};
  for (int32_t c = 1; c <= v.NbCol(); ++c)
    for (int32_t r = 1; r <= v.NbRow(); ++r) {
      FilterGetCell(v, r, c, &cell);
      out.append(table, static_cast<size_t>(cell.offset), static_cast<size_t>(cell.size));
      if (r == v.NbRow())
        out += "\r\n";
      else
        out += sep;
    }
  return out;
}

// Random tables, some ragged, some with empty cells.
std::string RandomTable(std::mt19937 &rng, bool ragged) {
  const int rows = 1 + static_cast<int>(rng() % 12), cols = 1 + static_cast<int>(rng() % 12);
  std::string t;
  for (int r = 0; r < rows; ++r) {
    const int n = ragged && r > 0 ? 1 + static_cast<int>(rng() % (cols + 3)) : cols;
    for (int c = 0; c < n; ++c) {
      if (c > 0) t += '\t';
      const int len = static_cast<int>(rng() % 4);
      for (int i = 0; i < len; ++i) t += static_cast<char>('a' + rng() % 26);
    }
    t += "\r\n";
  }
  return t;
}

TEST_F(TransposeTest, TwiceGivesTheBlockBack) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    const std::string table = RandomTable(rng, false);
    const Outcome once = Transpose(table);
    const Outcome twice = Transpose(once.text);
    EXPECT_EQ(twice.text, table);
  }
}

// The result is read cell by cell through FilterGetCell, column by column,
// whatever order the export reads the index in.
TEST_F(TransposeTest, MatchesTheColumnByColumnLookups) {
  std::mt19937 rng(11);
  FilterInit("");
  for (int i = 0; i < 300; ++i) {
    const std::string table = RandomTable(rng, true);
    std::string expected = TransposedByLookups(table);
    const Outcome o = Transpose(table, expected.size());
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.text, expected) << table;
  }
}

// Cells of up to 20 bytes (the word-at-a-time copy's edges), lone CRs and
// LFs inside them, rows ending in a CR before the line end, a bare-LF line
// after the last row; rectangular and ragged, each in a buffer that the
// result just fills.
TEST_F(TransposeTest, MatchesTheLookupsWithLongAndOddCells) {
  std::mt19937 rng(23);
  const char bytes[] = "abc\r\n 0123456789";
  FilterInit("");
  for (int i = 0; i < 400; ++i) {
    const bool ragged = i % 3 == 0;
    const int rows = 1 + static_cast<int>(rng() % 9), cols = 1 + static_cast<int>(rng() % 9);
    std::string table;
    for (int r = 0; r < rows; ++r) {
      const int n = ragged && r > 0 ? 1 + static_cast<int>(rng() % (cols + 2)) : cols;
      for (int c = 0; c < n; ++c) {
        if (c > 0) table += '\t';
        const int len = static_cast<int>(rng() % 21);
        for (int k = 0; k < len; ++k) {
          const char b = bytes[rng() % (sizeof bytes - 1)];
          // A CR LF inside a cell would end its row.
          if (b == '\n' && !table.empty() && table.back() == '\r') continue;
          table += b;
        }
      }
      if (!table.empty() && table.back() == '\r' && rng() % 2 == 0) table.pop_back();
      table += "\r\n";
    }
    // A last line ended by a bare LF is no row: it stays at the end.
    const std::string tail = i % 4 == 1 ? "tail\tx\n" : "";
    std::string expected = TransposedByLookups(table);
    expected += tail;
    const std::string in = table + tail;
    const size_t room = expected.size() > in.size() ? expected.size() - in.size() : 0;
    const Outcome o = Transpose(in, room);
    ASSERT_EQ(o.result, 1) << in;
    EXPECT_TRUE(o.guard);
    EXPECT_EQ(o.text, expected) << in;
  }
}

TEST_F(TransposeTest, WaitCursorOnlyWhileTheNewTextIsBuilt) {
  zav::testing::ResetCursorCalls();
  Transpose(Block("a{TAB}b{CR}{LF}"));
  EXPECT_EQ(zav::testing::SetCursorCalls(), 2);
  zav::testing::ResetCursorCalls();
  zav::testing::FailAllocation(1);  // the table of result rows
  Transpose(Block("a{TAB}b{CR}{LF}"));
  zav::testing::FailAllocation(2);  // the new text
  Transpose(Block("a{TAB}b{CR}{LF}"));
  EXPECT_EQ(zav::testing::SetCursorCalls(), 0);
}

TEST_F(TransposeTest, NoMemory) {
  struct Failure {
    int allocation;
    int32_t result;
  };
  // The table of result rows, in place of the cell index, and the new text:
  // either way the operation could not run (result 0, the block as it was).
  for (const Failure f : {Failure{1, 0}, Failure{2, 0}}) {
    log_.clear();
    zav::testing::FailAllocation(f.allocation);
    const Outcome o = Transpose(Block("a{TAB}b"));
    EXPECT_EQ(o.result, f.result) << f.allocation;
    EXPECT_EQ(o.text, Block("a{TAB}b{CR}{LF}")) << f.allocation;
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"memory error"}) << f.allocation;
    EXPECT_EQ(log_.all()[0].caption, "error");
  }
}

TEST_F(TransposeTest, ResultThatWouldNotFit) {
  struct NoFit {
    const char *in;
    size_t room;  // the least that fits
  };
  const NoFit cases[] = {
      {"a{TAB}b{TAB}c{CR}{LF}", 2},                          // 3 rows of 1 field
      {"aa{TAB}bb{CR}{LF}c{TAB}d{CR}{LF}", 0},               // the same length
      {"a{TAB}b", 3},                                        // the repair, then 1 more
      {"a{TAB}b{TAB}c{TAB}d{CR}{LF}{TAB}{TAB}{CR}{LF}", 3},  // ragged
  };
  for (const NoFit &c : cases) {
    const std::string in = Block(c.in);
    if (c.room > 0) {
      log_.clear();
      const Outcome o = Transpose(in, c.room - 1);
      EXPECT_EQ(o.result, 0) << c.in;
      EXPECT_TRUE(o.guard);
      EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
      std::string repaired = in;
      if (repaired.back() != '\n') repaired += "\r\n";
      EXPECT_EQ(o.text, c.room - 1 >= 2 ? repaired : in) << c.in;
    }
    log_.clear();
    const Outcome fits = Transpose(in, c.room);
    EXPECT_EQ(fits.result, 1) << c.in;
    EXPECT_TRUE(fits.guard);
    EXPECT_TRUE(log_.all().empty()) << c.in;
  }
}

// The modern call on one thread and in parts of 64 bytes: each cell read
// from the copy of the text goes to its place in the buffer, whatever
// part it falls in, and the zero byte check rides on the shape's pass.
class TransposePartsTest : public test::SmallPartsTest {};

// The rows of a table whose row r has fields(r) cells of cell(r, c).
template <class Fields, class Cell>
std::string Rows(int rows, char sep, Fields fields, Cell cell) {
  std::string t;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < fields(r); ++c) {
      if (c > 0) t += sep;
      t += cell(r, c);
    }
    t += "\r\n";
  }
  return t;
}

std::string Word(int r, int c) { return (r * 7 + c) % 5 == 0 ? "" : std::string(static_cast<size_t>(1 + (r + c) % 11), static_cast<char>('a' + c % 26)); }

TEST_F(TransposePartsTest, CellsLandInTheirRowsFromEveryPart) {
  struct Case {
    const char *what;
    std::string table;
    char sep;
  };
  const Case cases[] = {
      // Past the rows that are read in one go: the two passes, rectangular.
      {"rectangular", Rows(9000, '\t', [](int) { return 3; }, Word), '\t'},
      {"short rows shift the cells after them",
       Rows(700, '\t', [](int r) { return r % 13 == 5 ? 2 : 4; }, Word), '\t'},
      {"long rows reach past the last cell",
       Rows(700, '\t', [](int r) { return r % 17 == 3 ? 7 : 4; }, Word), '\t'},
      {"the column count changes half way",
       Rows(600, '\t', [](int r) { return r < 300 ? 3 : 5; }, Word), '\t'},
      {"fewer fields after half way, empty cells at the end",
       Rows(600, '\t', [](int r) { return r < 300 ? 5 : 2; }, Word), '\t'},
      {"empty cells and empty rows",
       Rows(500, '\t', [](int r) { return r % 9 == 0 ? 1 : 3; },
            [](int r, int c) { return r % 4 == 0 ? std::string() : Word(r, c); }),
       '\t'},
      {"a tail after the last line end",
       Rows(500, '\t', [](int r) { return r % 11 == 0 ? 2 : 3; }, Word) + "tail\tx\n", '\t'},
      {"the end repaired first",
       Rows(500, '\t', [](int r) { return r % 11 == 0 ? 2 : 3; }, Word) + "a\tb  ", '\t'},
      {"another separator", Rows(9000, ';', [](int r) { return r == 4000 ? 1 : 3; }, Word), ';'},
  };
  for (const Case &c : cases) {
    const char sep_text[2] = {c.sep, 0};
    FilterInit(sep_text);
    std::string rows = c.table;
    const size_t tail_at = rows.rfind("\r\n") + 2;
    std::string tail = rows.substr(tail_at);
    rows.resize(tail_at);
    if (!tail.empty() && tail.back() != '\n') {  // the repair's CR LF makes it a row
      while (tail.back() == ' ') tail.pop_back();
      rows += tail + "\r\n";
      tail.clear();
    }
    const std::string expected = TransposedByLookups(rows, c.sep) + tail;
    for (const int32_t threads : {1, 2, 3}) {
      // Just room for the result (and the repair), then guard bytes.
      const size_t capacity = std::max(expected.size(), c.table.size() + 2) + 1;
      std::vector<char> buf(capacity + 16, 'q');
      std::memcpy(buf.data(), c.table.data(), c.table.size());
      zav_options o{};
      o.separator = c.sep;
      o.threads = threads;
      zav_result r{};
      ASSERT_EQ(zav_transpose(buf.data(), c.table.size(), capacity, &o, &r), ZAV_OK)
          << c.what << " threads " << threads;
      EXPECT_EQ(std::string(buf.data(), r.length), expected) << c.what << " threads " << threads;
      EXPECT_EQ(std::string(buf.data() + capacity, 16), std::string(16, 'q')) << c.what;
    }
  }
  EXPECT_TRUE(log_.all().empty());
}

// A zero byte in the first or a later stretch of the shape's pass, in a
// ragged row, after the last line end or in a last line that the repair
// would end: refused before anything is shown, the buffer as it was.
TEST_F(TransposePartsTest, ZeroBytesAreRefusedWithTheTableAsItWas) {
  const std::string rows =
      Rows(9000, '\t', [](int r) { return r % 13 == 5 ? 2 : 4; }, Word);  // past 64 KiB
  struct ZeroCase {
    const char *what;
    size_t at;  // from the end when `from_end`
    bool from_end;
    const char *last_line;
    size_t room;  // capacity past the text
  };
  const ZeroCase cases[] = {
      {"first byte", 0, false, "", 64},
      {"start of the second stretch", 65536, false, "", 64},
      {"last byte of the rows", 1, true, "", 64},
      {"after the last line end", 2, true, "ab\tc\n", 64},
      {"in a line the repair ends", 3, true, "ab\tcd", 64},
      {"before a repair that does not fit", 100, false, "ab\tcd", 1},
  };
  for (const ZeroCase &c : cases) {
    for (const int32_t threads : {1, 3}) {
      log_.clear();
      const std::string table = rows + c.last_line;
      std::vector<char> buf = zav::test::WithZeroByte(table, c.at, c.from_end, c.room);
      const std::vector<char> before = buf;
      zav_options o{};
      o.threads = threads;
      zav_result r{7, 7};
      EXPECT_EQ(zav_transpose(buf.data(), table.size(), buf.size(), &o, &r), ZAV_BAD_INPUT)
          << c.what << " threads " << threads;
      EXPECT_TRUE(buf == before) << c.what << " threads " << threads;
      EXPECT_TRUE(log_.all().empty()) << c.what;
    }
  }
}

TEST_F(TransposeTest, RefusesAnInvalidBlock) {
  char unterminated[3] = {'a', '\t', 'b'};
  EXPECT_EQ(ZAVMATRIXTRANSPOSE_C(nullptr, 10, ""), 0);
  EXPECT_EQ(ZAVMATRIXTRANSPOSE_C(unterminated, 3, ""), 0);
  EXPECT_EQ(log_.texts(), std::vector<std::string>(2, "invalid data block"));
}

}  // namespace
}  // namespace zav::transpose_test
