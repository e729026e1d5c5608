// Range texts, label columns, and the values, row sums, labels and legends
// read in a walk over the cells, which must address them as the cell index
// does.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "cellindex.h"
#include "datablock.h"
#include "number.h"
#include "ranges.h"
#include "testutil.h"

namespace zav::test::chart_ranges_test {
namespace {

// Checks how range texts become cell coordinates, and how values, row sums, labels and legends are
// read from a block of separated text. The parsing tests need only strings. The reading tests
// build a ShapedBlock, which also sets the separator the readers use, then pass the bottom right
// corner before the top left one. Expected results are written by hand, except in the last test,
// which takes them from an index built over the same text.
class RangeTest : public ZavTest {};

// One text for GetRange with its expected outcome. The text afterwards is checked for refused
// ranges too, because letters are put in upper case either way: "b2d10" fails and still becomes
// "B2D10".
struct RangeCase {
  const char *text;
  int16_t ok;
  cell_coord left, right;  // when ok
  const char *after;       // the host's text afterwards
};

TEST_F(RangeTest, RangeTexts) {
  // Columns count in base 26 with A as 1: AZ is 1*26+26 = 52, BA is 2*26+1 = 53 and ZZ is 26*26+26
  // = 702. The longest accepted text has 31 characters, the longest accepted cell 15.
  const RangeCase cases[] = {
      {"B2:D10", 1, {2, 2}, {4, 10}, "B2:D10"},
      {"aa1:ac40", 1, {27, 1}, {29, 40}, "AA1:AC40"},
      {"A1:ZZ3", 1, {1, 1}, {702, 3}, "A1:ZZ3"},
      {"AZ1:BA1", 1, {52, 1}, {53, 1}, "AZ1:BA1"},
      {"B12X:C13", 1, {2, 12}, {3, 13}, "B12X:C13"},       // letters after the row
      {"B2:C3:D4", 1, {2, 2}, {3, 3}, "B2:C3:D4"},         // the rest is ignored
      {"B40000:B40001", 1, {2, 40000}, {2, 40001}, "B40000:B40001"},
      {"A00000000000001:B00000000000002", 1, {1, 1}, {2, 2},  // 31 characters
       "A00000000000001:B00000000000002"},
      {"b2d10", 0, {}, {}, "B2D10"},                       // no colon
      {"ABC1:B2", 0, {}, {}, "ABC1:B2"},                   // three letters
      {"B:C3", 0, {}, {}, "B:C3"},                         // no row number
      {"B0:C3", 0, {}, {}, "B0:C3"},                       // row 0
      {"2B:C3", 0, {}, {}, "2B:C3"},                       // begins with a digit
      {"@1:B2", 0, {}, {}, "@1:B2"},                       // column code 0
      {"B2:", 0, {}, {}, "B2:"},
      {"", 0, {}, {}, ""},
      {"a00000000000001:b000000000000002", 0, {}, {},      // 32 characters
       "A00000000000001:B000000000000002"},
      {"A000000000000001:B2", 0, {}, {}, "A000000000000001:B2"},  // a cell of 16
  };
  for (const RangeCase &c : cases) {
    SCOPED_TRACE(c.text);
    // GetRange changes its text in place, so each literal is copied to a writable buffer first.
    char text[64];
    std::strcpy(text, c.text);
    cell_coord left{-1, -1}, right{-1, -1};
    EXPECT_EQ(GetRange(&left, &right, text), c.ok);
    EXPECT_STREQ(text, c.after);
    // A refused range may have filled some fields before it stopped, so the coordinates are
    // compared only on success.
    if (c.ok == 1) {
      EXPECT_EQ(left.col, c.left.col);
      EXPECT_EQ(left.row, c.left.row);
      EXPECT_EQ(right.col, c.right.col);
      EXPECT_EQ(right.row, c.right.row);
    }
  }
  EXPECT_EQ(GetRange(nullptr, nullptr, nullptr), 0);
}

TEST_F(RangeTest, FieldsAreStoredAsTheyAreRead) {
  // The row of a cell is stored before its column. "C7" gives row 7 and column 3, then "D" gives
  // row 0 and ends the reading, so the right column keeps its -1.
  char text[] = "C7:D";
  cell_coord left{}, right{-1, -1};
  EXPECT_EQ(GetRange(&left, &right, text), 0);
  EXPECT_EQ(left.row, 7);
  EXPECT_EQ(left.col, 3);
  EXPECT_EQ(right.row, 0) << "the bad row is stored, then reading stops";
  EXPECT_EQ(right.col, -1);
}

TEST_F(RangeTest, Coordinates) {
  EXPECT_EQ(GetColNbRange("A1"), 1);
  EXPECT_EQ(GetColNbRange("Z9"), 26);
  EXPECT_EQ(GetColNbRange("ZZ9"), 702);
  EXPECT_EQ(GetColNbRange("ABC1"), 0);
  EXPECT_EQ(GetColNbRange("12"), 0);
  // '$' is 36, so the result is 36-64 = -28: a caller can get a negative column.
  EXPECT_EQ(GetColNbRange("$1"), '$' - 64) << "codes are not checked to be letters";
  EXPECT_EQ(GetRowNbRange("B12X"), 12);
  EXPECT_EQ(GetRowNbRange("B"), 0);
  EXPECT_EQ(GetRowNbRange("B007"), 7);
  EXPECT_EQ(GetRowNbRange("B99999"), 99999);
  // A row too large for 32 bits stops at the maximum instead of wrapping round.
  EXPECT_EQ(GetRowNbRange("B99999999999"), INT32_MAX);
}

TEST_F(RangeTest, LabelColumns) {
  // Here the whole text counts as the column, with no upper-casing and no split into letters and
  // digits. "a" is 97-64 = 33, "1" is 49-64 = -15, and "B2" is 2*26+(50-64) = 38. "0", empty and
  // null texts all mean 0, and three characters give -1.
  const struct {
    const char *text;
    int32_t col;
  } cases[] = {{"", 0}, {"0", 0}, {"ABC", -1}, {"AA", 27}, {"a", 33}, {"B", 2},
               {"1", '1' - 64}, {"ZZ", 702}, {"B2", ('B' - 64) * 26 + ('2' - 64)}};
  for (const auto &c : cases) EXPECT_EQ(GetGSWLabelsCol(c.text), c.col) << c.text;
  EXPECT_EQ(GetGSWLabelsCol(nullptr), 0);
}

// A block, its separator set.
class ShapedBlock {
 public:
  explicit ShapedBlock(const std::string &pattern, const char *sep = "")
      : text_(Block(pattern)) {
    // The separator is state shared by all readers, so the block built last decides it. Build a
    // block just before reading it.
    FilterInit(sep);
  }
  const char *text() const { return text_.c_str(); }

 private:
  std::string text_;
};

TEST_F(RangeTest, ValuesRowAfterRow) {
  const ShapedBlock b("x{TAB}1{TAB}2{CR}{LF}y{TAB}12abc{TAB}{CR}{LF}z{TAB} 4.5{TAB}n{CR}{LF}");
  // B1:D4: column D and row 4 lie outside the block.
  std::vector<double> v(12, -1.0);
  // Three columns by four rows fill 12 slots, row after row. The -1 put in beforehand shows that
  // cells outside the block are written as 0, not skipped.
  GetGSWData1(v.data(), b.text(), cell_coord{4, 4}, cell_coord{2, 1});
  // A number is read from the front of a cell: "12abc" gives 12, " 4.5" gives 4.5, and "n" or an
  // empty cell gives 0.
  EXPECT_EQ(v, (std::vector<double>{1, 2, 0, 12, 0, 0, 4.5, 0, 0, 0, 0, 0}));
  std::vector<double> sums(4, -1.0);
  GetGSWData(sums.data(), b.text(), cell_coord{4, 4}, cell_coord{2, 1});
  EXPECT_EQ(sums, (std::vector<double>{3, 12, 4.5, 0}));
  // One row: one sum of its cells; one column: the cells themselves.
  GetGSWData(sums.data(), b.text(), cell_coord{3, 1}, cell_coord{2, 1});
  EXPECT_EQ(sums[0], 3.0);
  // Only three rows are asked for, so the fourth sum is still the 0 of the first call.
  GetGSWData(sums.data(), b.text(), cell_coord{2, 3}, cell_coord{2, 1});
  EXPECT_EQ(sums, (std::vector<double>{1, 12, 4.5, 0}));
}

TEST_F(RangeTest, LabelsAndLegends) {
  const std::string longcell(300, 'w');
  const ShapedBlock b("name{TAB}q1{TAB}q2{CR}{LF}north{TAB}1{TAB}2{CR}{LF}" + longcell +
                       "{TAB}3{TAB}4{CR}{LF}");
  const char *labels[4] = {};
  GlobalBlock hLab;
  int16_t count = -1;
  // Column 1 supplies the labels although the range starts at column 2; the range only decides
  // which rows are read, here 2 to 4.
  ASSERT_EQ(GetGSWLabel(b.text(), labels, &hLab, cell_coord{3, 4}, cell_coord{2, 2},
                        1, &count),
            1);
  EXPECT_EQ(hLab.size(), 61000u);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(labels[0], "north");
  EXPECT_EQ(std::string(labels[1]), longcell.substr(0, 255)) << "cut to 255 bytes";
  EXPECT_STREQ(labels[2], "") << "row 4 lies outside the block";
  // "north" has 5 characters, so the next text starts 7 bytes on.
  EXPECT_EQ(labels[1], labels[0] + 7) << "each text takes its length + 2";
  hLab.Reset();

  const char *legends[3] = {};
  GlobalBlock hLeg;
  // Row 1 supplies the legends for columns 2 to 4. Column 4 lies outside the block, yet it is
  // counted and gets an empty text.
  ASSERT_EQ(GetGSWLegend(b.text(), legends, &hLeg, cell_coord{4, 3},
                         cell_coord{2, 2}, 1, &count),
            1);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(legends[0], "q1");
  EXPECT_STREQ(legends[1], "q2");
  EXPECT_STREQ(legends[2], "");
  hLeg.Reset();
  // Without a legend row the count still equals the number of columns, 2 here.
  ASSERT_EQ(GetGSWLegend(b.text(), legends, &hLeg, cell_coord{3, 3},
                         cell_coord{2, 2}, 0, &count),
            1);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(legends[0], "") << "row 0 gives empty legends";
}

// 250-byte labels take 252 bytes each: the 238th ends the fill at 59976, the
// 239th passes 60000 and is stored but not counted.
TEST_F(RangeTest, LabelCountStopsAtTheTextBlockLimit) {
  const std::string label(250, 'L');
  std::string rows;
  for (int i = 0; i < 300; ++i) rows += label + "{CR}{LF}";
  const ShapedBlock b(rows);
  // Null entries show afterwards which labels were stored.
  std::vector<const char *> labels(300, nullptr);
  GlobalBlock hLab;
  int16_t count = 0;
  ASSERT_EQ(GetGSWLabel(b.text(), labels.data(), &hLab, cell_coord{1, 300},
                        cell_coord{1, 1}, 1, &count),
            1);
  EXPECT_EQ(count, 238);
  ASSERT_NE(labels[238], nullptr);
  EXPECT_EQ(std::string(labels[238]), label);
  // Index 238 is the 239th label. It ends at 59976+252 = 60228, still inside the 61000 bytes: a
  // text takes at most 255+2 bytes, so the one that passes 60000 ends by 60257 at the latest.
  EXPECT_EQ(labels[238] - labels[0], 238 * 252);
  EXPECT_EQ(labels[239], nullptr);
}

TEST_F(RangeTest, TextBlockThatCannotBeHadReportsTheMemoryError) {
  const ShapedBlock b("a{CR}{LF}");
  const char *labels[1] = {};
  GlobalBlock hLab;
  // Starts at 5 to show that the failing call itself sets the count to 0.
  int16_t count = 5;
  // Armed after the test block is built, so that the failure strikes the request for the label
  // texts.
  zav::testing::FailAllocation(1);
  EXPECT_EQ(GetGSWLabel(b.text(), labels, &hLab, cell_coord{1, 1}, cell_coord{1, 1},
                        1, &count),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(hLab);
  EXPECT_EQ(log_.texts(), std::vector<std::string>{"memory error"});
}

// Ragged rows shift the later cells as lookups through the index shift them;
// text after the last CR LF, rows past the table and columns past the first
// row's are empty. Every range, label column and legend row over such
// blocks reads what the index gives.
TEST_F(RangeTest, CellsAreThoseTheIndexAddresses) {
  struct Case {
    std::string pattern;
    const char *sep;
  };
  std::vector<Case> blocks = {
      {"h1{TAB}h2{TAB}h3{CR}{LF}1{TAB}-0{CR}{LF}2{TAB}3{TAB}4{TAB}5{TAB}6{CR}{LF}7{CR}{LF}"
       "8{TAB}9{TAB}x{CR}{LF}tail{TAB}99",
       ""},
      {"a;b{CR}{LF}1;2;3{CR}{LF};{CR}{LF}4{CR}{LF}", ";"},
      {"one{CR}{LF}1{CR}2{CR}{LF}3", ","},
      // A row much longer than the first pushes cells rows ahead of its
      // line, the last of them past the table.
      {"a{TAB}b{CR}{LF}1{TAB}2{TAB}3{TAB}4{TAB}5{TAB}6{TAB}7{CR}{LF}x{CR}{LF}", ""},
  };
  // Blocks that the walks read in several pieces, the range near their end
  // or past it: one regular, one with a long row early on.
  for (const bool ragged : {false, true}) {
    std::string text;
    for (int i = 1; i <= 80000; ++i) {
      text += std::to_string(i) + "{TAB}" + std::to_string(i * 7 % 1000) + "{TAB}label" +
              std::to_string(i);
      if (ragged && i == 3) text += "{TAB}e1{TAB}e2{TAB}e3{TAB}e4";
      text += "{CR}{LF}";
    }
    blocks.push_back({text, ""});
  }
  for (const Case &blk : blocks) {
    // The two large patterns run to more than a megabyte, so only their start goes into the
    // failure message.
    SCOPED_TRACE(blk.pattern.substr(0, 80));
    const ShapedBlock b(blk.pattern, blk.sep);
    const Index index(BuildFilterDataIndex(b.text()));
    ASSERT_TRUE(index);
    const IndexView v = index.view();
    // The expected text of a cell, looked up through the index; the offset counts from the start
    // of the block. Cells that are not found or have no size give an empty text, which also keeps
    // a negative size out of the cast.
    auto text_at = [&](int32_t row, int32_t col) {
      cell_info cell{};
      if (FilterGetCell(v, row, col, &cell) != 1 || cell.size <= 0) return std::string();
      return std::string(b.text() + cell.offset, static_cast<size_t>(cell.size));
    };
    auto value_at = [&](int32_t row, int32_t col) {
      const std::string t = text_at(row, col);
      return ParseNumber(t.data(), t.data() + t.size());
    };
    // Corners are column then row. The ranges cover the first cells, an inner part, columns from
    // -3 that lie before the block, and rows 79990 to 80005, which run 5 rows past the end of the
    // large blocks and wholly past the small ones.
    for (const auto &[left, right] : {std::pair{cell_coord{1, 1}, cell_coord{6, 7}},
                                      std::pair{cell_coord{2, 2}, cell_coord{3, 4}},
                                      std::pair{cell_coord{-3, 3}, cell_coord{2, 9}},
                                      std::pair{cell_coord{1, 79990}, cell_coord{4, 80005}}}) {
      // Both corners belong to the range: columns -3 to 2 with rows 3 to 9 make 6 columns and 7
      // rows, 42 values.
      const int32_t rows = right.row - left.row + 1, cols = right.col - left.col + 1;
      std::vector<double> values(static_cast<size_t>(rows * cols), -1.0), sums(rows, -1.0);
      GetGSWData1(values.data(), b.text(), right, left);
      GetGSWData(sums.data(), b.text(), right, left);
      for (int32_t j = 0; j < rows; ++j) {
        double sum = 0.0;
        for (int32_t i = 0; i < cols; ++i) {
          const double want = value_at(left.row + j, left.col + i);
          // Added from left to right, since the sums are compared byte for byte and another order
          // could round differently.
          sum += want;
          // The bytes are compared because == takes 0.0 and -0.0 as equal; the first block holds a
          // "-0" cell.
          EXPECT_EQ(std::memcmp(&values[static_cast<size_t>(j * cols + i)], &want, 8), 0)
              << "cell " << left.row + j << "," << left.col + i;
        }
        EXPECT_EQ(std::memcmp(&sums[static_cast<size_t>(j)], &sum, 8), 0) << "row " << j;
      }
      // Label columns need not lie in the range: 0 comes before the first column and 5 after the
      // last of every block's first row.
      for (int32_t lab_col : {0, 1, 3, 5}) {
        std::vector<const char *> labels(static_cast<size_t>(rows), nullptr);
        GlobalBlock hLab;
        int16_t count = -1;
        ASSERT_EQ(GetGSWLabel(b.text(), labels.data(), &hLab, right, left, lab_col,
                              &count),
                  1);
        // No range has more than 16 rows, at most 16*257 = 4112 bytes of text, so the limit of
        // 60000 never shortens the count. Checking it first keeps the loop below from reading null
        // labels.
        ASSERT_EQ(count, rows);
        for (int32_t j = 0; j < rows; ++j)
          EXPECT_EQ(labels[static_cast<size_t>(j)], text_at(left.row + j, lab_col)) << j;
      }
      // Rows before the block or past its end must still give one legend for each column, with an
      // empty text.
      for (int32_t leg_row : {-1, 1, 2, 4, 6}) {
        std::vector<const char *> legends(static_cast<size_t>(cols), nullptr);
        GlobalBlock hLeg;
        int16_t count = -1;
        ASSERT_EQ(GetGSWLegend(b.text(), legends.data(), &hLeg, right, left, leg_row,
                               &count),
                  1);
        ASSERT_EQ(count, cols);
        for (int32_t i = 0; i < cols; ++i)
          EXPECT_EQ(legends[static_cast<size_t>(i)], text_at(leg_row, left.col + i)) << i;
      }
    }
  }
}

}  // namespace
}  // namespace zav::test::chart_ranges_test
