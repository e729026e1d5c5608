// Transpose through its export.
#include <random>
#include <string>

#include "cellindex.h"
#include "datablock.h"
#include "testutil.h"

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
// the index gives it, a TAB after it and a CR LF after a column's last.
std::string TransposedByLookups(const std::string &table) {
  std::string out;
  Index index(BuildFilterDataIndex(table.c_str()));
  const IndexView v = index.view();
  cell_info cell{};
  for (int32_t c = 1; c <= v.NbCol(); ++c)
    for (int32_t r = 1; r <= v.NbRow(); ++r) {
      FilterGetCell(v, r, c, &cell);
      out.append(table, static_cast<size_t>(cell.offset), static_cast<size_t>(cell.size));
      out += r == v.NbRow() ? "\r\n" : "\t";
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

TEST_F(TransposeTest, RefusesAnInvalidBlock) {
  char unterminated[3] = {'a', '\t', 'b'};
  EXPECT_EQ(ZAVMATRIXTRANSPOSE_C(nullptr, 10, ""), 0);
  EXPECT_EQ(ZAVMATRIXTRANSPOSE_C(unterminated, 3, ""), 0);
  EXPECT_EQ(log_.texts(), std::vector<std::string>(2, "invalid data block"));
}

}  // namespace
}  // namespace zav::transpose_test
