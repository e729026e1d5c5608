// zav crosstab: a cross table of the records of a table.
#include <cstdio>

#include "cli.h"
#include "zavlib.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav crosstab --row C --title C --value C [--rows \"a;b\"]\n"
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
    "  -t SEP           field separator: one character, or \\t (default TAB)\n";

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
  const std::string sep = args.Separator();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  const Table table = ReadTable(files.empty() ? "" : files[0]);
  Messages messages;
  uint16_t handle = 0;
  const std::vector<char> out =
      RunGrowing(table.text, table.text.size() + 4096, messages, [&](char *buffer, int32_t size) {
        handle = ZAVCROSSTAB_C(buffer, size, row, rows.c_str(), title, titles.c_str(), value,
                               sep.c_str());
      });
  std::vector<char> title_line(1, 0);
  if (handle != 0) {
    title_line.resize(static_cast<size_t>(ZAVFILTERGETDATASIZE_C(handle)) + 1);
    ZAVFILTERGETDATA_C(title_line.data(), static_cast<int32_t>(title_line.size()), handle);
  }
  if (const int status = messages.Report(); status != 0) return status;
  WriteText(title_line.data(), table.crlf);
  WriteText(out.data(), table.crlf);
  return 0;
}

const Registration kCrossTab({"crosstab", "cross table of headings, titles and values", kUsage,
                              CrossTab});

}  // namespace

}  // namespace zav::cli
