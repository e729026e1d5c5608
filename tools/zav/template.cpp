// zav template: reformat a range of cells through an edit mask.
#include <algorithm>

#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav template MASK [--rows A:B] [--cols A:B] [-t SEP] [FILE]\n"
    "\n"
    "Prints the table with the cells of rows A to B and columns A to B\n"
    "(1-based; 0:0, the default, means all) rewritten through MASK. Mask\n"
    "characters that take a character of the cell:\n"
    "  X  any character      A  a letter            N  a letter or a digit\n"
    "  U  a letter, upper-cased                     L  a letter, lower-cased\n"
    "  9  a digit            #  a digit, + or -     (letters also lower case)\n"
    "A cell character that does not fit is dropped; \\ before one of these\n"
    "writes it as it stands; every other mask character is written as it\n"
    "stands. Cell characters left over are dropped. Rows go up to 32000,\n"
    "columns up to 999. Reads standard input when FILE is - or absent.\n"
    "\n"
    "  $ echo '5551234567' | zav template '(999) 999-9999'\n"
    "  (555) 123-4567\n"
    "\n"
    "options:\n"
    "  --rows A:B   first and last row (default 0:0, all rows)\n"
    "  --cols A:B   first and last column (default 0:0, all columns)\n"
    "  -t SEP       field separator: one character, \\t or tab (default TAB)\n";

int Template(Args &args) {
  int32_t srow = 0, erow = 0, scol = 0, ecol = 0;
  if (auto rows = args.Option("--rows")) ParseRange("--rows", *rows, &srow, &erow);
  if (auto cols = args.Option("--cols")) ParseRange("--cols", *cols, &scol, &ecol);
  const std::string sep = args.Separator();
  const std::vector<std::string> words = args.Positionals();
  if (words.empty()) throw UsageError{"missing MASK"};
  if (words.size() > 2) throw UsageError{"more than one FILE"};
  const std::string &mask = words[0];
  Table table = ReadTable(words.size() == 2 ? words[1] : "");
  WarnIfRagged(table.text, SeparatorByte(sep));
  // The mask's literals may be added to every cell.
  const char s = SeparatorByte(sep);
  const size_t cells = static_cast<size_t>(
      std::count_if(table.text.begin(), table.text.end(), [&](char c) { return c == s || c == '\n'; }));
  const zav_options o = OptionsFor(sep);
  const zav_rect range{srow, scol, erow, ecol};
  const Text out = RunTable(std::move(table.text), cells * mask.size() + 64,
                                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                                     return zav_template(t, length, capacity, mask.c_str(), &range,
                                                         &o, r);
                                   });
  WriteText(out, table.crlf);
  return 0;
}

const Registration kTemplate({"template", "reformat cells through an edit mask", kUsage, Template});

}  // namespace

}  // namespace zav::cli
