// zav crosstab: a cross table of the records of a table.
#include <cstdio>

#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav crosstab --row C --title C --value C [--rows \"a;b\"] [--header]\n"
    "                    [--titles \"x;y\"] [-t SEP] [FILE]\n"
    "\n"
    "Prints a cross table of the rows of FILE: the distinct texts of column\n"
    "--row become its rows, those of column --title its columns, and each\n"
    "row's text in column --value goes where its heading meets its title.\n"
    "Values that meet in one cell are joined by \",\", newest first. The\n"
    "first line holds the titles (after an empty first field); every line\n"
    "ends with one empty field. Texts count by their first 400 bytes; rows\n"
    "with an empty heading, title or value are left out. Reads standard\n"
    "input when FILE is - or absent.\n"
    "\n"
    "options:\n"
    "  --row C, --title C, --value C   1-based column numbers\n"
    "  --rows \"a;b\"     only these headings, in this order\n"
    "  --titles \"x;y\"   only these titles, in this order\n"
    "  --header         the first row is a header: it is left out\n"
    "  -t SEP           field separator: one character, \\t or tab (default TAB)\n";

int16_t Column(Args &args, const char *name) {
  const auto text = args.Option(name);
  if (!text) throw UsageError{std::string("missing ") + name};
  const int32_t v = ParseNumber(name, *text);
  if (v < INT16_MIN || v > INT16_MAX) throw UsageError{std::string(name) + ": out of range: " + *text};
  return static_cast<int16_t>(v);
}

int CrossTab(Args &args) {
  const int16_t row = Column(args, "--row");
  const int16_t title = Column(args, "--title");
  const int16_t value = Column(args, "--value");
  const std::string rows = args.Option("--rows").value_or("");
  const std::string titles = args.Option("--titles").value_or("");
  const bool header = args.Flag("--header");
  const std::string sep = args.Separator();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  Table table = ReadTable(files.empty() ? "" : files[0], Access::kRead);
  WarnIfRagged(table.text, SeparatorByte(sep));
  TakeHeader(table.text, header);
  const zav_options o = OptionsFor(sep);
  // The title line is at most as long as the table.
  std::string title_line(table.text.size() + titles.size() + 8, '\0');
  size_t title_length = 0;
  const size_t room = table.text.size() + 4096;
  const Text out = RunTable(
      std::move(table.text), room, [&](char *t, size_t length, size_t capacity, zav_result *r) {
        return zav_crosstab(t, length, capacity, row, rows.c_str(), title, titles.c_str(), value,
                            &o, title_line.data(), title_line.size(), &title_length, r);
      });
  title_line.resize(title_length);
  // The line is handed over without leading spaces, as a fetched result.
  title_line.erase(0, title_line.find_first_not_of(' ') == std::string::npos
                          ? title_line.size()
                          : title_line.find_first_not_of(' '));
  WriteText(title_line, table.crlf);
  WriteText(out, table.crlf);
  return 0;
}

const Registration kCrossTab({"crosstab", "cross table of headings, titles and values", kUsage,
                              CrossTab});

}  // namespace

}  // namespace zav::cli
