// The export layer: the ordinal table and the public header, the version
// check and the load/unload entries, and the process-wide lock under calls
// from many threads. (The built library's symbol table is checked by
// exports_symbols_test.cpp on Linux and by scripts/win-exports-test.sh on
// Windows.)
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datablock.h"
#include "ordinals.h"
#include "testutil.h"

namespace zav::exports_test {
namespace {

TEST(ExportTableTest, OrdinalTableIsWellFormed) {
  const std::vector<Ordinal> table = ReadOrdinals();
  ASSERT_FALSE(table.empty());
  std::set<std::string> names;
  int previous = 0;
  for (const Ordinal &o : table) {
    EXPECT_GT(o.ordinal, previous) << o.name << ": sorted by ordinal, each once";
    previous = o.ordinal;
    EXPECT_GE(o.ordinal, 1);
    EXPECT_LE(o.ordinal, 68);
    if (o.ordinal == 40) {
      EXPECT_EQ(o.name, "___EXPORTEDSTUB") << "ordinal 40 carries none of the library's functions";
    }
    EXPECT_TRUE(o.resident == "yes" || o.resident == "no") << o.name;
    EXPECT_TRUE(names.insert(o.name).second) << o.name;
  }
  // Every ordinal from 1 to 68 is taken: the library's 67 functions and the
  // stub of ordinal 40.
  EXPECT_EQ(table.size(), 68u);
}

TEST(ExportTableTest, EveryExportIsDeclaredInThePublicHeader) {
  std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/include/zavlib.h");
  std::stringstream header;
  header << in.rdbuf();
  for (const Ordinal &o : ReadOrdinals())
    EXPECT_NE(header.str().find(" " + o.name + "("), std::string::npos) << o.name;
  for (const std::string &name : ReadHostApi())
    EXPECT_NE(header.str().find(" " + name + "("), std::string::npos) << name;
}

class LibraryEntryTest : public test::ZavTest {};

TEST_F(LibraryEntryTest, VersionCheck) {
  const struct {
    int32_t ver, result;
  } cases[] = {{1, 1}, {0, -1}, {2, -2}, {-5, -1}, {INT32_MIN, -1}, {INT32_MAX, -2}};
  for (const auto &c : cases) EXPECT_EQ(ZAVLIBVER_C(c.ver), c.result) << c.ver;
  EXPECT_EQ(log_.all().size(), 0u);
}

TEST_F(LibraryEntryTest, LoadSavesTheInstanceAndUnloadDoesNothing) {
  EXPECT_NE(ZavLib_hInst, 0) << "the load entry ran when the library was loaded";
  const HINSTANCE inst = ZavLib_hInst;
  char tab = TAB[0];
  EXPECT_EQ(WEP(0), 1);
  EXPECT_EQ(WEP(1), 1);
  EXPECT_EQ(ZavLib_hInst, inst);
  EXPECT_EQ(TAB[0], tab);
  EXPECT_EQ(ZAVLIBVER_C(1), 1);
}

// Several threads call the exports at once, each with its own separator:
// each call keeps its separator to itself, every message reaches the hook
// and every block is given back.
TEST(ExportLockTest, ConcurrentCallsKeepTheirOwnSeparator) {
  struct Probe {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> messages{0};
  } probe;
  ZavSetMessageHook(
      [](void *ctx, const char *, const char *, uint32_t) -> int16_t {
        auto *p = static_cast<Probe *>(ctx);
        if (p->inside.fetch_add(1) != 0) p->overlaps.fetch_add(1);
        for (int i = 0; i < 50; ++i) std::this_thread::yield();
        p->inside.fetch_sub(1);
        p->messages.fetch_add(1);
        return IDOK;
      },
      &probe);
  const HCURSOR cursor = testing::CurrentCursor();
  const int live = testing::LiveBlocks();
  const char seps[] = {'\t', ',', ';', '|', ':', '#', '/', '!'};
  constexpr int kThreads = 8, kCalls = 150;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const char s = seps[t];
      const std::string sep(1, s);
      std::string table;
      for (int r = 0; r < 40; ++r)
        table += std::to_string(r) + sep + "1" + sep + std::to_string(t) + "\r\n";
      const double want_sum = 780 + 40 + 40.0 * t;
      for (int i = 0; i < kCalls; ++i) {
        std::vector<char> buf(table.begin(), table.end());
        buf.resize(table.size() + 64, 0);
        const int32_t size = static_cast<int32_t>(buf.size());
        if (i % 3 == 2) {
          // A bad range: a message box, shown once the call's work is over.
          if (ZAVGETSUM_C(buf.data(), size, 2, 1, 1, 1, sep.c_str()) != 0.0) ++wrong;
        } else if (i % 3 == 1) {
          if (ZAVGETMAX_C(buf.data(), size, 0, 0, 0, 0, sep.c_str()) != 39.0) ++wrong;
        } else {
          if (ZAVGETSUM_C(buf.data(), size, 0, 0, 0, 0, sep.c_str()) != want_sum) ++wrong;
          if (std::string(buf.data()) != std::to_string(static_cast<int>(want_sum)) + ".000000\r\n")
            ++wrong;
        }
        if (ZAVLIBVER_C(1) != 1) ++wrong;
      }
    });
  }
  for (std::thread &th : threads) th.join();
  ZavSetMessageHook(nullptr, nullptr);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(probe.messages.load(), kThreads * (kCalls / 3));
  EXPECT_EQ(testing::CurrentCursor(), cursor);
  EXPECT_EQ(testing::LiveBlocks(), live);
}

// A host may swap its hook from one thread while another thread's call shows
// messages: each message reaches a hook together with that hook's context.
TEST(ExportLockTest, HookAndContextChangeTogether) {
  struct Ctx {
    int id;
    std::atomic<int> calls{0}, mismatches{0};
  } a{1}, b{2};
  auto hook_a = [](void *c, const char *, const char *, uint32_t) -> int16_t {
    auto *ctx = static_cast<Ctx *>(c);
    ++ctx->calls;
    if (ctx->id != 1) ++ctx->mismatches;
    return IDOK;
  };
  auto hook_b = [](void *c, const char *, const char *, uint32_t) -> int16_t {
    auto *ctx = static_cast<Ctx *>(c);
    ++ctx->calls;
    if (ctx->id != 2) ++ctx->mismatches;
    return IDOK;
  };
  std::atomic<bool> done{false};
  ZavSetMessageHook(hook_a, &a);
  std::thread swapper([&] {
    while (!done) {
      ZavSetMessageHook(hook_a, &a);
      ZavSetMessageHook(hook_b, &b);
    }
  });
  char table[] = "1\t2\r\n";
  for (int i = 0; i < 3000; ++i) ZAVGETSUM_C(table, sizeof table, 2, 1, 1, 1, "");
  done = true;
  swapper.join();
  ZavSetMessageHook(nullptr, nullptr);
  EXPECT_EQ(a.calls + b.calls, 3000);
  EXPECT_EQ(a.mismatches + b.mismatches, 0);
}

}  // namespace
}  // namespace zav::exports_test
