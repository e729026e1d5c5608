// The shared library's dynamic symbol table against the ordinal table, read
// with nm (Linux only; the Windows builds read the DLL's export table with
// objdump, scripts/win-exports-test.sh).
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ordinals.h"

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

TEST(ExportTableTest, SharedLibraryExportsExactlyTheTable) {
  std::set<std::string> want = {"ZavSetMessageHook"};
  for (const Ordinal &o : ReadOrdinals()) want.insert(o.name);
  const std::set<std::string> got =
      SymbolNames(RunLines(std::string("nm -D --defined-only '") + ZAV_SHARED_LIBRARY + "'"));
  EXPECT_EQ(got, want);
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
}  // namespace zav
