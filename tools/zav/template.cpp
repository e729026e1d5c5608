// zav template: reformat a range of cells through an edit mask.
#include <algorithm>
#include <string>
#include <string_view>

#include "blocks.h"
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

// The command's calls with `o`: the result is written out by its length,
// so the room after it need not be zeroed, and stays untouched.
zav_options WithoutZeroFill(zav_options o) {
  o.flags |= ZAV_NO_ZERO_FILL;
  return o;
}

// Room for the mask's literals in every cell of `text`.
size_t Room(std::string_view text, char sep, const std::string &mask) {
  const size_t cells = static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [&](char c) { return c == sep || c == '\n'; }));
  return cells * mask.size() + 64;
}

// The template of a file read in blocks: a block of whole rows of the table
// as the library addresses it is rebuilt as it stands, so the blocks that
// the rows of the range miss are written as they are.
void TemplateInBlocks(const std::string &file, const std::string &mask, const zav_rect &range,
                      const std::string &sep) {
  const zav_options o = WithoutZeroFill(OptionsFor(sep));
  {
    char none[1] = {0};
    const zav_status status = zav_template(none, 0, 1, mask.c_str(), &range, &o, nullptr);
    if (status != ZAV_OK) Fail(status);
  }
  BlockReader reader(file);
  CellBlocks blocks(reader, o.separator);
  blocks.Run(nullptr, [&](Text &table, int64_t first_row, int64_t count) {
    zav_rect part = range;
    if (range.first_row != 0) {
      const int64_t a = std::max<int64_t>(range.first_row, first_row + 1);
      const int64_t b = std::min<int64_t>(range.last_row, first_row + count);
      if (a > b) {
        WriteText(table, reader.crlf());
        return;
      }
      part.first_row = static_cast<int32_t>(a - first_row);
      part.last_row = static_cast<int32_t>(b - first_row);
    }
    const size_t room = Room(table.view(), o.separator, mask);
    const Text out = RunTable(std::move(table), room,
                                     [&](char *t, size_t length, size_t capacity, zav_result *r) {
                                       return zav_template(t, length, capacity, mask.c_str(),
                                                           &part, &o, r);
                                     });
    WriteText(out, reader.crlf());
  });
  blocks.ragged().Warn();
}

int Template(Args &args) {
  int32_t srow = 0, erow = 0, scol = 0, ecol = 0;
  if (auto rows = args.Option("--rows")) ParseRange("--rows", *rows, &srow, &erow);
  if (auto cols = args.Option("--cols")) ParseRange("--cols", *cols, &scol, &ecol);
  const std::string sep = args.Separator();
  const std::vector<std::string> words = args.Positionals();
  if (words.empty()) throw UsageError{"missing MASK"};
  if (words.size() > 2) throw UsageError{"more than one FILE"};
  const std::string &mask = words[0];
  const std::string file = words.size() == 2 ? words[1] : "";
  if (ReadsInBlocks(file)) {
    TemplateInBlocks(file, mask, zav_rect{srow, scol, erow, ecol}, sep);
    return 0;
  }
  Table table = ReadTable(file, Access::kRewrite, SeparatorByte(sep));
  // The mask's literals may be added to every cell.
  const zav_options o = WithoutZeroFill(CheckedOptionsFor(sep));
  const zav_rect range{srow, scol, erow, ecol};
  const size_t room = Room(table.text.view(), SeparatorByte(sep), mask);
  const Text out = RunTable(std::move(table.text), room,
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
