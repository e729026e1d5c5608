// The modern API of zav.h: statuses and their texts, sizes needed, no
// message and no state between calls, and the legacy exports' last status,
// their re-entrant hooks and their calls side by side on several threads.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "datablock.h"
#include "sqlfilter.h"
#include "testutil.h"
#include "threads.h"
#include "zav.h"

namespace zav::zav_api_test {
namespace {

using test::Block;

class ZavApiTest : public test::ZavTest {};

// A table in a buffer with `spare` bytes of room after its text, and guard
// bytes after the capacity.
struct Buffer {
  Buffer(const std::string &text, size_t spare) : length(text.size()), capacity(text.size() + spare) {
    bytes.assign(capacity + 16, '\x5a');
    std::memcpy(bytes.data(), text.data(), text.size());
    if (spare > 0) bytes[length] = 0;  // the legacy exports need it
  }
  char *data() { return bytes.data(); }
  std::string text() const { return std::string(bytes.data()); }
  bool guard_intact() const {
    for (size_t i = capacity; i < bytes.size(); ++i)
      if (bytes[i] != '\x5a') return false;
    return true;
  }
  std::vector<char> bytes;
  size_t length, capacity;
};

const std::string kSales = Block(
    "north{TAB}3{TAB}x{CR}{LF}south{TAB}5{TAB}y{CR}{LF}east{TAB}x{TAB}z{CR}{LF}west{TAB}-2{TAB}y{CR}{LF}");

TEST_F(ZavApiTest, StatsInOnePass) {
  Buffer b(kSales, 8);
  zav_stats_result s{};
  zav_result r{};
  const zav_rect column2{0, 2, 0, 2};
  ASSERT_EQ(zav_stats(b.data(), b.length, b.capacity, &column2, nullptr, &s, &r), ZAV_OK);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.sum, 6.0);
  EXPECT_EQ(s.average, 2.0);
  EXPECT_EQ(s.min, -2.0);
  EXPECT_EQ(s.max, 5.0);
  EXPECT_EQ(b.text(), kSales) << "statistics leave the table as it is";
  EXPECT_EQ(r.length, kSales.size());
  const zav_rect column3{0, 3, 0, 3};
  ASSERT_EQ(zav_stats(b.data(), b.length, b.capacity, &column3, nullptr, &s, &r), ZAV_OK);
  EXPECT_EQ(s.count, 0) << "no number in the range";
  EXPECT_EQ(s.sum, 0.0);
}

// A table read in parts: each part's cells are added to the statistics of
// those before, in the order of one pass, so the sum rounds as that pass's
// (parts summed apart and then added would give another sum here), and
// min and max keep the first of equal values across parts. Large tables
// take the parallel walk, which must continue from the carried state too.
TEST_F(ZavApiTest, StatsContinueAcrossParts) {
  std::string first, second, whole;
  for (int i = 0; i < 200000; ++i) {
    const std::string v = i % 1000 == 0 ? "1e16" : (i % 1000 == 999 ? "-1e16" : "1");
    (i < 150500 ? first : second) += "r\t" + v + "\r\n";
  }
  whole = first + second;
  const zav_options threads{0, 4, 0};
  SetMinPartBytes(64);  // parts of a few rows: the walk runs side by side
  for (const zav_options *o : {static_cast<const zav_options *>(nullptr), &threads}) {
    Buffer all(whole, 8), a(first, 8), b(second, 8);
    const zav_rect column2{0, 2, 0, 2};
    zav_stats_result one{}, parts{};
    ASSERT_EQ(zav_stats(all.data(), all.length, all.capacity, &column2, o, &one, nullptr), ZAV_OK);
    ASSERT_EQ(zav_stats_continue(a.data(), a.length, a.capacity, &column2, o, &parts, nullptr),
              ZAV_OK);
    const double apart = parts.sum;
    ASSERT_EQ(zav_stats_continue(b.data(), b.length, b.capacity, &column2, o, &parts, nullptr),
              ZAV_OK);
    zav_stats_result second_only{};
    ASSERT_EQ(zav_stats(b.data(), b.length, b.capacity, &column2, o, &second_only, nullptr),
              ZAV_OK);
    EXPECT_NE(apart + second_only.sum, one.sum) << "the table does not tell the orders apart";
    EXPECT_EQ(parts.count, one.count);
    EXPECT_EQ(parts.sum, one.sum);
    EXPECT_EQ(parts.average, one.average);
    EXPECT_EQ(parts.min, one.min);
    EXPECT_EQ(parts.max, one.max);
  }
  SetMinPartBytes(size_t{1} << 20);
  // A zeroed record is a new pass; a NULL one is refused.
  Buffer t(kSales, 8);
  const zav_rect column2{0, 2, 0, 2};
  zav_stats_result s{};
  ASSERT_EQ(zav_stats_continue(t.data(), t.length, t.capacity, &column2, nullptr, &s, nullptr),
            ZAV_OK);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.min, -2.0);
  EXPECT_EQ(s.max, 5.0);
  EXPECT_EQ(zav_stats_continue(t.data(), t.length, t.capacity, &column2, nullptr, nullptr, nullptr),
            ZAV_BAD_ARGUMENT);
}

// The shape as the operations read it: rows that end with CR LF, the first
// row's fields, and the rows with another number of fields, for random
// tables of separators, lone CRs and LFs, against a byte-by-byte count.
TEST_F(ZavApiTest, TableShapeAgreesWithAByteByByteCount) {
  std::mt19937 rng(11);
  const char seps[] = {'\t', ',', '\n', '\r'};
  const char bytes[] = {'a', 'b', '\t', ',', '\r', '\n', ' '};
  for (int round = 0; round < 400; ++round) {
    const char sep = seps[round % 4];
    std::string t;
    const int n = static_cast<int>(rng() % 300);
    for (int k = 0; k < n; ++k) t += rng() % 5 == 0 ? std::string("\r\n") : std::string(1, bytes[rng() % 7]);
    zav_shape want{0, 0, 0, 0};
    if (sep != '\r') {
      size_t end = t.rfind("\r\n");
      end = end == std::string::npos ? 0 : end + 2;
      int32_t fields = 1;
      for (size_t k = 0; k < end; ++k) {
        if (t[k] == sep) {
          ++fields;
        } else if (t[k] == '\r' && t[k + 1] == '\n') {
          if (++want.rows == 1)
            want.columns = fields;
          else if (fields != want.columns && want.ragged_rows++ == 0)
            want.first_ragged_row = want.rows;
          fields = 1;
          ++k;
        }
      }
    }
    // The same shape when the host says that it has checked the text.
    for (const uint32_t flags : {0u, uint32_t{ZAV_TEXT_CHECKED}}) {
      const zav_options o{sep, 1, flags};
      zav_shape got{-1, -1, -1, -1};
      ASSERT_EQ(zav_table_shape(t.data(), t.size(), &o, &got), ZAV_OK);
      EXPECT_EQ(got.rows, want.rows) << round;
      EXPECT_EQ(got.columns, want.columns) << round;
      EXPECT_EQ(got.ragged_rows, want.ragged_rows) << round;
      EXPECT_EQ(got.first_ragged_row, want.first_ragged_row) << round;
    }
  }
  zav_shape shape;
  const std::string with_zero("a\0b\r\n", 5);
  EXPECT_EQ(zav_table_shape(with_zero.data(), with_zero.size(), nullptr, &shape), ZAV_BAD_INPUT);
  EXPECT_EQ(zav_table_shape(nullptr, 0, nullptr, &shape), ZAV_OK);
  EXPECT_EQ(shape.rows, 0);
}

// Each failure's text is the message that the legacy export shows for it.
TEST_F(ZavApiTest, StatusTextsAreTheLegacyMessages) {
  struct Case {
    std::function<zav_status(Buffer &)> modern;
    std::function<void(Buffer &)> legacy;
    zav_status status;
  };
  const auto stats = [](zav_rect rect) {
    return [rect](Buffer &b) {
      zav_stats_result s;
      return zav_stats(b.data(), b.length, b.capacity, &rect, nullptr, &s, nullptr);
    };
  };
  const auto sum = [](int32_t a, int32_t b2, int32_t c, int32_t d) {
    return [=](Buffer &b) {
      ZAVGETSUM_C(b.data(), static_cast<int32_t>(b.capacity), a, b2, c, d, "");
    };
  };
  const std::string long_word(300, '1');
  const Case cases[] = {
      {stats({-1, 0, 0, 0}), sum(-1, 0, 0, 0), ZAV_BAD_RANGE},
      {stats({3, 0, 2, 0}), sum(3, 0, 2, 0), ZAV_START_ROW_AFTER_END},
      {stats({1, 3, 1, 2}), sum(1, 3, 1, 2), ZAV_START_COL_AFTER_END},
      {stats({0, 1, 2, 1}), sum(0, 1, 2, 1), ZAV_END_ROW_NOT_ZERO},
      {stats({1, 0, 1, 2}), sum(1, 0, 1, 2), ZAV_END_COL_NOT_ZERO},
      {[](Buffer &b) {
         return zav_search(b.data(), b.length, b.capacity, "x", 0, 1, 0, nullptr, nullptr,
                           nullptr);
       },
       [](Buffer &b) {
         ZAVSEARCHSTRING_C(b.data(), static_cast<int32_t>(b.capacity), "x", 0, 1, 0, "");
       },
       ZAV_BAD_CELL},
      {[](Buffer &b) {
         return zav_template(b.data(), b.length, b.capacity, "X",
                             std::array<zav_rect, 1>{zav_rect{5, 0, 1, 0}}.data(), nullptr,
                             nullptr);
       },
       [](Buffer &b) {
         ZAVTEMPLATE_C(b.data(), "X", static_cast<int32_t>(b.capacity), 5, 0, 1, 0, "");
       },
       ZAV_BAD_TEMPLATE_ROWS},
      {[](Buffer &b) {
         return zav_template(b.data(), b.length, b.capacity, "X",
                             std::array<zav_rect, 1>{zav_rect{0, 1000, 0, 1000}}.data(), nullptr,
                             nullptr);
       },
       [](Buffer &b) {
         ZAVTEMPLATE_C(b.data(), "X", static_cast<int32_t>(b.capacity), 0, 1000, 0, 1000, "");
       },
       ZAV_BAD_TEMPLATE_COLUMNS},
      {[&](Buffer &b) {
         return zav_filter(b.data(), b.length, b.capacity, "", long_word.c_str(), "", nullptr,
                           nullptr, nullptr);
       },
       [&](Buffer &b) {
         std::string order = long_word;
         ZAVSQLFILTER_C(b.data(), static_cast<int32_t>(b.capacity), "", order.data(), "", "", "");
       },
       ZAV_ORDER_WORD_TOO_LONG},
      {[](Buffer &b) {
         return zav_filter(b.data(), b.length, b.length + 1, "1,1,1", "", "", nullptr, nullptr,
                           nullptr);
       },
       [](Buffer &b) {
         char order[] = "";
         ZAVSQLFILTER_C(b.data(), static_cast<int32_t>(b.length + 1), "1,1,1", order, "", "",
                        "");
       },
       ZAV_NO_FIT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(zav_status_text(c.status));
    Buffer modern(kSales, 8);
    log_.clear();
    EXPECT_EQ(c.modern(modern), c.status);
    EXPECT_TRUE(log_.all().empty()) << "the modern API shows no message";
    EXPECT_EQ(modern.text(), kSales);
    Buffer legacy(kSales, 8);
    c.legacy(legacy);
    EXPECT_EQ(ZavGetLastError(), c.status);
    ASSERT_EQ(log_.texts().size(), 1u);
    EXPECT_EQ(log_.texts()[0], zav_status_text(c.status));
  }
  EXPECT_STREQ(zav_status_text(ZAV_NO_MEMORY), "memory error");
  EXPECT_STREQ(zav_status_text(ZAV_NO_FIT), "result does not fit in buffer");
  EXPECT_STREQ(zav_status_text(ZAV_BAD_INPUT), "invalid data block");
}

// A result that does not fit names the capacity it needs, and that capacity
// is exactly enough.
TEST_F(ZavApiTest, NoFitGivesTheCapacityNeeded) {
  using Op = std::function<zav_status(Buffer &, zav_result *)>;
  const std::string table = Block("a{TAB}b{TAB}c{TAB}d{CR}{LF}");
  const std::string source = Block("long text{CR}{LF}");
  const Op ops[] = {
      [](Buffer &b, zav_result *r) { return zav_transpose(b.data(), b.length, b.capacity, nullptr, r); },
      [](Buffer &b, zav_result *r) {
        return zav_filter(b.data(), b.length, b.capacity, "1,2,3,4,1,2,3,4", "", "", nullptr,
                          nullptr, r);
      },
      [&](Buffer &b, zav_result *r) {
        return zav_insert_column(b.data(), b.length, b.capacity, 2, source.data(),
                                 source.size(), 0, nullptr, r);
      },
      [](Buffer &b, zav_result *r) {
        return zav_template(b.data(), b.length, b.capacity, "(XX)-XX", nullptr, nullptr, r);
      },
      [](Buffer &b, zav_result *r) {
        return zav_search(b.data(), b.length, b.capacity, "", 1, 1, ZAV_SEARCH_PART, nullptr,
                          nullptr, r);
      },
  };
  for (size_t i = 0; i < std::size(ops); ++i) {
    SCOPED_TRACE(i);
    Buffer tight(table, 1);
    zav_result r{};
    ASSERT_EQ(ops[i](tight, &r), ZAV_NO_FIT);
    EXPECT_EQ(tight.text(), table);
    EXPECT_TRUE(tight.guard_intact());
    ASSERT_GT(r.needed, table.size() + 1);
    Buffer short_by_one(table, r.needed - table.size() - 1);
    EXPECT_EQ(ops[i](short_by_one, nullptr), ZAV_NO_FIT);
    const size_t needed = r.needed;
    Buffer enough(table, needed - table.size());
    ASSERT_EQ(ops[i](enough, &r), ZAV_OK);
    EXPECT_EQ(r.length + 1, needed);
    EXPECT_EQ(r.needed, 0u);
    EXPECT_EQ(enough.text().size(), r.length);
    EXPECT_TRUE(enough.guard_intact());
  }
}

TEST_F(ZavApiTest, TablesThatAreRefused) {
  std::string with_zero = "a\tb\r\n";
  with_zero[1] = 0;
  std::vector<char> buf(with_zero.begin(), with_zero.end());
  buf.resize(32, 0);
  zav_stats_result s;
  EXPECT_EQ(zav_stats(buf.data(), with_zero.size(), buf.size(), nullptr, nullptr, &s, nullptr),
            ZAV_BAD_INPUT);
  char exact[] = {'a', 'b'};
  EXPECT_EQ(zav_transpose(exact, 2, 2, nullptr, nullptr), ZAV_BAD_INPUT) << "no room for a zero";
  EXPECT_EQ(zav_transpose(nullptr, 0, 10, nullptr, nullptr), ZAV_BAD_INPUT);
  char table[16] = "a\r\n";
  const zav_options unknown_flag{0, 1, 0x80};
  EXPECT_EQ(zav_transpose(table, 3, sizeof table, &unknown_flag, nullptr), ZAV_BAD_ARGUMENT);
  EXPECT_EQ(zav_insert_row(table, 3, sizeof table, 0, "x\r\n", 3, 1, nullptr, nullptr),
            ZAV_BAD_POSITION);
  EXPECT_EQ(zav_insert_row(table, 3, sizeof table, 1, nullptr, 3, 1, nullptr, nullptr),
            ZAV_BAD_INPUT);
  EXPECT_TRUE(log_.all().empty());
}

// The separator travels with the call: the thread's separator is the same
// before and after, and a call with another separator reads the table with it.
TEST_F(ZavApiTest, SeparatorTravelsWithTheCall) {
  FilterInit("|");
  const std::string table = "1;2\r\n3;4\r\n";
  Buffer b(table, 8);
  zav_stats_result s;
  const zav_options semicolon{';', 0, 0};
  ASSERT_EQ(zav_stats(b.data(), b.length, b.capacity, nullptr, &semicolon, &s, nullptr), ZAV_OK);
  EXPECT_EQ(s.count, 4);
  ASSERT_EQ(zav_stats(b.data(), b.length, b.capacity, nullptr, nullptr, &s, nullptr), ZAV_OK);
  EXPECT_EQ(s.count, 2) << "TAB by default: one field per row, read from its leading digit";
  EXPECT_EQ(TAB[0], '|');
  Buffer t(table, 8);
  ASSERT_EQ(zav_transpose(t.data(), t.length, t.capacity, &semicolon, nullptr), ZAV_OK);
  EXPECT_EQ(t.text(), "1;3\r\n2;4\r\n");
}

TEST_F(ZavApiTest, FilterSearchInsertCrossTab) {
  Buffer f(kSales, 8);
  int32_t columns = 0;
  zav_result r{};
  ASSERT_EQ(zav_filter(f.data(), f.length, f.capacity, "1", " 2 desc integer ", "2>0", nullptr,
                       &columns, &r),
            ZAV_OK);
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(f.text(), Block("south{CR}{LF}north{CR}{LF}"));

  Buffer s(kSales, 8);
  int32_t hits = -1;
  ASSERT_EQ(zav_search(s.data(), s.length, s.capacity, "zz", 1, 1, 0, nullptr, &hits, nullptr),
            ZAV_OK);
  EXPECT_EQ(hits, 0) << "no hit is a result, not a failure";
  EXPECT_EQ(s.text(), "");

  const std::string source = Block("new{CR}{LF}");
  Buffer i(Block("a{CR}{LF}b{CR}{LF}"), 16);
  ASSERT_EQ(zav_insert_row(i.data(), i.length, i.capacity, 2, source.data(), source.size(), 1,
                           nullptr, nullptr),
            ZAV_OK);
  EXPECT_EQ(i.text(), Block("a{CR}{LF}new{CR}{LF}b{CR}{LF}"));
  EXPECT_EQ(source, Block("new{CR}{LF}")) << "the source is not changed";

  Buffer c(Block("r1{TAB}t1{TAB}5{CR}{LF}r2{TAB}t2{TAB}6{CR}{LF}"), 64);
  char title[64];
  size_t title_length = 0;
  ASSERT_EQ(zav_crosstab(c.data(), c.length, c.capacity, 1, nullptr, 2, nullptr, 3, nullptr,
                         title, sizeof title, &title_length, nullptr),
            ZAV_OK);
  EXPECT_EQ(std::string(title), Block("{TAB}t1{TAB}t2{CR}{LF}"));
  EXPECT_EQ(title_length, std::string(title).size());
  EXPECT_EQ(c.text(), Block("r1{TAB}5{TAB}{TAB}{CR}{LF}r2{TAB}{TAB}6{TAB}{CR}{LF}"));
  Buffer c2(Block("r1{TAB}t1{TAB}5{CR}{LF}"), 64);
  ASSERT_EQ(zav_crosstab(c2.data(), c2.length, c2.capacity, 1, nullptr, 2, nullptr, 3, nullptr,
                         title, 3, &title_length, nullptr),
            ZAV_NO_FIT);
  EXPECT_EQ(title_length, 5u) << "the length the title line needs";
  EXPECT_EQ(c2.text(), Block("r1{TAB}t1{TAB}5{CR}{LF}")) << "the table as it was";
  EXPECT_EQ(zav::testing::LiveBlocks(), 0) << "no result handle is left";
}

// A title line that does not fit leaves the table as it was, even where the
// end repair wrote its line end over trailing blanks; a body that does not
// fit either still reports the capacity the body needs.
TEST_F(ZavApiTest, CrossTabTitleNoFit) {
  struct Case {
    const char *table;
    size_t spare;
    size_t needed;  // 0: the body fits
  } cases[] = {
      {"r1{TAB}t1{TAB}5{TAB} {TAB} ", 8, 0},
      {"r1{TAB}t1{TAB}5  ", 8, 0},
      {"r1{TAB}t1{TAB}5", 8, 0},
      {"a{TAB}w{TAB}1{CR}{LF}b{TAB}x{TAB}2{CR}{LF}c{TAB}y{TAB}3{CR}{LF}d{TAB}z{TAB}4{CR}{LF}", 1,
       37},
  };
  for (const Case &k : cases) {
    const std::string text = Block(k.table);
    Buffer b(text, k.spare);
    char title[4];
    size_t title_length = 0;
    zav_result r{};
    ASSERT_EQ(zav_crosstab(b.data(), b.length, b.capacity, 1, nullptr, 2, nullptr, 3, nullptr,
                           title, sizeof title, &title_length, &r),
              ZAV_NO_FIT)
        << k.table;
    EXPECT_EQ(b.text(), text) << k.table;
    EXPECT_EQ(r.length, text.size()) << k.table;
    EXPECT_EQ(r.needed, k.needed) << k.table;
    EXPECT_TRUE(b.guard_intact()) << k.table;
  }
  EXPECT_EQ(zav::testing::LiveBlocks(), 0);
}

// What a filter call gave: status, columns, result record and text.
struct FilterOutcome {
  zav_status status;
  int32_t columns;
  zav_result result;
  std::string text;
  bool operator==(const FilterOutcome &o) const {
    return status == o.status && columns == o.columns && result.length == o.result.length &&
           result.needed == o.result.needed && text == o.text;
  }
};

std::ostream &operator<<(std::ostream &os, const FilterOutcome &o) {
  return os << "status " << o.status << ", columns " << o.columns << ", length "
            << o.result.length << ", needed " << o.result.needed << ", text \"" << o.text << "\"";
}

struct FilterCase {
  const char *select, *order, *where;
};

FilterOutcome InPlace(const std::string &table, size_t capacity, const FilterCase &c,
                      const zav_options *o) {
  Buffer b(table, capacity - table.size());
  FilterOutcome r{ZAV_OK, -1, {0, 0}, ""};
  r.status = zav_filter(b.data(), b.length, b.capacity, c.select, c.order, c.where, o, &r.columns,
                        &r.result);
  EXPECT_TRUE(b.guard_intact());
  r.text.assign(b.data(), strnlen(b.data(), b.capacity));
  return r;
}

// The source in a buffer of exactly its bytes (no zero after them), so that
// a read past it is the sanitizer's to see.
FilterOutcome Into(const std::string &table, size_t capacity, const FilterCase &c,
                   const zav_options *o) {
  const std::vector<char> source(table.begin(), table.end());
  Buffer out("", capacity);
  FilterOutcome r{ZAV_OK, -1, {0, 0}, ""};
  r.status = zav_filter_into(source.data(), source.size(), out.data(), out.capacity, c.select,
                             c.order, c.where, o, &r.columns, &r.result);
  EXPECT_TRUE(out.guard_intact());
  EXPECT_EQ(std::string(source.begin(), source.end()), table) << "the source was written";
  r.text.assign(out.data(), strnlen(out.data(), out.capacity));
  return r;
}

// The filter's reading path itself, which zav_filter_into leaves for the
// in-place form on any failure: it must give the result on its own.
void ExpectReadingPath(const std::string &table, size_t capacity, const FilterCase &c,
                       const zav_options *o, const FilterOutcome &expected) {
  if (table.size() < 2 || table.compare(table.size() - 2, 2, "\r\n") != 0) return;
  const std::vector<char> source(table.begin(), table.end());
  Buffer out("", capacity);
  ThreadsScope threads(o != nullptr ? o->threads : 1);
  std::string order(c.order);
  const int32_t columns =
      ZavSqlFilter_C(out.data(), static_cast<int32_t>(capacity), c.select, order.data(), c.where,
                     "\t", "", static_cast<int32_t>(table.size()), source.data());
  EXPECT_EQ(columns, expected.columns);
  EXPECT_EQ(std::string(out.data(), strnlen(out.data(), capacity)), expected.text);
  EXPECT_TRUE(out.guard_intact());
}

const FilterCase kFilterCases[] = {
    {"", "", ""},
    {"", "", "2>0"},
    {"", "", "2<-100"},  // no row kept
    {"", "", "3='y'"},
    {"", "2 desc integer", ""},
    {"", "1", "2>=0"},
    {"", "3 desc", ""},
    {"", "1", ""},  // a text key that every row has
    {"", "2", ""},  // as text: in the long table, more keys than a byte holds
    {"3,1", "", ""},
    {"3,1,3,2", "", "2>0"},  // wider than the table
    {"2", "", "2<-100"},     // the projection of no rows
    {"distinct 3", "", ""},
    {"distinct 3,1", "2 float", "2<>0"},
    {"distinct *", "3", ""},
    {"distinct", "", "1>'m'"},
    {"1,2", "4 desc", ""},  // a key column beyond the rows
    {"*", "2 integer", "9>1"},
};

// The reading form gives the in-place form's bytes, counts and statuses,
// for roomy buffers, the exact room, one byte short of it, and threads.
TEST_F(ZavApiTest, FilterIntoGivesTheInPlaceResult) {
  std::string many;
  for (int i = 0; i < 10000; ++i)
    many += std::to_string(i % 7) + "\t" + std::to_string((i * 7919) % 1000 - 300) + "\t" +
            std::string(1, static_cast<char>('a' + i % 5)) + "\r\n";
  const std::string tables[] = {
      kSales,
      Block("b{TAB}2{TAB}y{CR}{LF}a{TAB}1{CR}{LF}c{TAB}3{TAB}x{TAB}extra{CR}{LF}a{TAB}1{CR}{LF}"),
      Block("b{TAB}2{TAB}y{CR}{LF}a{TAB}1{TAB}x"),  // its end repaired
      Block("{CR}{LF}"),
      "",
      many,
  };
  zav_options four{};
  four.threads = 4;
  zav_options checked = four;  // the text's zero bytes looked for by the host
  checked.flags = ZAV_TEXT_CHECKED;
  for (const std::string &table : tables) {
    for (const FilterCase &c : kFilterCases) {
      for (const zav_options *o : {static_cast<const zav_options *>(nullptr),
                                   static_cast<const zav_options *>(&four),
                                   static_cast<const zav_options *>(&checked)}) {
        SCOPED_TRACE(::testing::Message() << "select \"" << c.select << "\" order \"" << c.order
                                        << "\" where \"" << c.where << "\" table of "
                                        << table.size() << " bytes, threads " << (o ? 4 : 1));
        for (size_t spare : {size_t{1}, size_t{3}, size_t{64}, table.size() * 3 + 64}) {
          const FilterOutcome expected = InPlace(table, table.size() + spare, c, o);
          EXPECT_EQ(Into(table, table.size() + spare, c, o), expected) << "spare " << spare;
          if (expected.status == ZAV_OK) ExpectReadingPath(table, table.size() + spare, c, o, expected);
          // A result smaller than the table may need less than the table's
          // own room: then no call may be given that capacity.
          if (expected.status != ZAV_NO_FIT || expected.result.needed <= table.size()) continue;
          const FilterOutcome fits = InPlace(table, expected.result.needed, c, o);
          EXPECT_EQ(fits.status, ZAV_OK);
          EXPECT_EQ(Into(table, expected.result.needed, c, o), fits);
          EXPECT_EQ(Into(table, expected.result.needed - 1, c, o),
                    InPlace(table, expected.result.needed - 1, c, o));
        }
      }
    }
  }
  // The form's own refusals, before anything is written.
  std::vector<char> out(8, 'q');
  zav_result r{};
  EXPECT_EQ(zav_filter_into("ab\r\n", 4, out.data(), 4, "", "", "", nullptr, nullptr, &r),
            ZAV_BAD_INPUT);
  EXPECT_EQ(zav_filter_into(nullptr, 4, out.data(), 8, "", "", "", nullptr, nullptr, &r),
            ZAV_BAD_INPUT);
  EXPECT_EQ(zav_filter_into("a\0b\r\n", 5, out.data(), 8, "", "", "", nullptr, nullptr, &r),
            ZAV_BAD_INPUT);
  zav_options flagged{};
  flagged.flags = 1u << 31;  // no such flag
  EXPECT_EQ(zav_filter_into("ab\r\n", 4, out.data(), 8, "", "", "", &flagged, nullptr, &r),
            ZAV_BAD_ARGUMENT);
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string(8, 'q'));
}

// Every allocation of the reading form failing in turn: the call either
// gives the whole result or the memory error with the source's text (a
// failure of the reading path falls back to the in-place form, whose own
// failure is then the call's), and no block stays alive (the fixture checks).
TEST_F(ZavApiTest, FilterIntoUnderEveryAllocationFailure) {
  const std::string table =
      Block("b{TAB}2{TAB}y{CR}{LF}a{TAB}1{CR}{LF}c{TAB}3{TAB}x{CR}{LF}a{TAB}1{CR}{LF}");
  for (const FilterCase &c : kFilterCases) {
    const FilterOutcome expected = InPlace(table, table.size() + 64, c, nullptr);
    ASSERT_EQ(expected.status, ZAV_OK);
    zav::testing::ResetAllocationCalls();
    ASSERT_EQ(Into(table, table.size() + 64, c, nullptr), expected);
    const int calls = zav::testing::AllocationCalls();
    ASSERT_GT(calls, 0);
    for (int fail_at = 1; fail_at <= calls + 1; ++fail_at) {
      SCOPED_TRACE(::testing::Message() << "select \"" << c.select << "\" order \"" << c.order
                                      << "\" where \"" << c.where << "\" allocation " << fail_at);
      zav::testing::FailAllocation(fail_at);
      const FilterOutcome got = Into(table, table.size() + 64, c, nullptr);
      zav::testing::FailAllocation(0);
      if (got.status == ZAV_OK) {
        EXPECT_EQ(got, expected);
      } else {
        EXPECT_EQ(got.status, ZAV_NO_MEMORY);
        EXPECT_EQ(got.text, table);
      }
    }
  }
}

TEST_F(ZavApiTest, MemoryErrorIsAStatus) {
  Buffer b(kSales, 8);
  zav::testing::FailAllocation(1);
  EXPECT_EQ(zav_transpose(b.data(), b.length, b.capacity, nullptr, nullptr), ZAV_NO_MEMORY);
  zav::testing::FailAllocation(0);
  EXPECT_EQ(b.text(), kSales);
  EXPECT_TRUE(log_.all().empty());
}

// The legacy exports' thread-local status: a true 0 and a failure can be told
// apart.
TEST_F(ZavApiTest, LastErrorOfTheLegacyExports) {
  test::GuardedBuffer empty_column = test::GuardedBuffer::WithRoom(Block("a{CR}{LF}"), 16);
  EXPECT_EQ(ZAVGETSUM_C(empty_column.data(), empty_column.size(), 0, 0, 0, 0, ""), 0.0);
  EXPECT_EQ(ZavGetLastError(), ZAV_OK);
  test::GuardedBuffer bad = test::GuardedBuffer::WithRoom(Block("a{CR}{LF}"), 4);
  EXPECT_EQ(ZAVGETSUM_C(bad.data(), bad.size(), 2, 0, 1, 0, ""), 0.0);
  EXPECT_EQ(ZavGetLastError(), ZAV_START_ROW_AFTER_END);
  test::GuardedBuffer none = test::GuardedBuffer::WithRoom(Block("a{CR}{LF}"), 4);
  EXPECT_EQ(ZAVSEARCHSTRING_C(none.data(), none.size(), "zz", 1, 1, 0, ""), 0);
  EXPECT_EQ(ZavGetLastError(), ZAV_OK);
  test::GuardedBuffer mem = test::GuardedBuffer::WithRoom(Block("a{CR}{LF}"), 4);
  zav::testing::FailAllocation(1);
  EXPECT_EQ(ZAVSEARCHSTRING_C(mem.data(), mem.size(), "a", 1, 1, 0, ""), 0);
  EXPECT_EQ(ZavGetLastError(), ZAV_NO_MEMORY);
  char row[] = "x\r\n";
  EXPECT_EQ(ZAVINSERTROW_C(row, sizeof row, 0, row, sizeof row, 1, ""), 0);
  EXPECT_EQ(ZavGetLastError(), ZAV_BAD_POSITION);
  EXPECT_EQ(ZAVLIBVER_C(1), 1);
  EXPECT_EQ(ZavGetLastError(), ZAV_OK);
}

// A hook that calls the library again works: the messages of a call are
// shown once its work is over, with no lock of the library held. The outer
// call's last status is what the host reads after it.
TEST(ZavHookTest, HookThatCallsBackIntoTheLibrary) {
  struct Ctx {
    int depth = 0;
    double inner_sum = -1;
    int32_t inner_status = -1;
  } ctx;
  ZavSetMessageHook(
      [](void *c, const char *, const char *, uint32_t) -> int16_t {
        auto *x = static_cast<Ctx *>(c);
        if (x->depth++ == 0) {
          char table[32] = "2\t3\r\n";
          x->inner_sum = ZAVGETSUM_C(table, sizeof table, 0, 0, 0, 0, "");
          x->inner_status = ZavGetLastError();
        }
        return IDOK;
      },
      &ctx);
  char table[] = "1\t2\r\n\0\0\0\0\0\0\0\0\0\0";
  EXPECT_EQ(ZAVGETSUM_C(table, sizeof table, 2, 0, 1, 0, ""), 0.0);
  const int32_t outer = ZavGetLastError();
  ZavSetMessageHook(nullptr, nullptr);
  EXPECT_EQ(ctx.inner_sum, 5.0);
  EXPECT_EQ(ctx.inner_status, ZAV_OK);
  EXPECT_EQ(outer, ZAV_START_ROW_AFTER_END);
}

// Eight threads whose calls are all inside the host's hook at once: no lock
// of the library is held while a hook runs, and the table calls around it
// run side by side. Under one process-wide lock this would time out.
TEST(ZavHookTest, EightCallsInsideTheirHooksAtOnce) {
  constexpr int kThreads = 8;
  struct Barrier {
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    bool all_met = false;
  } barrier;
  ZavSetMessageHook(
      [](void *c, const char *, const char *, uint32_t) -> int16_t {
        auto *b = static_cast<Barrier *>(c);
        std::unique_lock<std::mutex> lock(b->m);
        if (++b->inside == kThreads) b->all_met = true;
        b->cv.notify_all();
        b->cv.wait_for(lock, std::chrono::seconds(10), [&] { return b->all_met; });
        return IDOK;
      },
      &barrier);
  const int locks = zav::testing::ExportLockAcquisitions();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      char table[] = "1\t2\r\n\0\0";
      ZAVGETSUM_C(table, sizeof table, 2, 0, 1, 0, "");
    });
  for (std::thread &t : threads) t.join();
  ZavSetMessageHook(nullptr, nullptr);
  EXPECT_TRUE(barrier.all_met);
  EXPECT_EQ(zav::testing::ExportLockAcquisitions(), locks);
}

// Eight threads on the modern API, each with its own separator: every
// result is the one the same call gives alone.
TEST(ZavThreadsTest, EightThreadsGiveTheResultsOfSingleCalls) {
  constexpr int kThreads = 8, kRounds = 40;
  const char seps[kThreads] = {'\t', ',', ';', '|', ':', '#', '/', '!'};
  auto table_for = [&](int t) {
    std::string text;
    for (int r = 0; r < 300; ++r)
      text += std::to_string((r * 37 + t) % 101) + seps[t] + "k" + std::to_string(r % 7) +
              seps[t] + std::to_string(r) + "\r\n";
    return text;
  };
  auto run = [&](int t, std::string *filtered, std::string *transposed, double *sum) {
    const zav_options o{seps[t], 1, 0};
    const std::string text = table_for(t);
    Buffer f(text, 64);
    int32_t cols = 0;
    if (zav_filter(f.data(), f.length, f.capacity, "distinct 2,1", "1 desc integer", "3>20", &o,
                   &cols, nullptr) != ZAV_OK)
      return false;
    *filtered = f.text();
    Buffer x(text, 4096);
    if (zav_transpose(x.data(), x.length, x.capacity, &o, nullptr) != ZAV_OK) return false;
    *transposed = x.text();
    Buffer s(text, 8);
    zav_stats_result st;
    if (zav_stats(s.data(), s.length, s.capacity, nullptr, &o, &st, nullptr) != ZAV_OK)
      return false;
    *sum = st.sum;
    return true;
  };
  const int locks = zav::testing::ExportLockAcquisitions();
  std::vector<std::string> want_f(kThreads), want_x(kThreads);
  std::vector<double> want_s(kThreads);
  for (int t = 0; t < kThreads; ++t) ASSERT_TRUE(run(t, &want_f[t], &want_x[t], &want_s[t]));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        std::string f, x;
        double s = 0;
        if (!run(t, &f, &x, &s) || f != want_f[t] || x != want_x[t] || s != want_s[t]) ++wrong;
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(zav::testing::ExportLockAcquisitions(), locks) << "a table call took the lock";
}

}  // namespace
}  // namespace zav::zav_api_test
