// zav transpose: columns become rows.
#include <algorithm>

#include "blocks.h"
#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav transpose [-t SEP] [--threads N] [FILE]\n"
    "\n"
    "Prints the table turned on its side: column k becomes row k. Every row\n"
    "is read as if it had the first row's number of fields, so the rows of a\n"
    "ragged table shift. Reads standard input when FILE is - or absent.\n"
    "\n"
    "options:\n"
    "  -t SEP       field separator: one character, \\t or tab (default TAB)\n"
    "  --threads N  threads to share the work (default: every core); the\n"
    "               output is the same for any N\n";

int Transpose(Args &args) {
  const std::string sep = args.Separator();
  const int32_t threads = args.Threads();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  Table table = ReadWholeTable(files.empty() ? "" : files[0], "transpose", Access::kRewrite,
                               SeparatorByte(sep));
  // m rows of n fields become n rows of m fields, at most n bytes longer
  // (more for a ragged table, and then the buffer grows).
  const char s = SeparatorByte(sep);
  const size_t first_row = std::min(table.text.find('\n'), table.text.size());
  size_t room = 64 + static_cast<size_t>(std::count(
                         table.text.begin(), table.text.begin() + static_cast<long>(first_row), s));
  // The table's own text is the library's buffer, so a large table is never
  // copied.
  const zav_options o = CheckedOptionsFor(sep, threads);
  const Text out = RunTable(std::move(table.text), room,
                                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                                     return zav_transpose(t, length, capacity, &o, r);
                                   });
  WriteText(out, table.crlf);
  return 0;
}

const Registration kTranspose({"transpose", "turn a table's columns into rows", kUsage, Transpose});

}  // namespace

}  // namespace zav::cli
