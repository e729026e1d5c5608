// Threads inside one call: search, the aggregates, transpose and the
// filter's where, order by and select on random ragged tables give the same bytes for any
// thread count, the shared Shell sort moves words as the procedure does,
// and the legacy exports share their work only when the host asks.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "small_parts.h"
#include "testutil.h"
#include "shellsort.h"
#include "threads.h"
#include "zav.h"
#include "zavlib.h"

namespace zav::threads_test {
namespace {

constexpr int32_t kThreadCounts[] = {2, 3, 8};

class ThreadsTest : public test::SmallPartsTest {};

// A table of `rows` rows, most of `cols` fields, some shorter or longer
// (the cells after them shift), with numbers that count and some that do
// not, mixed-case words, empty cells, bare LFs and CRs inside cells, and at
// times a last line without CR LF. Without `ragged`, every row has `cols`
// fields.
std::string RandomTable(std::mt19937 &rng, char sep, int rows, int cols, bool ragged = true) {
  static const char *const kCells[] = {
      "0",   "00",   "-0",  ".0",  "12.5", "  7", "-3.25", "1e3", "abc", "ABC",
      "xAbCx", "",   "b",   "B b", "word", "9999999999", "0.1", "a\nb", "c\rd", "  "};
  std::uniform_int_distribution<int> cell(0, static_cast<int>(sizeof kCells / sizeof *kCells) - 1);
  std::uniform_int_distribution<int> pct(0, 99);
  std::string t;
  for (int r = 0; r < rows; ++r) {
    int n = cols;
    const int roll = pct(rng);
    if (ragged && r > 0 && roll < 8) n = cols - 1 - roll % 2;
    else if (ragged && r > 0 && roll < 15) n = cols + 1 + roll % 3;
    if (n < 1) n = 1;
    for (int c = 0; c < n; ++c) {
      if (c > 0) t += sep;
      t += kCells[cell(rng)];
    }
    t += "\r\n";
  }
  if (pct(rng) < 30) t += "tail";
  return t;
}

struct Outcome {
  zav_status status;
  std::string text;
  int32_t count;
  zav_stats_result stats;
};

bool Same(const Outcome &a, const Outcome &b) {
  return a.status == b.status && a.text == b.text && a.count == b.count &&
         std::memcmp(&a.stats, &b.stats, sizeof a.stats) == 0;
}

zav_options Options(char sep, int32_t threads) {
  zav_options o{};
  o.separator = sep;
  o.threads = threads;
  return o;
}

Outcome Search(const std::string &table, char sep, int32_t threads, const char *text,
               int32_t row, int32_t col, uint32_t flags) {
  std::vector<char> buf(table.size() * 3 + 64, 0);
  std::memcpy(buf.data(), table.data(), table.size());
  const zav_options o = Options(sep, threads);
  Outcome out{};
  zav_result r{};
  out.status = zav_search(buf.data(), table.size(), buf.size(), text, row, col, flags, &o,
                          &out.count, &r);
  out.text.assign(buf.data(), r.length);
  return out;
}

Outcome Stats(const std::string &table, char sep, int32_t threads, const zav_rect &rect) {
  std::vector<char> buf(table.begin(), table.end());
  buf.resize(table.size() + 64, 0);
  const zav_options o = Options(sep, threads);
  Outcome out{};
  out.status = zav_stats(buf.data(), table.size(), buf.size(), &rect, &o, &out.stats, nullptr);
  return out;
}

Outcome Filter(const std::string &table, char sep, int32_t threads, const char *select,
               const char *where, size_t room, const char *order = "") {
  std::vector<char> buf(table.size() + room, 0);
  std::memcpy(buf.data(), table.data(), table.size());
  const zav_options o = Options(sep, threads);
  Outcome out{};
  zav_result r{};
  out.status =
      zav_filter(buf.data(), table.size(), buf.size(), select, order, where, &o, &out.count, &r);
  out.text.assign(buf.data(), r.length);
  out.stats.count = static_cast<int64_t>(r.needed);
  return out;
}

// The same filter by zav_filter_into: the table stays where it is and the
// result goes to a buffer of its own.
Outcome FilterInto(const std::string &table, char sep, int32_t threads, const char *select,
                   const char *where, size_t room) {
  std::vector<char> out(table.size() + room, 0);
  const zav_options o = Options(sep, threads);
  Outcome r{};
  zav_result result{};
  r.status = zav_filter_into(table.data(), table.size(), out.data(), out.size(), select, "", where,
                             &o, &r.count, &result);
  r.text.assign(out.data(), result.length);
  r.stats.count = static_cast<int64_t>(result.needed);
  return r;
}

constexpr char kSeparators[] = {'\t', ',', ';', 'b'};

TEST_F(ThreadsTest, SearchGivesTheSameListForAnyThreadCount) {
  std::mt19937 rng(12);
  const char *const texts[] = {"abc", "ABC", "0", "b", "7", "word", "9999999999", "x", "c"};
  for (const char sep : kSeparators) {
    for (int round = 0; round < 6; ++round) {
      const std::string table = RandomTable(rng, sep, 300 + round * 37, 3 + round % 4);
      for (const char *text : texts) {
        for (uint32_t flags = 0; flags < 8; ++flags) {
          const int32_t row = round % 3 == 0 ? 1 : 1 + round * 11, col = 1 + round % 3;
          const Outcome one = Search(table, sep, 1, text, row, col, flags);
          ASSERT_EQ(one.status, ZAV_OK);
          for (const int32_t n : kThreadCounts)
            ASSERT_TRUE(Same(one, Search(table, sep, n, text, row, col, flags)))
                << "sep " << static_cast<int>(sep) << " round " << round << " text " << text
                << " flags " << flags << " threads " << n;
        }
      }
    }
  }
}

TEST_F(ThreadsTest, SearchSharesItsWorkAndFindsWhatOneThreadFinds) {
  std::mt19937 rng(5);
  const std::string table = RandomTable(rng, '\t', 2000, 5);
  const uint64_t before = WorkersAsked();
  const Outcome one = Search(table, '\t', 1, "abc", 1, 1, ZAV_SEARCH_PART);
  EXPECT_EQ(WorkersAsked(), before) << "one thread asked, more used";
  const Outcome four = Search(table, '\t', 4, "abc", 1, 1, ZAV_SEARCH_PART);
  EXPECT_GT(WorkersAsked(), before) << "four threads asked, the work was not shared";
  EXPECT_GT(one.count, 100);
  EXPECT_TRUE(Same(one, four));
}

// Ragged tables, and tables whose rows all have the first row's fields but
// at most one (anywhere, or none), which the parts read without counting
// their fields first until they meet that row.
TEST_F(ThreadsTest, AggregatesAreBitForBitThoseOfOneThread) {
  std::mt19937 rng(77);
  for (const char sep : kSeparators) {
    for (int round = 0; round < 16; ++round) {
      const int rows = 200 + round * 53, cols = 2 + round % 5;
      std::string table = RandomTable(rng, sep, rows, cols, round < 8);
      if (round >= 12) {
        // One row of other fields, at a row start chosen at random.
        size_t at = std::uniform_int_distribution<size_t>(0, table.size() - 1)(rng);
        at = round == 15 ? 0 : table.find("\r\n", at);
        if (at != std::string::npos)
          table.insert(at == 0 ? 0 : at + 2, std::string("5") + sep + "1.5" + sep + sep + "7\r\n");
      }
      std::uniform_int_distribution<int32_t> row(1, rows + 5), col(1, cols + 2);
      std::vector<zav_rect> rects = {{0, 0, 0, 0}, {1, 1, rows, cols}, {0, 2, 0, 2}};
      for (int i = 0; i < 6; ++i) {
        int32_t r0 = row(rng), r1 = row(rng), c0 = col(rng), c1 = col(rng);
        if (r0 > r1) std::swap(r0, r1);
        if (c0 > c1) std::swap(c0, c1);
        rects.push_back({r0, c0, r1, c1});
      }
      for (const zav_rect &rect : rects) {
        const Outcome one = Stats(table, sep, 1, rect);
        ASSERT_EQ(one.status, ZAV_OK);
        for (const int32_t n : kThreadCounts)
          ASSERT_TRUE(Same(one, Stats(table, sep, n, rect)))
              << "sep " << static_cast<int>(sep) << " round " << round << " rows "
              << rect.first_row << ":" << rect.last_row << " cols " << rect.first_col << ":"
              << rect.last_col << " threads " << n;
      }
    }
  }
}

// Values whose sum depends on the order of the additions: a sum of parts
// would round differently from the walk's.
TEST_F(ThreadsTest, TheSumIsAddedInReadingOrder) {
  std::string table;
  for (int i = 0; i < 4000; ++i)
    table += (i % 3 == 0 ? "1e16" : i % 3 == 1 ? "1.5" : "-1e16") + std::string("\t0.1\r\n");
  const zav_rect all{0, 0, 0, 0};
  const Outcome one = Stats(table, '\t', 1, all);
  ASSERT_EQ(one.status, ZAV_OK);
  double walk = 0.0;
  for (int i = 0; i < 4000; ++i) walk += (i % 3 == 0 ? 1e16 : i % 3 == 1 ? 1.5 : -1e16), walk += 0.1;
  EXPECT_EQ(one.stats.sum, walk);
  for (const int32_t n : kThreadCounts) EXPECT_TRUE(Same(one, Stats(table, '\t', n, all)));
}

// In place, and into a buffer of its own (whose where with a projection
// writes each part's projected rows where the part's rows stand, unless
// they outgrow them, as the wide lists do).
TEST_F(ThreadsTest, WhereAndSelectKeepTheSameRowsForAnyThreadCount) {
  std::mt19937 rng(31);
  const char *const wheres[] = {"", "1>0", "2<>'abc'", "3<=7", "1='0'", "2>=12.5", "9=1"};
  const char *const selects[] = {"", "*", "2,1", "3,3,1,3", "1", "distinct 2", "1,2,3,1,2,3,2"};
  for (const char sep : kSeparators) {
    for (int round = 0; round < 3; ++round) {
      const std::string table = RandomTable(rng, sep, 400 + round * 71, 3 + round);
      for (const char *where : wheres) {
        for (const char *select : selects) {
          // Room for the result, and too little room (the capacity needed).
          for (const size_t room : {table.size() * 3 + 64, size_t{1}}) {
            const Outcome one = Filter(table, sep, 1, select, where, room);
            for (const int32_t n : kThreadCounts) {
              ASSERT_TRUE(Same(one, Filter(table, sep, n, select, where, room)))
                  << "sep " << static_cast<int>(sep) << " where " << where << " select "
                  << select << " room " << room << " threads " << n;
              ASSERT_TRUE(Same(one, FilterInto(table, sep, n, select, where, room)))
                  << "into: sep " << static_cast<int>(sep) << " where " << where << " select "
                  << select << " room " << room << " threads " << n;
            }
          }
        }
      }
    }
  }
}

// Rows drawn from a small pool repeat across every part, so the first of
// equal rows often stands in another part than its copies: the kept rows and
// their order are those of one thread.
TEST_F(ThreadsTest, DistinctKeepsTheFirstOfEqualRowsForAnyThreadCount) {
  std::mt19937 rng(47);
  const char *const selects[] = {"distinct", "distinct *", "distinct 1,2", "distinct 3,1"};
  for (const char sep : {'\t', ','}) {
    for (const int pool : {3, 40, 5000}) {
      std::uniform_int_distribution<int> pick(0, pool - 1);
      std::string table;
      for (int r = 0; r < 3000; ++r) {
        const int k = pick(rng);
        table += std::to_string(k % 7) + sep + std::to_string(k % 11) + sep + std::to_string(k);
        table += "\r\n";
      }
      if (pool == 40) table += "tail";
      for (const char *select : selects) {
        const Outcome one = Filter(table, sep, 1, select, "", 64);
        ASSERT_EQ(one.status, ZAV_OK) << select;
        for (const int32_t n : kThreadCounts)
          ASSERT_TRUE(Same(one, Filter(table, sep, n, select, "", 64)))
              << "sep " << static_cast<int>(sep) << " pool " << pool << " select " << select
              << " threads " << n;
      }
    }
  }
}

// The Shell sort of sort words as the procedure states it: every pass
// inserts, moving a word one gap up while it sorts after the one to insert.
void DirectShellSort(std::vector<uint64_t> &a) {
  const auto after = [](uint64_t x, uint64_t y) {
    return (x >> 32) > (y >> 32) && (y >> 32) != 0;
  };
  const int64_t n = static_cast<int64_t>(a.size());
  for (int64_t gap = n / 2; gap > 0; gap /= 2)
    for (int64_t j = gap; j < n; ++j) {
      const uint64_t cell = a[static_cast<size_t>(j)];
      int64_t i = j - gap;
      for (; i >= 0 && after(a[static_cast<size_t>(i)], cell); i -= gap)
        a[static_cast<size_t>(i + gap)] = a[static_cast<size_t>(i)];
      a[static_cast<size_t>(i + gap)] = cell;
    }
}

TEST_F(ThreadsTest, ShellSortOfWordsIsTheProcedureForAnyThreadCount) {
  std::mt19937 rng(1222);
  for (int round = 0; round < 160; ++round) {
    // Sizes whose gaps halve exactly and sizes whose do not; long enough
    // that every way of sharing a pass is taken.
    int64_t n = 1 + static_cast<int64_t>(rng() % 6000);
    if (round % 4 == 1) n = int64_t{1} << (1 + round % 13);
    if (round % 4 == 2) n = 3 * (int64_t{1} << (round % 11)) + round % 3;
    // Few distinct keys (many ties; up to 250, the counting passes), many,
    // and keys of 0 that compare equal to every key (not a weak order).
    const uint32_t distinct = round % 3 == 0 ? 1 + rng() % (round % 2 == 0 ? 8 : 250) : round % 3 == 1 ? 1 + rng() % 100000 : 0xffffffffu;
    const bool zeros = round % 5 >= 3;
    std::vector<uint64_t> words(static_cast<size_t>(n));
    bool strict = true;
    for (int64_t k = 0; k < n; ++k) {
      uint64_t key = 1 + rng() % distinct;
      if (zeros && rng() % 6 == 0) key = 0;
      strict = strict && key != 0;
      words[static_cast<size_t>(k)] = key << 32 | static_cast<uint64_t>(k);
    }
    std::vector<uint64_t> expected = words;
    DirectShellSort(expected);
    for (const size_t parts : {size_t{1}, size_t{2}, size_t{3}, size_t{8}}) {
      std::vector<uint64_t> got = words;
      ShellSortWords(got.data(), static_cast<int32_t>(n), strict, parts);
      ASSERT_EQ(got, expected) << "round " << round << " n " << n << " parts " << parts
                               << " strict " << strict;
    }
  }
}

// Long arrays with few keys: the passes that count over the whole array
// (and find the next pass's counts from the sorted runs) take most gaps,
// those that halve exactly and those that do not.
TEST_F(ThreadsTest, ShellSortOfFewKeysInLongArraysIsTheProcedure) {
  std::mt19937 rng(512);
  for (const int64_t n : {int64_t{65536}, int64_t{99999}, int64_t{3} << 15, int64_t{250001}}) {
    for (const uint32_t distinct : {2u, 8u, 40u}) {
      std::vector<uint64_t> words(static_cast<size_t>(n));
      for (int64_t k = 0; k < n; ++k)
        words[static_cast<size_t>(k)] = uint64_t{1 + rng() % distinct} << 32 | static_cast<uint64_t>(k);
      std::vector<uint64_t> expected = words;
      DirectShellSort(expected);
      for (const size_t parts : {size_t{1}, size_t{4}}) {
        std::vector<uint64_t> got = words;
        ShellSortWords(got.data(), static_cast<int32_t>(n), true, parts);
        ASSERT_EQ(got, expected) << "n " << n << " keys " << distinct << " parts " << parts;
      }
    }
  }
}

TEST_F(ThreadsTest, OrderByGivesTheSameRowsForAnyThreadCount) {
  std::mt19937 rng(77);
  const char *const orders[] = {"1", "2 desc", "3 integer", "1 desc integer", "2 float",
                                "3 desc float", "2 numeric", "4"};
  for (const char sep : kSeparators) {
    for (int round = 0; round < 3; ++round) {
      const std::string table = RandomTable(rng, sep, 1500 + round * 1111, 3 + round);
      for (const char *order : orders) {
        for (const char *select : {"", "3,1"}) {
          const Outcome one = Filter(table, sep, 1, select, "", table.size() * 3 + 64, order);
          for (const int32_t n : kThreadCounts)
            ASSERT_TRUE(Same(one, Filter(table, sep, n, select, "", table.size() * 3 + 64, order)))
                << "sep " << static_cast<int>(sep) << " round " << round << " order " << order
                << " threads " << n;
        }
      }
    }
  }
}

Outcome Transpose(const std::string &table, char sep, int32_t threads, size_t room) {
  std::vector<char> buf(table.size() + room, 0);
  std::memcpy(buf.data(), table.data(), table.size());
  const zav_options o = Options(sep, threads);
  Outcome out{};
  zav_result r{};
  out.status = zav_transpose(buf.data(), table.size(), buf.size(), &o, &r);
  out.text.assign(buf.data(), r.length);
  out.stats.count = static_cast<int64_t>(r.needed);
  return out;
}

TEST_F(ThreadsTest, TransposeGivesTheSameTableForAnyThreadCount) {
  std::mt19937 rng(41);
  for (const char sep : kSeparators) {
    for (int round = 0; round < 8; ++round) {
      // Ragged rows shift later cells; rows longer than the first reach
      // past the last cell; a tail follows the last CR LF at times.
      const std::string table = RandomTable(rng, sep, 50 + round * 97, 2 + round % 5 * 3);
      for (const size_t room : {table.size() + 64, size_t{1}}) {
        const Outcome one = Transpose(table, sep, 1, room);
        for (const int32_t n : kThreadCounts)
          ASSERT_TRUE(Same(one, Transpose(table, sep, n, room)))
              << "sep " << static_cast<int>(sep) << " round " << round << " room " << room
              << " threads " << n;
      }
    }
  }
}

TEST_F(ThreadsTest, LegacyExportsStayOnOneThreadUntilTheHostAsks) {
  std::mt19937 rng(3);
  const std::string table = RandomTable(rng, '\t', 2000, 4);
  auto search = [&] {
    test::GuardedBuffer buf = test::GuardedBuffer::WithRoom(table, table.size() * 2);
    const int32_t n = ZAVSEARCHSTRING_C(buf.data(), buf.size(), "abc", 1, 1, 4, "");
    EXPECT_TRUE(buf.GuardIntact());
    return std::to_string(n) + ":" + buf.text();
  };
  auto sum = [&] {
    test::GuardedBuffer buf = test::GuardedBuffer::WithRoom(table, 64);
    const double v = ZAVGETSUM_C(buf.data(), buf.size(), 0, 0, 0, 0, "");
    return std::to_string(v) + ":" + buf.text();
  };
  const uint64_t before = WorkersAsked();
  const std::string search_one = search(), sum_one = sum();
  EXPECT_EQ(WorkersAsked(), before) << "a legacy export started threads unasked";
  ZavSetThreads(4);
  EXPECT_EQ(search(), search_one);
  EXPECT_EQ(sum(), sum_one);
  EXPECT_GT(WorkersAsked(), before) << "ZavSetThreads(4) did not share the work";
  ZavSetThreads(0);  // below 1: back to the calling thread
  const uint64_t after = WorkersAsked();
  EXPECT_EQ(search(), search_one);
  EXPECT_EQ(WorkersAsked(), after);
}

}  // namespace
}  // namespace zav::threads_test
