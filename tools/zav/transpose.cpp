// zav transpose: columns become rows.
#include <algorithm>

#include "cli.h"
#include "zavlib.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav transpose [-t SEP] [FILE]\n"
    "\n"
    "Prints the table turned on its side: column k becomes row k. Every row\n"
    "is read as if it had the first row's number of fields, so the rows of a\n"
    "ragged table shift. Reads standard input when FILE is - or absent.\n"
    "\n"
    "options:\n"
    "  -t SEP       field separator: one character, or \\t (default TAB)\n";

int Transpose(Args &args) {
  const std::string sep = args.Separator();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  const Table table = ReadTable(files.empty() ? "" : files[0]);
  // m rows of n fields become n rows of m fields, at most n bytes longer
  // (more for a ragged table, and then the buffer grows).
  const char s = sep.empty() || sep == "\\t" ? '\t' : sep[0];
  const size_t first_row = std::min(table.text.find('\n'), table.text.size());
  const size_t fields = 1 + static_cast<size_t>(std::count(
                                table.text.begin(), table.text.begin() + static_cast<long>(first_row), s));
  Messages messages;
  const std::vector<char> out = RunGrowing(
      table.text, fields + 64, messages,
      [&](char *buffer, int32_t size) { ZAVMATRIXTRANSPOSE_C(buffer, size, sep.c_str()); });
  if (const int status = messages.Report(); status != 0) return status;
  WriteText(out.data(), table.crlf);
  return 0;
}

const Registration kTranspose({"transpose", "turn a table's columns into rows", kUsage, Transpose});

}  // namespace

}  // namespace zav::cli
