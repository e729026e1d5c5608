// zav search: where a text stands in the cells of a table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks.h"
#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

// Takes the command's words apart and runs zav_search over the input in one of two ways: block by
// block when ReadsInBlocks accepts the file, otherwise in one call on the whole table. Within a
// block the library counts rows from the block's own start, so SearchInBlocks shifts them to rows
// of the whole input and does the by-column grouping itself. Both ways have to give the same lines
// in the same order.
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

// The search of a file read in blocks: each block's hits, in row order,
// with the rows of the whole table; by column, the lines of each column are
// kept until the end.
void SearchInBlocks(const std::string &file, const std::string &text, int32_t row, int32_t col,
                    uint32_t flags, const zav_options &o) {
  {
    // The start is checked as the call on the whole table checks it.
    char none[1] = {0};
    // An empty table with no result to fill: only the arguments matter. Blocks that end before the
    // start row are skipped below, so a bad start could otherwise go unreported.
    const zav_status status = zav_search(none, 0, 1, text.c_str(), row, col, flags, &o, nullptr, nullptr);
    if (status != ZAV_OK) Fail(status);
  }
  const bool by_column = (flags & ZAV_SEARCH_BY_COLUMN) != 0;
  BlockReader reader(file);
  CellBlocks blocks(reader, o.separator);
  std::vector<std::string> columns;  // by column: the lines of column col + i
  blocks.Run(nullptr, [&](Text &table, int64_t first_row, int64_t count) {
    // first_row counts the rows before this block. With row 2500, a block of rows 1001 to 2000
    // (first_row 1000, count 1000) is skipped.
    if (row > first_row + count) return;
    // The start within the block, 1-based: row 2500 with first_row 2000 gives 500, and later
    // blocks start at 1. It never exceeds row, so the cast to int32_t below loses nothing.
    const int64_t from = row > first_row ? row - first_row : 1;
    const size_t room = table.size() + 64;
    const Text hits = RunTable(
        std::move(table), room, [&](char *t, size_t length, size_t capacity, zav_result *r) {
          // The by-column flag is masked out: a block knows only its own rows, so column order can
          // be built only across blocks.
          return zav_search(t, length, capacity, text.c_str(), static_cast<int32_t>(from), col,
                            flags & ~static_cast<uint32_t>(ZAV_SEARCH_BY_COLUMN), &o, nullptr, r);
        });
    // Each line: the row, the separator, the column, CR LF.
    std::string out;
    for (size_t at = 0; at < hits.size();) {
      size_t digits = at;
      while (digits < hits.size() && hits[digits] >= '0' && hits[digits] <= '9') ++digits;
      // Each hit has to end in CR LF, since end + 2 both closes this line and starts the next.
      const size_t end = hits.find("\r\n", digits);
      const std::string rest = hits.substr(digits, end + 2 - digits);
      // Row 500 of a block with first_row 2000 becomes 2500; the sum is 64-bit, as first_row is.
      const std::string line =
          std::to_string(std::stoll(hits.substr(at, digits - at)) + first_row) + rest;
      if (by_column) {
        // Skips the one-byte separator; stol stops at the CR. With col 3, a hit in column 7 goes
        // to columns[4]. Appending block after block keeps the rows of a column ascending.
        const size_t c = static_cast<size_t>(std::stol(rest.substr(1)) - col);
        if (columns.size() <= c) columns.resize(c + 1);
        columns[c] += line;
      } else {
        out += line;
      }
      at = end + 2;
    }
    WriteText(out, reader.crlf());
  });
  // By column nothing was written per block, so memory grows with the number of hits until this
  // point.
  for (const std::string &lines : columns) WriteText(lines, reader.crlf());
  blocks.ragged().Warn();
}

// The option bits add up, so --by-column with --part gives 5, and reach zav_search as its flags.
// An empty file name means standard input.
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
  const std::string file = words.size() > 1 ? words[1] : "";
  const zav_options o = OptionsFor(sep, threads);
  if (ReadsInBlocks(file)) {
    SearchInBlocks(file, words[0], row, col, static_cast<uint32_t>(option), o);
    return 0;
  }
  Table table = ReadTable(file, Access::kRead, SeparatorByte(sep));
  const zav_options checked = CheckedOptionsFor(sep, threads);
  // Measured before the text is moved into RunTable.
  const size_t room = table.text.size() + 64;
  Text out = RunTable(std::move(table.text), room,
                                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                                     // One call sees every row, so the by-column flag stays in and
                                     // row numbers need no shift.
                                     return zav_search(t, length, capacity, words[0].c_str(), row,
                                                       col, static_cast<uint32_t>(option), &checked,
                                                       nullptr, r);
                                   });
  WriteText(out, table.crlf);
  KeepUntilExit(std::move(out));
  return 0;
}

// Constructed before main runs, which finds commands through Commands().
const Registration kSearch({"search", "rows and columns of the cells that hold a text", kUsage,
                            Search});

}  // namespace

}  // namespace zav::cli
