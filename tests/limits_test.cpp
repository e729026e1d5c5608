// Arithmetic at its limits, small enough for the sanitized suite: a `size`
// of INT32_MAX (work blocks of size + 10 bytes, offsets against the end of
// the buffer), counts past 32767 where the result or a count passes through
// 16 bits on the way (chart sides, hit counts, cross-tab lines and the
// result handle's size), and a block whose cell index would outgrow a
// 32-bit block size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart_support.h"

namespace zav::test::limits_test {
namespace {

// A host buffer whose `size` is INT32_MAX: pages are taken only where they
// are written, so a few bytes of text and a guard after the end cost little.
class MaxBuffer {
 public:
  static constexpr size_t kGuard = 64;
  // A 32-bit process has no block of 2 GiB and more; it gets none.
  MaxBuffer() {
    if constexpr (sizeof(void *) >= 8) {
      bytes_ = static_cast<char *>(std::calloc(size_t{INT32_MAX} + kGuard, 1));
      if (bytes_ != nullptr) std::memset(bytes_ + INT32_MAX, 0x5a, kGuard);
    }
  }
  ~MaxBuffer() { std::free(bytes_); }
  MaxBuffer(const MaxBuffer &) = delete;
  MaxBuffer &operator=(const MaxBuffer &) = delete;
  bool ok() const { return bytes_ != nullptr; }
  // Puts `text` and zeros after it over what an earlier call left.
  char *Hold(const std::string &text) {
    std::memset(bytes_, 0, std::max(held_, text.size()) + 1);
    std::memcpy(bytes_, text.data(), text.size());
    held_ = text.size();
    return bytes_;
  }
  bool GuardIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes_[size_t{INT32_MAX} + i] != 0x5a) return false;
    return true;
  }
  void Grew(size_t n) { held_ = std::max(held_, n); }

 private:
  char *bytes_ = nullptr;
  size_t held_ = 0;
};

const char kTable[] = "b{TAB}2{TAB}x{CR}{LF}a{TAB}1{TAB}y{CR}{LF}c{TAB}3{TAB}x{CR}{LF}";

class LimitsTest : public ChartTest {};

TEST_F(LimitsTest, SizeOfInt32Max) {
  if (sizeof(void *) < 8) GTEST_SKIP() << "a 32-bit process has no 2 GiB block";
  MaxBuffer buf;
  ASSERT_TRUE(buf.ok()) << "no 2 GiB of address space";
  const int32_t size = INT32_MAX;
  const std::string table = Block(kTable);

  EXPECT_EQ(ZAVGETSUM_C(buf.Hold(table), size, 0, 2, 0, 2, ""), 6.0);
  EXPECT_EQ(ZAVSEARCHSTRING_C(buf.Hold(table), size, "x", 1, 1, 0, ""), 2);

  char order[] = "2 desc integer";
  char *p = buf.Hold(table);
  EXPECT_EQ(ZAVSQLFILTER_C(p, size, "distinct 3,1", order, "2 < 3", "", ""), 2);
  EXPECT_EQ(std::string(p), Block("x{TAB}b{CR}{LF}y{TAB}a{CR}{LF}"));
  buf.Grew(table.size());

  p = buf.Hold(table);
  const uint16_t h = ZAVCROSSTAB_C(p, size, 3, "", 1, "", 2, "");
  ASSERT_NE(h, 0);
  EXPECT_EQ(std::string(p), Block("x{TAB}2{TAB}{TAB}3{TAB}{CR}{LF}y{TAB}{TAB}1{TAB}{TAB}{CR}{LF}"));
  char title[32] = {};
  ZAVFILTERGETDATA_C(title, sizeof title, h);
  EXPECT_EQ(std::string(title), Block("{TAB}b{TAB}a{TAB}c{CR}{LF}"));

  std::string row = Block("n{TAB}0{TAB}z{CR}{LF}");
  p = buf.Hold(table);
  EXPECT_EQ(ZAVINSERTROW_C(p, size, 2, row.data(), static_cast<int32_t>(row.size() + 1), 1, ""), 1);
  EXPECT_EQ(std::string(p), Block("b{TAB}2{TAB}x{CR}{LF}n{TAB}0{TAB}z{CR}{LF}a{TAB}1{TAB}y{CR}{LF}"
                                  "c{TAB}3{TAB}x{CR}{LF}"));
  p = buf.Hold(table);
  EXPECT_EQ(ZAVINSERTCONSTCOL_C(p, size, "k", 2, 1, 0, ""), 1);
  EXPECT_EQ(std::string(p), Block("k{TAB}b{TAB}2{TAB}x{CR}{LF}k{TAB}a{TAB}1{TAB}y{CR}{LF}"
                                  "k{TAB}c{TAB}3{TAB}x{CR}{LF}"));
  buf.Grew(table.size() + 6);
  p = buf.Hold(table);
  EXPECT_EQ(ZAVMATRIXTRANSPOSE_C(p, size, ""), 1);
  EXPECT_EQ(std::string(p), Block("b{TAB}a{TAB}c{CR}{LF}2{TAB}1{TAB}3{CR}{LF}x{TAB}y{TAB}x{CR}{LF}"));
  EXPECT_TRUE(buf.GuardIntact());
  EXPECT_TRUE(log_.all().empty());
}

// Results and counts beyond 16 bits: 40000 hits, 40000 cross-tab lines,
// and a title line of more than 64 KB fetched through the result handle.
TEST_F(LimitsTest, CountsPast32767) {
  constexpr int kRows = 40000;
  std::string table;
  for (int r = 0; r < kRows; ++r)
    table.append("r").append(std::to_string(r)).append("\tt").append(std::to_string(r % 3))
        .append("\tv").append(std::to_string(r)).append("\r\n");
  GuardedBuffer search = GuardedBuffer::WithRoom(table, 0);
  EXPECT_EQ(ZAVSEARCHSTRING_C(search.data(), search.size(), "v", 1, 1, 4, ""), kRows);
  EXPECT_TRUE(search.GuardIntact());

  GuardedBuffer lines = GuardedBuffer::WithRoom(table, 0);
  uint16_t h = ZAVCROSSTAB_C(lines.data(), lines.size(), 1, "", 2, "", 3, "");
  ASSERT_NE(h, 0);
  const std::string body = lines.text();
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), kRows);
  EXPECT_EQ(body.substr(body.size() - 18), "r39999\tv39999\t\t\t\r\n");
  char small[32] = {};
  ZAVFILTERGETDATA_C(small, sizeof small, h);
  EXPECT_EQ(std::string(small), "\tt0\tt1\tt2\r\n");
  EXPECT_TRUE(lines.GuardIntact());

  // One heading, 40000 titles: (r, t, v) read as heading t, title r.
  GuardedBuffer wide = GuardedBuffer::WithRoom(table, 0);
  h = ZAVCROSSTAB_C(wide.data(), wide.size(), 2, "t0", 1, "", 3, "");
  ASSERT_NE(h, 0);
  const int32_t title_size = ZAVFILTERGETDATASIZE_C(h);
  EXPECT_GT(title_size, 65536);
  std::vector<char> title(static_cast<size_t>(title_size), 0);
  ZAVFILTERGETDATA_C(title.data(), title_size, h);
  EXPECT_EQ(std::strlen(title.data()) + 1, static_cast<size_t>(title_size));
  EXPECT_EQ(std::string(title.data()).substr(0, 7), "\tr0\tr1\t");
  const std::string one = wide.text();
  EXPECT_EQ(std::count(one.begin(), one.end(), '\t'), kRows + 1);
  EXPECT_TRUE(wide.GuardIntact());
  EXPECT_TRUE(log_.all().empty());
}

// The chart component takes the sides of a range as 16-bit numbers: 32767
// rows are drawn, 32768 are refused without reaching it.
TEST_F(LimitsTest, ChartSidesAt32767) {
  std::string table;
  for (int r = 1; r <= 32768; ++r) table.append(std::to_string(r % 10)).append("\r\n");
  for (const int rows : {32767, 32768}) {
    SCOPED_TRACE(rows);
    std::string block = table;
    block.push_back(0);
    std::string range = "A1:A" + std::to_string(rows);
    standin_.Clear();
    const int32_t r = ZAVLINECHART_C(block.data(), static_cast<int32_t>(block.size()),
                                     range.data(), "A", "", 0, "", "", "", 0, nullptr, "");
    const std::vector<std::string> amp = CallsOf(Calls(), "AGAmp(");
    if (rows == 32767) {
      EXPECT_EQ(r, 1);
      ASSERT_EQ(amp.size(), 1u);
      EXPECT_EQ(amp[0].substr(0, 15), "AGAmp(32767, 1,");
      EXPECT_EQ(CallsOf(Calls(), "AGLabels(").size(), 1u);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(amp.empty());
    }
  }
  EXPECT_TRUE(log_.all().empty());
}

}  // namespace
}  // namespace zav::test::limits_test
