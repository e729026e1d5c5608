// zav sql: the SQL-like filter (where, order by, select, distinct) on a file.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "zavlib.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav sql [--select LIST] [--where COND] [--order KEY] [-t SEP] [--header] [FILE]\n"
    "\n"
    "Filters a table: keeps the rows that satisfy COND, puts them in the\n"
    "order of KEY, keeps the columns of LIST and, when LIST begins with\n"
    "distinct, drops repeated rows. Columns are 1-based numbers and always\n"
    "refer to the input's columns. Reads standard input when FILE is - or\n"
    "absent.\n"
    "\n"
    "  COND   COL OP VALUE, OP one of = > < >= <= <>; a VALUE in single quotes\n"
    "         is compared as text (byte order), any other as a number, e.g.\n"
    "         \"4>500\" or \"2='Widget'\". Rows lacking column COL stay.\n"
    "  KEY    COL [desc] [integer|float|numeric] (text by default), e.g.\n"
    "         \"5 desc float\"; with three words the second may only be desc.\n"
    "         Integer and float keys of value 0 compare equal to every key.\n"
    "  LIST   [distinct] * or COL,COL,... (a column may repeat), e.g. \"3,1,5\"\n"
    "\n"
    "options:\n"
    "  --select LIST  output columns (default: all)\n"
    "  --where COND   row condition (default: every row)\n"
    "  --order KEY    sort key (default: input order)\n"
    "  -t SEP         field separator: one character, or \\t (default TAB)\n"
    "  --header       the first row is a header: it is printed first, projected\n"
    "                 by LIST, and takes no part in the filter\n";

// Writes the library's text with the input's line ends: a big result is
// turned back to LF in place and written at once.
void WriteResult(std::string &text, bool crlf) {
  if (crlf) {
    WriteText(text.data(), crlf);
    return;
  }
  char *p = text.data();
  const size_t n = std::strlen(p);
  size_t w = 0;
  for (size_t r = 0; r < n;) {
    const char *cr = static_cast<const char *>(std::memchr(p + r, '\r', n - r));
    const size_t stop = cr == nullptr ? n : static_cast<size_t>(cr - p);
    std::memmove(p + w, p + r, stop - r);
    w += stop - r;
    r = stop;
    if (r < n) {
      if (r + 1 < n && p[r + 1] == '\n') ++r;  // CR LF becomes LF
      p[w++] = p[r++];
    }
  }
  std::fwrite(p, 1, w, stdout);
}

int Sql(Args &args) {
  const std::string select = args.Option("--select").value_or("");
  const std::string where = args.Option("--where").value_or("");
  const std::string order = args.Option("--order").value_or("");
  const bool header = args.Flag("--header");
  const std::string sep = args.Separator();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  Table table = ReadTable(files.empty() ? "" : files[0]);

  std::string head;
  if (header) {
    const size_t eol = table.text.find("\r\n");
    const size_t cut = eol == std::string::npos ? table.text.size() : eol + 2;
    head = table.text.substr(0, cut);
    table.text.erase(0, cut);
  }
  Messages messages;
  auto filter = [&](std::string &&text, const char *where_text, const char *order_text) {
    return RunGrowing(std::move(text), 64, messages, [&](char *buffer, int32_t size) {
      std::string key = order_text;  // the library trims it in place
      ZAVSQLFILTER_C(buffer, size, select.c_str(), key.data(), where_text, sep.c_str(), "");
    });
  };
  std::string head_out;  // the header row, projected
  if (header && !head.empty()) {
    head_out = filter(std::move(head), "", "");
    if (const int status = messages.Report(); status != 0) return status;
  }
  std::string out = filter(std::move(table.text), where.c_str(), order.c_str());
  if (const int status = messages.Report(); status != 0) return status;
  if (!head_out.empty()) WriteResult(head_out, table.crlf);
  WriteResult(out, table.crlf);
  return 0;
}

const Registration kSql({"sql", "filter, order and project rows (where, order by, select)",
                         kUsage, Sql});

}  // namespace

}  // namespace zav::cli
