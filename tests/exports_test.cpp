// The export layer: the shared library's symbol table against the ordinal
// table, the version check and the load/unload entries, and the process-wide
// lock under calls from many threads.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datablock.h"
#include "testutil.h"

namespace zav {
namespace {

std::vector<std::string> RunLines(const std::string &command) {
  std::vector<std::string> lines;
  FILE *p = popen(command.c_str(), "r");
  if (p == nullptr) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    lines.push_back(s);
  }
  EXPECT_EQ(pclose(p), 0) << command;
  return lines;
}

// The symbol names of `nm` output lines ("ADDRESS T NAME" or "U NAME@VER").
std::set<std::string> SymbolNames(const std::vector<std::string> &lines) {
  std::set<std::string> names;
  for (const std::string &l : lines) {
    std::istringstream in(l);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    std::string name = words.back();
    name = name.substr(0, name.find('@'));
    names.insert(name);
  }
  return names;
}

struct Ordinal {
  int ordinal;
  std::string name, resident;
};

std::vector<Ordinal> ReadOrdinals() {
  std::vector<Ordinal> out;
  std::ifstream in(ZAV_ORDINALS_FILE);
  EXPECT_TRUE(in.good()) << ZAV_ORDINALS_FILE;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Ordinal o{};
    fields >> o.ordinal >> o.name >> o.resident;
    out.push_back(o);
  }
  return out;
}

std::vector<std::string> ReadHostApi() {
  std::vector<std::string> out;
  std::ifstream in(ZAV_HOST_API_FILE);
  EXPECT_TRUE(in.good()) << ZAV_HOST_API_FILE;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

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

TEST(ExportTableTest, SharedLibraryExportsExactlyTheTable) {
  std::set<std::string> want;
  for (const Ordinal &o : ReadOrdinals()) want.insert(o.name);
  for (const std::string &name : ReadHostApi()) {
    EXPECT_EQ(name.rfind("Zav", 0), 0u) << name << ": the host API is named Zav...";
    EXPECT_TRUE(want.insert(name).second) << name;
  }
  const size_t legacy = want.size();
  // and the functions of the modern header
  std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/include/zav.h");
  std::stringstream header;
  header << in.rdbuf();
  const std::string text = header.str();
  const std::regex call(R"(\b(zav_[a-z_]+)\()");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call);
       it != std::sregex_iterator(); ++it)
    want.insert((*it)[1]);
  EXPECT_GT(want.size(), legacy + 10);
  const std::set<std::string> got =
      SymbolNames(RunLines(std::string("nm -D --defined-only '") + ZAV_SHARED_LIBRARY + "'"));
  EXPECT_EQ(got, want);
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

// The tool is a host of the modern API only: it imports zav_ functions and
// none of the legacy exports or hooks.
TEST(ExportTableTest, ToolUsesOnlyTheModernApi) {
  const std::set<std::string> imported =
      SymbolNames(RunLines(std::string("nm -D --undefined-only '") + ZAV_TOOL + "'"));
  size_t modern = 0;
  for (const std::string &name : imported) modern += name.rfind("zav_", 0) == 0;
  EXPECT_GE(modern, 10u);
  for (const Ordinal &o : ReadOrdinals()) EXPECT_EQ(imported.count(o.name), 0u) << o.name;
  EXPECT_EQ(imported.count("ZavSetMessageHook"), 0u);
  EXPECT_EQ(imported.count("ZavGetLastError"), 0u);
}

TEST(ExportTableTest, NoLocaleDependentConversionIsImported) {
  const std::set<std::string> imported =
      SymbolNames(RunLines(std::string("nm -D --undefined-only '") + ZAV_SHARED_LIBRARY + "'"));
  ASSERT_FALSE(imported.empty());
  for (const char *name : {"strtod", "strtof", "strtold", "atof", "__strtod_internal", "sscanf",
                           "__isoc99_sscanf", "localeconv", "nl_langinfo", "setlocale"})
    EXPECT_EQ(imported.count(name), 0u) << name;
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
}  // namespace zav
