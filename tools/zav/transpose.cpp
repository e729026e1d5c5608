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
  Table table = ReadTable(files.empty() ? "" : files[0]);
  // m rows of n fields become n rows of m fields, at most n bytes longer
  // (more for a ragged table, and then the buffer grows).
  const char s = sep.empty() || sep == "\\t" ? '\t' : sep[0];
  const size_t first_row = std::min(table.text.find('\n'), table.text.size());
  size_t room = 64 + static_cast<size_t>(std::count(
                         table.text.begin(), table.text.begin() + static_cast<long>(first_row), s));
  // The table's own text is the library's buffer: a transpose that does not
  // fit leaves it as it was (its end repaired at most), so it can be run
  // again with more room, and a large table is never copied.
  std::string buffer = std::move(table.text);
  const size_t length = buffer.size();
  Messages messages;
  for (;;) {
    room = std::min(room, static_cast<size_t>(INT32_MAX) - 1 - length);
    buffer.resize(length + 1 + room);
    messages.Clear();
    ZAVMATRIXTRANSPOSE_C(buffer.data(), static_cast<int32_t>(buffer.size()), sep.c_str());
    if (!messages.NoFit() || buffer.size() >= static_cast<size_t>(INT32_MAX)) break;
    room = room * 2 + 4096;
  }
  if (const int status = messages.Report(); status != 0) return status;
  WriteText(buffer.c_str(), table.crlf);
  return 0;
}

const Registration kTranspose({"transpose", "turn a table's columns into rows", kUsage, Transpose});

}  // namespace

}  // namespace zav::cli
