// Sixteen threads call a mix of exports at once, each on its own blocks,
// while another thread keeps swapping the message hook. Every call's result
// and every block it leaves must equal those of the same call made alone
// beforehand; every message must reach one of the hooks; no block may stay
// alive afterwards. Built also with ThreadSanitizer (make test-tsan), where
// it must run without a report.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "binding.h"
#include "chart_support.h"

namespace zav::test::thread_stress_test {
namespace {

// What one call gives: its result and the texts it leaves.
struct Result {
  double value = 0;
  std::string text;
  bool operator==(const Result &) const = default;
};

// One kind of call on a table that depends on the thread (`t`) and round.
struct Call {
  const char *name;
  bool shows_message;
  std::function<Result(int t, int round)> run;
};

std::string Table(int t, int round, char sep) {
  std::string s;
  const int rows = 8 + (t * 7 + round) % 17;
  for (int r = 0; r < rows; ++r) {
    s += 'k';
    s += std::to_string((r * 5 + t) % 6);
    s += sep;
    s += std::to_string(r * (t + 1));
    s += sep;
    s += 'm';
    s += std::to_string((r + round) % 3);
    s += sep;
    s += std::to_string((r * 31 + round) % 97);
    s += "\r\n";
  }
  return s;
}

std::vector<char> Buffer(const std::string &text, size_t spare) {
  std::vector<char> b(text.begin(), text.end());
  b.resize(text.size() + 1 + spare, 0);
  return b;
}

Result Filter(int t, int round) {
  std::vector<char> b = Buffer(Table(t, round, '\t'), 64);
  char order[] = "4 desc integer";
  const std::string where = "2 > " + std::to_string(round % 20);
  const int32_t r = ZAVSQLFILTER_C(b.data(), static_cast<int32_t>(b.size()), "distinct 1,3,4",
                                   order, where.c_str(), "", "");
  return {static_cast<double>(r), b.data()};
}

Result Search(int t, int round) {
  std::vector<char> b = Buffer(Table(t, round, ';'), 2000);
  const int32_t r = ZAVSEARCHSTRING_C(b.data(), static_cast<int32_t>(b.size()), "m1", 1, 1,
                                      static_cast<int16_t>(round % 2), ";");
  return {static_cast<double>(r), b.data()};
}

Result CrossTab(int t, int round) {
  std::vector<char> b = Buffer(Table(t, round, '\t'), 4000);
  const uint16_t h = ZAVCROSSTAB_C(b.data(), static_cast<int32_t>(b.size()), 1, "", 3, "", 4, "");
  Result out{static_cast<double>(h != 0), b.data()};
  if (h != 0) {
    std::vector<char> title(static_cast<size_t>(ZAVFILTERGETDATASIZE_C(h)), 0);
    ZAVFILTERGETDATA_C(title.data(), static_cast<int32_t>(title.size()), h);
    out.text += std::string("|") + title.data();
  }
  return out;
}

Result Aggregates(int t, int round) {
  const std::string table = Table(t, round, ',');
  Result out;
  using Fn = ZavAggregate;
  for (Fn fn : {Fn{ZAVGETSUM_C}, Fn{ZAVGETAVERAGE_C}, Fn{ZAVGETMAX_C}, Fn{ZAVGETMIN_C}}) {
    std::vector<char> b = Buffer(table, 32);
    out.value += fn(b.data(), static_cast<int32_t>(b.size()), 0, 2, 0, 2, ",");
    out.text += b.data();
  }
  return out;
}

Result Insert(int t, int round) {
  std::vector<char> dest = Buffer(Table(t, round, '\t'), 400);
  std::vector<char> sour = Buffer(Table(t + 1, round, '\t'), 0);
  const int32_t d = static_cast<int32_t>(dest.size()), s = static_cast<int32_t>(sour.size());
  Result out;
  out.value += ZAVINSERTROW_C(dest.data(), d, 2 + round % 3, sour.data(), s, 1, "");
  out.value += ZAVINSERTCOL_C(dest.data(), d, sour.data(), s, 2, 4, "");
  out.value += ZAVINSERTCONSTCOL_C(dest.data(), d, "c", 2, 1, 0, "");
  out.text = dest.data();
  return out;
}

Result Chart(int t, int round) {
  std::vector<char> b = Buffer(Table(t, round, '\t'), 8);
  std::string range = "b1:d" + std::to_string(2 + round % 6);
  const int16_t colors[] = {1, 2, 3};
  Result out;
  out.value = (round % 2 == 0 ? ZAV2DBARCHART_C : ZAVLINECHART_C)(
      b.data(), static_cast<int32_t>(b.size()), range.data(), "A", "1", 0, "T", "X", "Y", 3,
      colors, "");
  std::string pie = "b1:b" + std::to_string(3 + t % 4);
  out.value += 2 * ZAV2DPIECHART_C(b.data(), static_cast<int32_t>(b.size()), pie.data(), "C", 1,
                                   "", "", "", 0, nullptr, "");
  out.text = std::string(b.data()) + range + pie;
  return out;
}

// A refused range: the message goes to whichever hook is set.
Result BadRange(int t, int round) {
  std::vector<char> b = Buffer(Table(t, round, '\t'), 8);
  const double r = ZAVGETSUM_C(b.data(), static_cast<int32_t>(b.size()), 3, 1, 2, 1, "");
  return {r, b.data()};
}

// The folder of the profile files, one per thread and one they share.
const std::string &ProfileDir() {
  static const std::string dir = [] {
    const std::filesystem::path d = std::filesystem::path(::testing::TempDir()) /
                                    ("zav_stress_profiles_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

// On the thread's own file: a section emptied, filled with three keys, its
// key list and a value read, a key deleted and read again.
Result OwnProfile(int t, int round) {
  const std::string file = ProfileDir() + "/thread" + std::to_string(t) + ".ini";
  const std::string section = "s" + std::to_string(round % 4);
  Result out;
  out.value += ZAVWRIPRIPROFILE_C(section.c_str(), nullptr, nullptr, file.c_str());
  for (const char *key : {"a", "b", "c"}) {
    const std::string value = std::string(key) + std::to_string(t * 1000 + round);
    out.value += ZAVWRIPRIPROFILE_C(section.c_str(), key, value.c_str(), file.c_str());
  }
  char buf[64];
  out.value += ZAVGETPRIPROFILE_C(section.c_str(), nullptr, "", buf, sizeof buf, file.c_str());
  out.text += std::string(buf) + "|";
  out.value += ZAVGETPRIPROFILE_C(section.c_str(), "b", "", buf, sizeof buf, file.c_str());
  out.text += std::string(buf) + "|";
  out.value += ZAVWRIPRIPROFILE_C(section.c_str(), "b", nullptr, file.c_str());
  out.value += ZAVGETPRIPROFILE_C(section.c_str(), "b", "gone", buf, sizeof buf, file.c_str());
  out.text += buf;
  return out;
}

// On the file all threads write, each its own keys: a write lost to another
// thread's reads back as the default.
Result SharedProfile(int t, int round) {
  const std::string file = ProfileDir() + "/shared.ini";
  const std::string section = "thread" + std::to_string(t);
  const std::string key = "round" + std::to_string(round);
  const std::string value = std::to_string(t) + "-" + std::to_string(round);
  Result out;
  out.value += ZAVWRIPRIPROFILE_C(section.c_str(), key.c_str(), value.c_str(), file.c_str());
  char buf[32];
  out.value += ZAVGETPRIPROFILE_C(section.c_str(), key.c_str(), "lost", buf, sizeof buf,
                                  file.c_str());
  out.text += std::string(buf) + "|";
  out.value += ZAVWRIPRIPROFILE_C(section.c_str(), key.c_str(), nullptr, file.c_str());
  out.value += ZAVGETPRIPROFILE_C(section.c_str(), key.c_str(), "gone", buf, sizeof buf,
                                  file.c_str());
  out.text += buf;
  return out;
}

// Business days, and the scroll bars of a headless window of the thread's
// own and of its scroll-bar control.
Result Window(int t, int round) {
  Result out;
  out.value = ZAVBIZTONORMALDAY_C(static_cast<int16_t>(1 + (t + round) % 7), 1 + round * 37 + t);
  const ZavHwnd w = ZavCreateWindow("StressHost", "stress", nullptr, nullptr);
  const ZavHwnd bar = ZavCreateScrollBar(w, 7);
  const int16_t type = static_cast<int16_t>(round % 2);
  const int32_t range = static_cast<int32_t>((static_cast<uint32_t>(10 + round) << 16) |
                                             static_cast<uint16_t>(-t));
  out.value += ZAVSETSCROLLRANGE_C(w, range, type);
  out.text += std::to_string(ZAVGETSCROLLRANGE_C(w, type)) + "|";
  out.value += ZAVSETSCROLLRANGE_C(bar, 200 << 16, 2);
  out.value += ZAVSETSCROLLPOS_C(bar, (t * round) % 200, 2);
  out.text += std::to_string(ZAVGETSCROLLPOS_C(bar, 2)) + "|";
  out.value += ZAVHIDESCROLL_C(w, 3) + ZAVSHOWSCROLL_C(w, type) + ZAVDISABLESCROLL_C(bar, 2);
  ZavScrollState state{};
  ZavGetScrollState(w, type, &state);
  out.text += std::to_string(state.min) + "," + std::to_string(state.max) + "," +
              std::to_string(state.visible) + "|";
  ZavGetScrollState(bar, 2, &state);
  out.text += std::to_string(state.pos) + "," + std::to_string(state.arrows);
  ZavDestroyWindow(w);
  return out;
}

const std::vector<Call> &Mix() {
  static const std::vector<Call> calls = {
      {"filter", false, Filter},     {"search", false, Search},
      {"cross-tab", false, CrossTab}, {"aggregates", false, Aggregates},
      {"insertion", false, Insert},  {"charts", false, Chart},
      {"bad range", true, BadRange},
      {"own profile", false, OwnProfile}, {"shared profile", false, SharedProfile},
      {"window helpers", false, Window},
  };
  return calls;
}

// Each hook counts its messages and checks that it came with its own context.
struct Hooked {
  int id;
  std::atomic<int> messages{0}, mismatches{0};
};

template <int kId>
int16_t HookOf(void *ctx, const char *, const char *, uint32_t) {
  auto *h = static_cast<Hooked *>(ctx);
  ++h->messages;
  if (h->id != kId) ++h->mismatches;
  return IDOK;
}
constexpr ZavMessageHook HookA = HookOf<1>, HookB = HookOf<2>;

class ThreadStressTest : public ChartTest {};

TEST_F(ThreadStressTest, SixteenThreadsGiveTheResultsOfSingleCalls) {
  constexpr int kThreads = 16, kRounds = 120;
  const std::vector<Call> &calls = Mix();
  // Call (t + round) % calls of thread t in each round, made alone first.
  auto which = [&](int t, int round) { return static_cast<size_t>(t + round) % calls.size(); };
  std::vector<std::vector<Result>> alone(kThreads, std::vector<Result>(kRounds));
  int expected_messages = 0;
  log_.clear();
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round) {
      const Call &c = calls[which(t, round)];
      alone[t][round] = c.run(t, round);
      expected_messages += c.shows_message;
    }
  ASSERT_EQ(static_cast<int>(log_.all().size()), expected_messages);
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      if (!calls[which(t, round)].shows_message) {
        ASSERT_NE(alone[t][round].value, 0) << calls[which(t, round)].name << " failed alone";
      }
    }
  }

  Hooked a{1}, b{2};
  ZavSetMessageHook(HookA, &a);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) {
      ZavSetMessageHook(HookB, &b);
      std::this_thread::yield();
      ZavSetMessageHook(HookA, &a);
    }
  });
  std::vector<std::vector<Result>> together(kThreads, std::vector<Result>(kRounds));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        together[t][round] = calls[which(t, round)].run(t, round);
    });
  for (std::thread &th : threads) th.join();
  done = true;
  swapper.join();
  ZavSetMessageHook(nullptr, nullptr);

  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round) {
      const Result &want = alone[t][round], &got = together[t][round];
      EXPECT_EQ(got.value, want.value) << calls[which(t, round)].name << " thread " << t
                                       << " round " << round;
      EXPECT_EQ(got.text, want.text) << calls[which(t, round)].name << " thread " << t
                                     << " round " << round;
    }
  EXPECT_EQ(a.messages + b.messages, expected_messages);
  EXPECT_EQ(a.mismatches + b.mismatches, 0);
  std::error_code ec;
  std::filesystem::remove_all(ProfileDir(), ec);
}

}  // namespace
}  // namespace zav::test::thread_stress_test
