// zav search: where a text stands in the cells of a table.
#include <cstdio>

#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav search TEXT [--from ROW:COL] [--by-column] [--case] [--part]\n"
    "                  [-t SEP] [--threads N] [FILE]\n"
    "\n"
    "Prints one line per cell that holds TEXT: its row, the separator and its\n"
    "column (1-based). The cells from ROW:COL to the last row and column are\n"
    "searched, row by row (or column by column); a cell is compared on its\n"
    "first 1000 bytes. Nothing is printed when nothing is found. Reads\n"
    "standard input when FILE is - or absent.\n"
    "\n"
    "options:\n"
    "  --from ROW:COL  first row and column to search (default 1:1)\n"
    "  --by-column     visit column by column, each from ROW down\n"
    "  --case          compare case-sensitively (default: A-Z = a-z)\n"
    "  --part          TEXT may stand anywhere in the cell (default: the\n"
    "                  whole cell must equal TEXT)\n"
    "  -t SEP          field separator: one character, \\t or tab (default TAB)\n"
    "  --threads N     threads to share the work (default: every core); the\n"
    "                  output is the same for any N\n";

int Search(Args &args) {
  int32_t row = 1, col = 1;
  if (auto from = args.Option("--from")) ParseRange("--from", *from, &row, &col);
  int16_t option = 0;
  if (args.Flag("--by-column")) option |= 1;
  if (args.Flag("--case")) option |= 2;
  if (args.Flag("--part")) option |= 4;
  const std::string sep = args.Separator();
  const int32_t threads = args.Threads();
  const std::vector<std::string> words = args.Positionals();
  if (words.empty()) throw UsageError{"missing TEXT"};
  if (words.size() > 2) throw UsageError{"more than one FILE"};
  Table table = ReadTable(words.size() > 1 ? words[1] : "", Access::kRead);
  WarnIfRagged(table.text, SeparatorByte(sep));
  const zav_options o = OptionsFor(sep, threads);
  const size_t room = table.text.size() + 64;
  const Text out = RunTable(std::move(table.text), room,
                                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                                     return zav_search(t, length, capacity, words[0].c_str(), row,
                                                       col, static_cast<uint32_t>(option), &o,
                                                       nullptr, r);
                                   });
  WriteText(out, table.crlf);
  return 0;
}

const Registration kSearch({"search", "rows and columns of the cells that hold a text", kUsage,
                            Search});

}  // namespace

}  // namespace zav::cli
