// Blocks of about 1.9 GiB, near the 32-bit limit of `size` and of the
// offsets and counts kept in the cell index: the aggregates, where and
// select, the search and the cross-tab on such a block give exact results.
// Each test needs 8 GiB of available memory and is skipped without it. They
// run in the Release suite (ctest label "bigblock").
//
// Row i of the block (every field wide enough that the cell index, 32 bytes
// per cell, stays below 2 GiB as well):
//   h(i % 5) padded with '-' to 62 bytes, TAB,
//   t(i % 3) padded with '.' to 62 bytes, TAB,
//   the value: i when i % kEvery == 0, else empty, TAB,
//   the digit i % 10, CR LF.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "available.h"
#include "cellindex.h"
#include "datablock.h"
#include "ranges.h"
#include "sqlfilter.h"
#include "testing.h"
#include "threads.h"
#include "zavlib.h"

namespace {

constexpr int64_t kTarget = int64_t{1900} << 20;  // bytes of rows
constexpr int64_t kEvery = 1000003;
constexpr int64_t kNeed = int64_t{8} << 30;

int16_t Quiet(void *ctx, const char *, const char *, uint32_t) {
  ++*static_cast<int *>(ctx);
  return 1;
}

// `first`, the number, then `pad` up to `width` bytes.
std::string Padded(char first, int64_t n, size_t width, char pad) {
  std::string s(1, first);
  s.append(std::to_string(n));
  s.append(width - s.size(), pad);
  return s;
}
std::string Head(int64_t i) { return Padded('h', i % 5, 62, '-'); }
std::string Title(int64_t i) { return Padded('t', i % 3, 62, '.'); }
std::string Value(int64_t i) { return i % kEvery == 0 ? std::to_string(i) : std::string(); }

// The host's buffer: the rows, their zero and `spare` bytes.
class BigBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    const int64_t avail = AvailableBytes();
    if (avail < kNeed)
      GTEST_SKIP() << "a block of 1.9 GiB needs 8 GiB of available memory; "
                   << (avail >> 20) << " MiB are available";
    ZavSetMessageHook(Quiet, &messages_);
    live_ = zav::testing::LiveBlocks();
  }
  void TearDown() override {
    ZavSetMessageHook(nullptr, nullptr);
    if (!IsSkipped()) {
      EXPECT_EQ(zav::testing::LiveBlocks(), live_);
    }
  }
  // Fills the buffer; the rows end before kTarget bytes.
  void Fill(size_t spare) {
    buffer_.clear();
    buffer_.shrink_to_fit();
    buffer_.reserve(static_cast<size_t>(kTarget + 64) + spare);
    rows_ = 0;
    std::string row;
    for (;;) {
      row = Head(rows_);
      row += '\t';
      row += Title(rows_);
      row += '\t';
      row += Value(rows_);
      row += '\t';
      row += static_cast<char>('0' + rows_ % 10);
      row += "\r\n";
      if (static_cast<int64_t>(buffer_.size() + row.size()) > kTarget) break;
      buffer_.insert(buffer_.end(), row.begin(), row.end());
      ++rows_;
    }
    length_ = static_cast<int64_t>(buffer_.size());
    buffer_.resize(buffer_.size() + 1 + spare, 0);
  }
  char *data() { return buffer_.data(); }
  int32_t size() const { return static_cast<int32_t>(buffer_.size()); }

  std::vector<char> buffer_;
  int64_t rows_ = 0, length_ = 0;
  int messages_ = 0;
  int live_ = 0;
};

TEST_F(BigBlock, Aggregates) {
  Fill(64);
  int64_t sum = 0;
  for (int64_t i = 0; i < rows_; ++i) sum += i % 10;
  // Cells of value 0 whose text is "0" count too: every row counts.
  const std::string table(data(), static_cast<size_t>(length_));
  using Fn = double (*)(char *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *);
  const struct {
    Fn fn;
    double want;
  } cases[] = {{ZAVGETSUM_C, static_cast<double>(sum)},
               {ZAVGETMAX_C, 9.0},
               {ZAVGETMIN_C, 0.0},
               {ZAVGETAVERAGE_C, static_cast<double>(sum) / static_cast<double>(rows_)}};
  for (const auto &c : cases) {
    if (&c != cases) std::memcpy(data(), table.data(), table.size() + 1);
    EXPECT_DOUBLE_EQ(c.fn(data(), size(), 0, 4, 0, 4, ""), c.want);
    char want[64];
    std::snprintf(want, sizeof want, "%f\r\n", c.want);
    EXPECT_STREQ(data(), want);
  }
  // A rectangle that ends at the last row, by its number.
  std::memcpy(data(), table.data(), table.size() + 1);
  const int32_t last = static_cast<int32_t>(rows_);
  EXPECT_DOUBLE_EQ(ZAVGETMAX_C(data(), size(), last - 1, 3, last, 4, ""),
                   std::max<double>((rows_ - 1) % 10, (rows_ - 2) % 10));
  EXPECT_EQ(messages_, 0);
}

TEST_F(BigBlock, WhereAndSelect) {
  Fill(0);
  std::string want;
  int64_t kept = 0;
  for (int64_t i = 0; i < rows_; ++i)
    if (i % 10 == 7) {
      want.append("7\t").append(Value(i)).append("\t").append(Head(i)).append("\r\n");
      ++kept;
    }
  char order[] = "";
  EXPECT_EQ(ZAVSQLFILTER_C(data(), size(), "4,3,1", order, "4 = 7", "", ""), 3);
  EXPECT_EQ(std::strlen(data()), want.size());
  EXPECT_TRUE(std::string(data()) == want) << "kept " << kept << " rows";
  EXPECT_EQ(messages_, 0);
}

TEST_F(BigBlock, Search) {
  Fill(1 << 20);
  // Each value is a number that no other cell holds whole: one hit each.
  std::string want;
  int64_t hits = 0;
  for (int64_t i = 0; i < rows_; i += kEvery) {
    if (i == 0) continue;
    want.append(std::to_string(i + 1)).append("\t3\r\n");
    ++hits;
  }
  const int64_t last = (rows_ - 1) / kEvery * kEvery;
  ASSERT_GT(last, 0);
  // Whole-cell search for the last value: found in its row only.
  const std::string text = std::to_string(last);
  EXPECT_EQ(ZAVSEARCHSTRING_C(data(), size(), text.c_str(), 1, 1, 0, ""), 1);
  EXPECT_EQ(std::string(data()), std::to_string(last + 1) + "\t3\r\n");
  // Every value, by a text in every value cell and nowhere else: the
  // column 3 cells from row 2 on that are not empty. Column order visits
  // column 3 after columns 1 and 2.
  Fill(1 << 20);
  EXPECT_EQ(ZAVSEARCHSTRING_C(data(), size(), "", 2, 3, 1 | 4, ""), hits + rows_ - 1);
  EXPECT_EQ(messages_, 0);
}

TEST_F(BigBlock, CrossTab) {
  Fill(64);
  // Headings h0..h4 and titles t0..t2 in order of first occurrence; values
  // newest first.
  std::vector<std::vector<std::string>> cell(5, std::vector<std::string>(3));
  for (int64_t i = 0; i < rows_; ++i) {
    const std::string v = Value(i);
    if (v.empty()) continue;
    std::string &c = cell[static_cast<size_t>(i % 5)][static_cast<size_t>(i % 3)];
    c = c.empty() ? v : std::string(v).append(",").append(c);
  }
  std::string body;
  for (int h = 0; h < 5; ++h) {
    body += Head(h);
    for (int t = 0; t < 3; ++t) body.append("\t").append(cell[static_cast<size_t>(h)][static_cast<size_t>(t)]);
    body += "\t\r\n";
  }
  const uint16_t handle = ZAVCROSSTAB_C(data(), size(), 1, "", 2, "", 3, "");
  ASSERT_NE(handle, 0);
  EXPECT_EQ(std::string(data()), body);
  std::vector<char> title(static_cast<size_t>(ZAVFILTERGETDATASIZE_C(handle)), 0);
  ZAVFILTERGETDATA_C(title.data(), static_cast<int32_t>(title.size()), handle);
  EXPECT_EQ(std::string(title.data()),
            std::string("\t").append(Title(0)).append("\t").append(Title(1)).append("\t")
                .append(Title(2)).append("\r\n"));
  EXPECT_EQ(messages_, 0);
}

// 70 million one-byte cells: their index records would take more than
// 2^31 bytes, beyond the largest index block. The builder stops at that
// limit and reports the memory error, and nothing is left allocated. Needs
// no more than a few GiB, but runs here with the other large cases. (The
// filter's sort index stops at the same limit through the same builder.)
// The template fill, which reads the cells in place with no index, still
// rewrites such a block, as the chart ranges read theirs.
TEST_F(BigBlock, CellIndexPastTwoGiBOfRecords) {
  std::string row;
  for (int c = 0; c < 999; ++c) row += "a\t";
  row += "a\r\n";
  constexpr int kRows = 70000;
  buffer_.clear();
  buffer_.reserve(row.size() * kRows + 1);
  for (int r = 0; r < kRows; ++r) buffer_.insert(buffer_.end(), row.begin(), row.end());
  buffer_.push_back(0);
  std::string expected(buffer_.data(), buffer_.size());
  zav::FilterInit("");
  {
    zav::Index index(zav::BuildFilterDataIndex(data()));
    EXPECT_FALSE(index);
  }
  EXPECT_EQ(messages_, 1);
  {
    // The legends of the last row, read with no index.
    const char *legends[2] = {};
    zav::GlobalBlock texts;
    int16_t count = 0;
    ASSERT_EQ(zav::GetGSWLegend(data(), legends, &texts, zav::cell_coord{1000, 1},
                                zav::cell_coord{999, 1}, kRows, &count),
              1);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(legends[0], "a");
    EXPECT_STREQ(legends[1], "a");
  }
  EXPECT_EQ(ZAVTEMPLATE_C(data(), "U", size(), 1, 1, 2, 2, ""), 1);
  EXPECT_EQ(messages_, 1);
  for (const size_t at : {size_t{0}, size_t{2}, row.size(), row.size() + 2}) expected[at] = 'A';
  EXPECT_TRUE(std::memcmp(expected.data(), data(), expected.size()) == 0);
}

// The filter's sort index stops at the same limit: more records than 2 GiB
// of it holds fail the order by with the memory error, whether the rows
// are sorted through the index (threads) or walked without one (one thread
// over a text read in place), with the same block after.
TEST_F(BigBlock, OrderByPastTwoGiBOfSortRecords) {
  constexpr int64_t kRows = 67200000;  // 32-byte records past 2 GiB
  const std::string source = [] {
    std::string text;
    text.reserve(static_cast<size_t>(kRows) * 3);
    for (int64_t r = 0; r < kRows; ++r) text += "a\r\n";
    return text;
  }();
  std::vector<char> after_one_thread;
  for (const int32_t threads : {1, 4}) {
    buffer_.assign(source.size() + 64, 'q');
    messages_ = 0;
    zav::ThreadsScope scope(threads);
    char order[] = "1";
    EXPECT_EQ(zav::ZavSqlFilter_C(data(), size(), "", order, "", "\t", "",
                                  static_cast<int32_t>(source.size()), source.data()),
              0)
        << threads << " threads";
    EXPECT_EQ(messages_, 2) << threads << " threads";
    if (threads == 1)
      after_one_thread = buffer_;
    else
      EXPECT_TRUE(buffer_ == after_one_thread);
  }
}

}  // namespace
