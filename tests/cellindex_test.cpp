/*
 * Builds cell indexes over small texts and checks them byte by byte: the plain index has one
 * record for each field of a finished row, and the sort index has one for each row that holds the
 * key field. A build returns a memory handle, Index wraps it, and its view reads the row and
 * column counts and the 32-byte records behind them. FilterGetCell and GetOneSortLineSize then
 * look records up through that view. The separator is shared state set by FilterInit, not an
 * argument of the builds, so it has to be set before a build. Allocation counters and forced
 * failures cover growth and memory shortage.
 */
#include "cellindex.h"
#include "sortindex.h"

#include <string>
#include <vector>

#include "datablock.h"
#include "testutil.h"

namespace zav::cellindex_test {
namespace {

using test::Block;

// Gives every test the same separator setting at the start. FilterInit's setting outlasts a single
// build, so a test that changes it, as OtherSeparators does, would otherwise affect the next one.
class CellIndexTest : public test::ZavTest {
 protected:
  void SetUp() override {
    ZavTest::SetUp();
    FilterInit("");
  }
};

// `n` one-letter cells, ten to a row.
std::string Cells(int n) {
  // The last cell ends in CR LF even when n is no multiple of ten, because an unfinished line is
  // not indexed. For n = 491 the final row is the single cell "x", which starts three bytes before
  // the end of the text.
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i % 10 == 0 || i == n) ? "x\r\n" : "x\t";
  return s;
}

// `n` rows of two cells.
std::string Rows(int n) {
  // Each row takes 5 bytes, so row r starts at offset 5 * (r - 1) and its "v" sits 2 bytes further
  // on.
  std::string s;
  for (int i = 0; i < n; ++i) s += "k\tv\r\n";
  return s;
}

// The counts and the records are expected separately, since a ragged text can have more or fewer
// records than rows * cols.
struct CellCase {
  const char *text;
  int32_t rows, cols;
  std::vector<std::pair<int32_t, int32_t>> records;  // (size, offset)
};

TEST_F(CellIndexTest, RecordsFollowTheFieldsInReadingOrder) {
  // The column count comes from the first row alone. A lone CR or LF is cell data: in
  // "a{CR}b{TAB}c{LF}d{CR}{LF}" the first cell is 3 bytes at 0, the tab is at 3, and the second
  // cell is 3 bytes at 4.
  const CellCase cases[] = {
      {"", 0, 0, {}},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 2, 2, {{1, 0}, {1, 2}, {1, 5}, {1, 7}}},
      {"a{TAB}{TAB}c{CR}{LF}", 1, 3, {{1, 0}, {0, 2}, {1, 3}}},
      {"x{CR}{LF}yz", 1, 1, {{1, 0}}},
      // Separators after the last line end produce no record either.
      {"x{CR}{LF}y{TAB}z", 1, 1, {{1, 0}}},
      {"a{TAB}b", 0, 0, {}},
      {"a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}", 3, 2, {{1, 0}, {1, 2}, {1, 5}, {1, 8}, {1, 10}}},
      {"a{CR}b{TAB}c{LF}d{CR}{LF}", 1, 2, {{3, 0}, {3, 4}}},
      {"{CR}{LF}{CR}{LF}", 2, 1, {{0, 0}, {0, 2}}},
      {"ab{CR}{CR}{LF}", 1, 1, {{3, 0}}},
      // More fields than the first row: every field still gets a record.
      {"a{CR}{LF}b{TAB}c{TAB}d{CR}{LF}", 2, 1, {{1, 0}, {1, 3}, {1, 5}, {1, 7}}},
  };
  for (const CellCase &c : cases) {
    const std::string text = Block(c.text);
    Index index(BuildFilterDataIndex(text.c_str()));
    ASSERT_TRUE(index);
    const IndexView v = index.view();
    // 500 slots of 32 bytes plus 10. Even the empty text gets this full first block.
    EXPECT_EQ(v.bytes(), 16010u);
    EXPECT_EQ(v.NbRow(), c.rows) << c.text;
    EXPECT_EQ(v.NbCol(), c.cols) << c.text;
    // The header fills one whole 32-byte slot, and what follows its first eight bytes must stay
    // zero.
    for (int i = 8; i < 32; ++i) EXPECT_EQ(v.base()[i], 0) << "header byte " << i;
    size_t k = 0;
    for (; k < c.records.size(); ++k) {
      const cell_info *r = v.Record(static_cast<int64_t>(k));
      ASSERT_NE(r, nullptr);
      // Record k follows the header slot, so it starts at 32 * (k + 1): record 0 at byte 32,
      // record 1 at byte 64.
      EXPECT_EQ(reinterpret_cast<const char *>(r) - v.base(), 32 * static_cast<long>(k + 1));
      EXPECT_EQ(r->size, c.records[k].first) << c.text << " record " << k;
      EXPECT_EQ(r->offset, c.records[k].second) << c.text << " record " << k;
      // The row and line fields belong to the sort index; a plain build leaves them zero.
      EXPECT_EQ(r->row, 0);
      EXPECT_EQ(r->LineOffset, 0);
      EXPECT_EQ(r->LineSize, 0);
    }
    // k now stands one past the expected records. For "x{CR}{LF}yz" this slot would show (2, 3) if
    // the unfinished line had left a record.
    const cell_info *spare = v.Record(static_cast<int64_t>(k));
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->size, 0);
    EXPECT_EQ(spare->offset, 0);
  }
  EXPECT_EQ(log_.all().size(), 0u);
}

TEST_F(CellIndexTest, OtherSeparators) {
  FilterInit(";");
  const std::string text = Block("a;b{TAB}c{CR}{LF}");
  Index index(BuildFilterDataIndex(text.c_str()));
  EXPECT_EQ(index.view().NbCol(), 2);
  // With ";" as separator the tab is ordinary data, so the second cell is "b", tab, "c".
  EXPECT_EQ(index.view().Record(1)->size, 3);
  // With CR as separator no row ever ends, so nothing is indexed.
  FilterInit("\r");
  // The temporary text is destroyed at the end of this statement. The checks below can still run
  // because the index holds offsets and sizes, not pointers into the text.
  Index none(BuildFilterDataIndex(Block("a{CR}{LF}b{CR}{LF}").c_str()));
  EXPECT_EQ(none.view().NbRow(), 0);
  EXPECT_EQ(none.view().NbCol(), 0);
  EXPECT_EQ(none.view().Record(0)->size, 0);
  // With LF as separator CR LF still ends a row, its LF consumed.
  FilterInit("\n");
  Index lf(BuildFilterDataIndex(Block("a{LF}b{CR}{LF}c{CR}{LF}").c_str()));
  EXPECT_EQ(lf.view().NbRow(), 2);
  EXPECT_EQ(lf.view().NbCol(), 2);
  // The bytes are a, LF, b, CR, LF, c, so "c" is at 5. An LF counted again as a separator would
  // have put an empty cell in record 2.
  EXPECT_EQ(lf.view().Record(2)->offset, 5);
}

TEST_F(CellIndexTest, FilterGetCell) {
  // A row or column below 1 returns 0 and leaves the caller's record alone, while one above the
  // counts returns 0 and zeroes size and offset. The record used is (row - 1) * NbCol + col - 1:
  // in the ragged text, (2, 2) is record 3, the "d" at 8, and (3, 2) is record 5, a spare slot
  // that still counts as found.
  const struct {
    const char *text;
    int32_t row, col;
    int16_t found;
    int32_t size, offset;  // -1: the caller's record is untouched
  } cases[] = {
      {"", 1, 1, 0, 0, 0},
      {"", 3, 7, 0, 0, 0},
      {"", 0, 1, 0, -1, -1},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 2, 1, 1, 1, 5},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 1, 2, 1, 1, 2},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 3, 1, 0, 0, 0},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 1, 3, 0, 0, 0},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", -1, 1, 0, -1, -1},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 1, 0, 0, -1, -1},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", INT32_MIN, INT32_MIN, 0, -1, -1},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", INT32_MAX, INT32_MAX, 0, 0, 0},
      // Ragged: the lookup assumes NbCol fields per row, so later cells shift.
      {"a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}", 2, 2, 1, 1, 8},
      {"a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}", 3, 1, 1, 1, 10},
      {"a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}", 3, 2, 1, 0, 0},
  };
  for (const auto &c : cases) {
    const std::string text = Block(c.text);
    Index index(BuildFilterDataIndex(text.c_str()));
    cell_info cell;
    // Each 32-bit field becomes 0x77777777, a value no case expects, so an untouched field can be
    // told from one written as zero.
    std::memset(&cell, 0x77, sizeof cell);
    EXPECT_EQ(FilterGetCell(index.view(), c.row, c.col, &cell), c.found)
        << c.text << " (" << c.row << ", " << c.col << ")";
    EXPECT_EQ(cell.size, c.size < 0 ? 0x77777777 : c.size) << c.text << " " << c.row << "," << c.col;
    EXPECT_EQ(cell.offset, c.offset < 0 ? 0x77777777 : c.offset) << c.text;
    // Only size and offset are ever written.
    EXPECT_EQ(cell.row, 0x77777777);
    EXPECT_EQ(cell.LineOffset, 0x77777777);
    EXPECT_EQ(cell.LineSize, 0x77777777);
  }
}

TEST_F(CellIndexTest, LookupBeyondTheBlockReadsZeros) {
  // A first row of 20 fields, then 29 rows of one: (30, 20) would be record
  // 599, past the 500-record block.
  std::string text;
  for (int i = 0; i < 19; ++i) text += "h\t";
  text += "h\r\n";
  for (int i = 0; i < 29; ++i) text += "7\r\n";
  Index index(BuildFilterDataIndex(text.c_str()));
  const IndexView v = index.view();
  ASSERT_EQ(v.NbRow(), 30);
  ASSERT_EQ(v.NbCol(), 20);
  ASSERT_EQ(v.bytes(), 16010u);
  // (30 - 1) * 20 + 19 = 599. The header takes one of the 500 slots, so the records run from 0 to
  // 498; record 499 would start at byte 16000 and need 32 bytes where 10 are left.
  EXPECT_EQ(v.Record(599), nullptr);
  EXPECT_NE(v.Record(498), nullptr);  // the last whole slot
  EXPECT_EQ(v.Record(499), nullptr);          // would overlap the end
  cell_info cell{};
  cell.size = cell.offset = 9;
  // The result 1 says only that row and column lie within the counts, not that a record exists.
  // The preset 9s prove that zeros are really written.
  EXPECT_EQ(FilterGetCell(v, 30, 20, &cell), 1);
  EXPECT_EQ(cell.size, 0);
  EXPECT_EQ(cell.offset, 0);
  cell.size = cell.offset = 9;
  // 2 * 20 + 14 = 54, while the text has only 49 fields, records 0 to 48.
  EXPECT_EQ(FilterGetCell(v, 3, 15, &cell), 1);  // record 54: a spare slot
  EXPECT_EQ(cell.size, 0);
  EXPECT_EQ(cell.offset, 0);
  EXPECT_EQ(FilterGetCell(v, 2, 1, &cell), 1);  // record 20: the first "7"
  // Nineteen "h" and tab pairs take 38 bytes and the last "h" with its CR LF takes 3, so the
  // second line starts at 41.
  EXPECT_EQ(cell.offset, 41);
}

// Five 32-bit fields with no padding between them, which lets the test compare whole records with
// memcmp.
struct SortRecord {
  int32_t size, offset, row, line_offset, line_size;
};

struct SortCase {
  const char *text;
  int32_t col;
  int32_t rows, cols;
  std::vector<SortRecord> records;
};

// Records are packed by rows that have the key, and `row` keeps the real row number: key 2 of the
// ragged text gives rows 1 and 3 in records 0 and 1. The line size includes CR LF, so
// "a{TAB}b{CR}{LF}" counts 5. A key column outside the first row's columns leaves the counts in
// place and adds no record.
TEST_F(CellIndexTest, SortIndexRecords) {
  const char *two = "a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}";
  const char *ragged = "a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}";
  const SortCase cases[] = {
      {two, 2, 2, 2, {{1, 2, 1, 0, 5}, {1, 7, 2, 5, 5}}},
      {two, 1, 2, 2, {{1, 0, 1, 0, 5}, {1, 5, 2, 5, 5}}},
      {two, 0, 2, 2, {}},
      {two, -1, 2, 2, {}},
      {two, 3, 2, 2, {}},
      {"", 1, 0, 0, {}},
      // Rows without the key field change no record.
      {ragged, 2, 3, 2, {{1, 2, 1, 0, 5}, {1, 10, 3, 8, 5}}},
      {ragged, 1, 3, 2, {{1, 0, 1, 0, 5}, {1, 5, 2, 5, 3}, {1, 8, 3, 8, 5}}},
      // The key before the row's end still gets the row's whole extent.
      {"ab{TAB}cde{TAB}f{CR}{LF}", 2, 1, 3, {{3, 3, 1, 0, 10}}},
      {"a{TAB}b{TAB}c{CR}{LF}d{CR}{LF}e{TAB}ff{TAB}g{TAB}h{CR}{LF}", 2, 3, 3,
       {{1, 2, 1, 0, 7}, {2, 12, 3, 10, 10}}},
      // Text after the last line end is not indexed.
      {"a{TAB}b{CR}{LF}x{TAB}y", 2, 1, 2, {{1, 2, 1, 0, 5}}},
      {"a{TAB}b{CR}{LF}x{TAB}y", 1, 1, 2, {{1, 0, 1, 0, 5}}},
      {"{CR}{LF}{TAB}q{CR}{LF}", 1, 2, 1, {{0, 0, 1, 0, 2}, {0, 2, 2, 2, 4}}},
  };
  for (const SortCase &c : cases) {
    const std::string text = Block(c.text);
    Index index(BuildSortFilterDataIndex(text.c_str(), c.col));
    ASSERT_TRUE(index);
    const IndexView v = index.view();
    EXPECT_EQ(v.bytes(), 64010u);
    EXPECT_EQ(v.NbRow(), c.rows) << c.text << " col " << c.col;
    EXPECT_EQ(v.NbCol(), c.cols) << c.text << " col " << c.col;
    size_t k = 0;
    // Runs one step past the expected records, so the slot after the last one is compared with all
    // zeros.
    for (; k <= c.records.size(); ++k) {
      const SortRecord want = k < c.records.size() ? c.records[k] : SortRecord{0, 0, 0, 0, 0};
      const cell_info *r = GetOneSortLineSize(v, static_cast<int32_t>(k + 1));
      ASSERT_NE(r, nullptr);
      // GetOneSortLineSize counts from 1 and Record from 0; both must give the same address.
      EXPECT_EQ(r, v.Record(static_cast<int64_t>(k)));
      const SortRecord got{r->size, r->offset, r->row, r->LineOffset, r->LineSize};
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << c.text << " col " << c.col << " record " << k << ": " << got.size << ","
          << got.offset << "," << got.row << "," << got.line_offset << "," << got.line_size;
      for (char b : r->reserve) EXPECT_EQ(b, 0);
    }
  }
}

TEST_F(CellIndexTest, GetOneSortLineSizeStaysInTheBlock) {
  const std::string text = Rows(3);
  Index index(BuildSortFilterDataIndex(text.c_str(), 1));
  const IndexView v = index.view();
  EXPECT_EQ(reinterpret_cast<const char *>(GetOneSortLineSize(v, 3)) - v.base(), 96);
  EXPECT_EQ(GetOneSortLineSize(v, 3)->LineOffset, 10);
  // Record 1999 ends at byte 64000 of the 64010, and record 2000 would run to 64032.
  EXPECT_NE(GetOneSortLineSize(v, 1999), nullptr);
  EXPECT_EQ(GetOneSortLineSize(v, 2000), nullptr);
  EXPECT_EQ(GetOneSortLineSize(v, 0), nullptr);  // the header is no record
  EXPECT_EQ(GetOneSortLineSize(v, -5), nullptr);
  EXPECT_EQ(GetOneSortLineSize(IndexView(), 1), nullptr);
}

TEST_F(CellIndexTest, IndexesGrowAtTheStepsLayoutGives) {
  // A block grows before it is full: 490 records still fit the first 500 slots, and the 491st adds
  // another 500. The sort index does the same at 1990 in steps of 2000, and each step costs one
  // more allocation.
  const struct {
    bool sort;
    int records;
    uint32_t bytes;
    int allocations;
  } cases[] = {
      {false, 490, 500 * 32 + 10, 1},  {false, 491, 1000 * 32 + 10, 2},
      {false, 990, 1000 * 32 + 10, 2}, {false, 991, 1500 * 32 + 10, 3},
      {true, 1990, 2000 * 32 + 10, 1}, {true, 1991, 4000 * 32 + 10, 2},
      {true, 3991, 6000 * 32 + 10, 3},
  };
  for (const auto &c : cases) {
    const std::string text = c.sort ? Rows(c.records) : Cells(c.records);
    // Reset after the text is made, so that the count covers the build alone.
    testing::ResetAllocationCalls();
    Index index(c.sort ? BuildSortFilterDataIndex(text.c_str(), 2)
                       : BuildFilterDataIndex(text.c_str()));
    ASSERT_TRUE(index);
    EXPECT_EQ(testing::AllocationCalls(), c.allocations) << c.records;
    const IndexView v = index.view();
    EXPECT_EQ(v.bytes(), c.bytes) << c.records;
    // Every record survived the moves, and the rest is zero.
    const cell_info *last = v.Record(c.records - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->size, 1);
    // Both text makers end in a one-byte cell and CR LF, which puts the last cell 3 bytes before
    // the end.
    EXPECT_EQ(last->offset, static_cast<int32_t>(text.size()) - 3);
    if (c.sort) {
      EXPECT_EQ(last->row, c.records);
      EXPECT_EQ(last->LineSize, 5);
    }
    for (int64_t k = c.records; v.Record(k) != nullptr; ++k)
      ASSERT_EQ(v.Record(k)->size | v.Record(k)->offset | v.Record(k)->row, 0) << k;
    // The ten bytes after the last whole slot belong to no record, so the loop above does not
    // reach them.
    for (uint32_t i = 32 * (static_cast<uint32_t>(v.bytes()) / 32); i < v.bytes(); ++i)
      ASSERT_EQ(v.base()[i], 0);
  }
}

TEST_F(CellIndexTest, MemoryShortageShowsTheErrorAndFreesEverything) {
  const struct {
    bool sort;
    int records;
    int fail_at;  // 1: the first allocation, 2: the first enlargement
  } cases[] = {
      {false, 10, 1}, {false, 491, 2}, {false, 991, 3},
      {true, 10, 1},  {true, 1991, 2},
  };
  for (const auto &c : cases) {
    const std::string text = c.sort ? Rows(c.records) : Cells(c.records);
    const int live = testing::LiveBlocks();
    // Armed just before the build and switched off right after it, so that no later allocation is
    // made to fail.
    testing::FailAllocation(c.fail_at);
    const HGLOBAL h = c.sort ? BuildSortFilterDataIndex(text.c_str(), 1)
                             : BuildFilterDataIndex(text.c_str());
    testing::FailAllocation(0);
    EXPECT_EQ(h, 0) << c.records << " fail at " << c.fail_at;
    // A failed enlargement must also release the block that was already filled, not only return 0.
    EXPECT_EQ(testing::LiveBlocks(), live);
    ASSERT_EQ(log_.all().size(), 1u);
    EXPECT_EQ(log_.all()[0].text, "memory error");
    EXPECT_EQ(log_.all()[0].caption, "error");
    log_.clear();
  }
}

TEST_F(CellIndexTest, LargeBlocks) {
  // 100 000 cells: an index of about 3.2 MB over a block beyond 64 KB.
  std::string text;
  for (int r = 0; r < 10000; ++r) {
    for (int c = 0; c < 10; ++c) {
      text += std::to_string(r * 10 + c);
      text += c == 9 ? "\r\n" : "\t";
    }
  }
  Index index(BuildFilterDataIndex(text.c_str()));
  ASSERT_TRUE(index);
  const IndexView v = index.view();
  EXPECT_EQ(v.NbRow(), 10000);
  EXPECT_EQ(v.NbCol(), 10);
  EXPECT_GT(v.bytes(), 3200000u);
  // Cell (r, c) holds the number (r - 1) * 10 + c - 1, so (5000, 7) must read "49996". Most of
  // these offsets lie far beyond 65535 and would come out wrong if cut to 16 bits.
  const std::pair<int32_t, int32_t> cells[] = {{1, 1}, {5000, 7}, {10000, 10}, {9999, 1}};
  for (const auto &[r, c] : cells) {
    cell_info cell{};
    ASSERT_EQ(FilterGetCell(v, r, c, &cell), 1);
    EXPECT_EQ(text.substr(static_cast<size_t>(cell.offset), static_cast<size_t>(cell.size)),
              std::to_string((r - 1) * 10 + c - 1));
  }
  Index sort(BuildSortFilterDataIndex(text.c_str(), 10));
  ASSERT_TRUE(sort);
  const cell_info *last = GetOneSortLineSize(sort.view(), 10000);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(text.substr(static_cast<size_t>(last->offset), static_cast<size_t>(last->size)), "99999");
  // The last row's extent has to end exactly at the end of the text, its CR LF included.
  EXPECT_EQ(last->LineOffset + last->LineSize, static_cast<int32_t>(text.size()));
}

}  // namespace
}  // namespace zav::cellindex_test
