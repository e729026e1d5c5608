// The one scanner of separators and line ends (scan.h) and the passes over
// it (scan.cpp), against byte-by-byte walks that apply the scanners' rules
// directly: for every separator, also CR and LF, in every form of the
// vector layer, and cut into parts as a large block is.
#include "scan.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cellwalk.h"
#include "datablock.h"
#include "simd.h"
#include "testutil.h"
#include "threads.h"

namespace zav::scan_test {
namespace {

struct Event {
  int32_t pos;
  bool eol;
  bool operator==(const Event &o) const { return pos == o.pos && eol == o.eol; }
};

// The walk the scanners were written from: at each byte the separator,
// then CR followed by LF (whose LF is then skipped).
std::vector<Event> ByteWalk(const std::string &t, size_t end, char sep) {
  std::vector<Event> out;
  for (size_t i = 0; i < end; ++i) {
    if (t[i] == sep) {
      out.push_back({static_cast<int32_t>(i), false});
    } else if (t[i] == '\r' && t[i + 1] == '\n') {
      out.push_back({static_cast<int32_t>(i), true});
      ++i;
    }
  }
  return out;
}

std::string RandomText(std::mt19937 &rng, size_t n) {
  static const char kBytes[] = {'a', 'b', '\t', ',', '\r', '\n', ' ', '7'};
  std::string t;
  while (t.size() < n) t += rng() % 6 == 0 ? std::string("\r\n") : std::string(1, kBytes[rng() % 8]);
  return t;
}

class ScanTest : public test::ZavTest {
 protected:
  void TearDown() override {
    simd::SetLevel(simd::BestLevel());
    SetMinPartBytes(size_t{1} << 20);
    test::ZavTest::TearDown();
  }
};

constexpr char kSeps[] = {'\t', ',', '\r', '\n'};
constexpr simd::Level kLevels[] = {simd::Level::kScalar, simd::Level::kSse2, simd::Level::kAvx2};

TEST_F(ScanTest, FieldEndsAreThoseOfTheByteWalk) {
  std::mt19937 rng(3);
  for (const simd::Level level : kLevels) {
    simd::SetLevel(level);
    for (int round = 0; round < 300; ++round) {
      const char sep = kSeps[round % 4];
      const std::string t = RandomText(rng, rng() % 400);
      std::vector<Event> got;
      ScanFields(
          reinterpret_cast<const unsigned char *>(t.c_str()), static_cast<int32_t>(t.size()),
          static_cast<unsigned char>(sep), [&](int32_t pos) { got.push_back({pos, false}); },
          [&](int32_t pos) { got.push_back({pos, true}); });
      std::vector<Event> want = ByteWalk(t, t.size(), sep);
      if (sep == '\r')  // a CR is then always a field break
        for (Event &e : want) e.eol = false;
      ASSERT_TRUE(got == want) << "round " << round << " sep " << int{sep};
    }
  }
}

TEST_F(ScanTest, ShapeAndRowsInOnePassForAnyCut) {
  std::mt19937 rng(5);
  for (const size_t min_part : {size_t{1} << 20, size_t{64}}) {
    SetMinPartBytes(min_part);
    ThreadsScope threads(min_part == 64 ? 5 : 1);
    for (int round = 0; round < 300; ++round) {
      const char sep = kSeps[round % 4];
      FilterInit(std::string(1, sep).c_str());
      std::string t = RandomText(rng, rng() % 2000);
      if (round % 7 == 0) t += "tail without a line end";
      // The byte walk's shape: rows up to the last line end, the fields of
      // the first row, the rows with another number of fields.
      const size_t last = t.rfind("\r\n");
      const size_t end = sep == '\r' || last == std::string::npos ? 0 : last + 2;
      int32_t rows = 0, cols = 0, ragged = 0, first_ragged = 0, fields = 1;
      for (const Event &e : ByteWalk(t, end, sep)) {
        if (!e.eol) {
          ++fields;
          continue;
        }
        if (++rows == 1) {
          cols = fields;
        } else if (fields != cols && ragged++ == 0) {
          first_ragged = rows;
        }
        fields = 1;
      }
      const TableShape shape = ShapeOf(t.c_str());
      EXPECT_EQ(shape.end, static_cast<int32_t>(end)) << round;
      EXPECT_EQ(shape.rows, rows) << round;
      EXPECT_EQ(shape.cols, cols) << round;
      const TableShape known = ShapeOf(t.c_str(), static_cast<int32_t>(t.size()));
      EXPECT_EQ(known.end, shape.end) << round;
      EXPECT_EQ(known.rows, shape.rows) << round;
      EXPECT_EQ(known.cols, shape.cols) << round;
      EXPECT_EQ(CountLineEnds(t.c_str(), static_cast<int32_t>(end)), rows) << round;

      RowShape row_shape;
      ASSERT_TRUE(ScanRowShape(t.data(), t.size(), &row_shape)) << round;
      EXPECT_EQ(row_shape.rows, rows) << round;
      EXPECT_EQ(row_shape.columns, cols) << round;
      EXPECT_EQ(row_shape.ragged_rows, ragged) << round;
      EXPECT_EQ(row_shape.first_ragged_row, first_ragged) << round;
    }
  }
}

// A zero byte anywhere, also after the last row, fails the shape pass and
// the zero check, whatever the cut.
TEST_F(ScanTest, ZeroBytesAreFoundAnywhere) {
  SetMinPartBytes(64);
  ThreadsScope threads(4);
  FilterInit("");
  std::string t;
  for (int r = 0; r < 200; ++r) t += "a\tb\tc\r\n";
  t += "tail";
  RowShape shape;
  EXPECT_TRUE(ScanRowShape(t.data(), t.size(), &shape));
  EXPECT_EQ(shape.rows, 200);
  EXPECT_FALSE(HasZeroByte(t.data(), t.size()));
  for (const size_t at : {size_t{0}, size_t{63}, size_t{64}, t.size() / 2, t.size() - 5,
                          t.size() - 1}) {
    std::string z = t;
    z[at] = 0;
    EXPECT_FALSE(ScanRowShape(z.data(), z.size(), &shape)) << at;
    EXPECT_TRUE(HasZeroByte(z.data(), z.size())) << at;
  }
}

// The end repair with a known length leaves the text CheckEndOfFile leaves,
// and says where its zero now is.
TEST_F(ScanTest, RepairWithAKnownLength) {
  for (const char *text : {"a\tb", "a\tb  ", "a\tb\r\n  ", "a\tb\n", "a\tb\t", "", "   ", "x"}) {
    for (const int32_t room : {1, 2, 3, 4, 8}) {
      const int32_t n = static_cast<int32_t>(std::strlen(text));
      std::string a(text), b(text);
      a.resize(static_cast<size_t>(n + room), '\0');
      b.resize(a.size(), '\0');
      const bool fits = CheckEndOfFile(a.data(), n + room);
      const int32_t length = RepairEnd(b.data(), n + room, n);
      EXPECT_EQ(a, b) << text << " room " << room;
      EXPECT_EQ(length >= 0, fits) << text << " room " << room;
      if (length >= 0) {
        EXPECT_EQ(length, static_cast<int32_t>(std::strlen(b.c_str()))) << text;
      }
    }
  }
}

}  // namespace
}  // namespace zav::scan_test
