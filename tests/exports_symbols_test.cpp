// The shared library's dynamic symbol table against the ordinal table, read
// with nm (Linux only; the Windows builds read the DLL's export table with
// objdump, scripts/win-exports-test.sh).
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ordinals.h"

namespace zav::exports_symbols_test {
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

}  // namespace
}  // namespace zav::exports_symbols_test
