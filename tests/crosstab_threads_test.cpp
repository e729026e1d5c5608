// The cross-tab on several threads gives the bytes of one thread: tables
// with few headings (every cell gets values from every part, joined in
// record order), many, long ones listed once per record, ragged rows whose
// cells shift, empty cells, lists given, results and title lines that do
// not fit, memory that runs out on a worker, and the thread count reaching
// the engine from the legacy export.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "small_parts.h"
#include "testing.h"
#include "testutil.h"
#include "threads.h"
#include "zav.h"
#include "zavlib.h"

namespace zav::crosstab_threads_test {
namespace {

constexpr int32_t kThreadCounts[] = {2, 3, 8};

class CrossTabThreadsTest : public test::SmallPartsTest {};

// What the records hold.
struct Shape {
  const char *what;
  int rows, heads, titles;
  int ragged_pct;  // rows with fewer or more fields than the first
  int empty_pct;   // empty headings, titles and values
  int long_pct;    // headings and titles past the 400 bytes compared
};

// Four columns (heading, title, value, a filler), some rows ragged, and at
// times text after the last line end.
std::string Records(std::mt19937 &rng, const Shape &s, char sep) {
  static const char *const kValues[] = {"1",   "-0",   "1.50", "1e3",  "007", "x,y",
                                        "a b", "9.99", "0.1",  "-3.25"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto text = [&](const char *stem, int n) {
    if (pick(100) < s.empty_pct) return std::string();
    const int k = pick(n);
    if (pick(100) < s.long_pct) return std::string(400, stem[0]) + std::to_string(k % 3);
    return stem + std::to_string(k);
  };
  std::string t;
  for (int r = 0; r < s.rows; ++r) {
    std::vector<std::string> fields = {text("h", s.heads), text("t", s.titles),
                                       pick(100) < s.empty_pct ? "" : kValues[pick(10)], "f"};
    if (r > 0 && pick(100) < s.ragged_pct) fields.resize(static_cast<size_t>(1 + pick(6)), "g");
    for (size_t c = 0; c < fields.size(); ++c) {
      if (c > 0) t += sep;
      t += fields[c];
    }
    t += "\r\n";
  }
  if (pick(4) == 0) t += "tail";
  return t;
}

struct Outcome {
  zav_status status;
  std::string body, title;
  size_t title_length, length, needed;
  bool operator==(const Outcome &o) const {
    return status == o.status && body == o.body && title == o.title &&
           title_length == o.title_length && length == o.length && needed == o.needed;
  }
};

struct Call {
  int32_t row, title, value;
  const char *rows, *titles;
};

Outcome CrossTabOf(const std::string &table, char sep, int32_t threads, const Call &c, size_t room,
            size_t title_room) {
  std::vector<char> buf(table.size() + room, 0);
  std::memcpy(buf.data(), table.data(), table.size());
  std::vector<char> title(title_room + 1, 0);
  zav_options o{};
  o.separator = sep;
  o.threads = threads;
  zav_result r{};
  Outcome out{};
  out.status = zav_crosstab(buf.data(), table.size(), buf.size(), c.row, c.rows, c.title,
                            c.titles, c.value, &o, title.data(), title_room, &out.title_length, &r);
  out.body.assign(buf.data(), r.length);
  if (out.status == ZAV_OK) out.title.assign(title.data(), out.title_length);
  out.length = r.length;
  out.needed = r.needed;
  return out;
}

TEST_F(CrossTabThreadsTest, SameTableForAnyThreadCount) {
  const Shape shapes[] = {
      {"few headings and titles", 900, 3, 4, 0, 0, 0},
      {"many headings", 700, 100000, 30, 0, 0, 0},
      {"many of both", 500, 100000, 100000, 0, 0, 0},
      {"ragged rows", 800, 20, 10, 15, 0, 0},
      {"empty cells", 800, 15, 6, 0, 20, 0},
      {"long headings and titles", 400, 8, 5, 0, 5, 25},
      {"everything", 1200, 50, 12, 10, 10, 10},
  };
  const Call calls[] = {
      {1, 2, 3, nullptr, nullptr},
      {2, 1, 3, "", ""},
      {1, 2, 4, nullptr, nullptr},
      {3, 2, 1, nullptr, nullptr},
      {1, 2, 3, "h1;h2;;h1;h0", nullptr},
      {1, 2, 3, nullptr, "t0;t1;t9;;t0"},
      {1, 2, 3, "h0;h2", "t3;t1"},
      {0, 2, 3, nullptr, nullptr},  // no heading column: an empty body
      {1, 9, 3, nullptr, nullptr},  // no title column: every value skipped
  };
  std::mt19937 rng(1223);
  for (const Shape &shape : shapes) {
    for (const char sep : {'\t', ',', ';', ' '}) {
      const std::string table = Records(rng, shape, sep);
      for (const Call &call : calls) {
        // Room for the body; too little (the capacity needed); a title
        // line that does not fit.
        const size_t rooms[][2] = {{table.size() * 40 + 4096, table.size() + 64},
                                   {3, table.size() + 64},
                                   {table.size() * 40 + 4096, 2}};
        for (const auto &room : rooms) {
          const Outcome one = CrossTabOf(table, sep, 1, call, room[0], room[1]);
          for (const int32_t n : kThreadCounts)
            ASSERT_TRUE(one == CrossTabOf(table, sep, n, call, room[0], room[1]))
                << shape.what << ", sep " << static_cast<int>(sep) << ", columns " << call.row
                << " " << call.title << " " << call.value << ", rooms " << room[0] << " "
                << room[1] << ", threads " << n << ", status " << one.status;
        }
      }
    }
  }
}

// The shapes above reach the outcomes that the comparison must meet: cells
// that join values from every part, a body too large for the room, a title
// line too long for its buffer.
TEST_F(CrossTabThreadsTest, TheCasesReachEveryOutcome) {
  std::mt19937 rng(5);
  const std::string few = Records(rng, {"few", 900, 3, 4, 0, 0, 0}, '\t');
  const std::string many = Records(rng, {"many", 500, 100000, 100000, 0, 0, 0}, '\t');
  const Call call{1, 2, 3, nullptr, nullptr};
  const uint64_t before = WorkersAsked();
  const Outcome joined = CrossTabOf(few, '\t', 4, call, 3, few.size());
  EXPECT_GT(WorkersAsked(), before) << "four threads asked, the work was not shared";
  ASSERT_EQ(joined.status, ZAV_OK);
  // 3 headings by 4 titles: about 75 values a cell, ","-joined.
  EXPECT_GT(std::count(joined.body.begin(), joined.body.end(), ','), 800);
  const Outcome large = CrossTabOf(many, '\t', 4, call, 3, many.size());
  EXPECT_EQ(large.status, ZAV_NO_FIT);
  EXPECT_GT(large.needed, many.size() * 10);
  EXPECT_EQ(CrossTabOf(few, '\t', 4, call, few.size(), 2).status, ZAV_NO_FIT);
}

TEST_F(CrossTabThreadsTest, LegacyExportSharesItsWorkWhenTheHostAsks) {
  std::mt19937 rng(9);
  const std::string table = Records(rng, {"everything", 1500, 40, 9, 10, 10, 10}, '\t');
  auto run = [&] {
    test::GuardedBuffer buf = test::GuardedBuffer::WithRoom(table, table.size() * 40);
    const uint16_t h = ZAVCROSSTAB_C(buf.data(), buf.size(), 1, "", 2, "", 3, "");
    EXPECT_TRUE(buf.GuardIntact());
    std::string title;
    if (h != 0) {
      std::vector<char> text(static_cast<size_t>(ZAVFILTERGETDATASIZE_C(h)) + 1, 0);
      ZAVFILTERGETDATA_C(text.data(), static_cast<int32_t>(text.size()), h);
      title = text.data();
    }
    return title + "|" + buf.text();
  };
  const uint64_t before = WorkersAsked();
  const std::string one = run();
  EXPECT_EQ(WorkersAsked(), before) << "the export started threads unasked";
  ZavSetThreads(4);
  EXPECT_EQ(run(), one);
  EXPECT_GT(WorkersAsked(), before) << "ZavSetThreads(4) did not share the work";
}

// A failed allocation, wherever it falls (on a worker too), gives a memory
// error with the table as it was and every block released (the fixture
// counts them); once none fails, the result is that of one thread.
TEST_F(CrossTabThreadsTest, MemoryRunningOutOnAnyThread) {
  std::mt19937 rng(17);
  const std::string table = Records(rng, {"everything", 600, 30, 8, 10, 10, 10}, '\t');
  const std::string rows = table.substr(0, table.rfind("\r\n") + 2);  // no tail to repair
  for (const Call &call : {Call{1, 2, 3, nullptr, nullptr}, Call{1, 2, 3, "h1;h3", nullptr}}) {
    const Outcome one = CrossTabOf(rows, '\t', 1, call, rows.size() * 40, rows.size());
    ASSERT_EQ(one.status, ZAV_OK);
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 5000) << "allocations never stopped failing";
      testing::FailAllocation(n);
      const Outcome got = CrossTabOf(rows, '\t', 4, call, rows.size() * 40, rows.size());
      testing::FailAllocation(0);
      if (got.status == ZAV_OK) {
        EXPECT_TRUE(got == one) << "failure " << n;
        break;
      }
      ASSERT_EQ(got.status, ZAV_NO_MEMORY) << "failure " << n;
      ASSERT_EQ(got.body, rows) << "failure " << n;
    }
  }
}

}  // namespace
}  // namespace zav::crosstab_threads_test
