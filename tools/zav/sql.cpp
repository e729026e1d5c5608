// zav sql: the SQL-like filter (where, order by, select, distinct) on a file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "blocks.h"
#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav sql [--select LIST] [--where COND] [--order KEY] [-t SEP] [--header]\n"
    "               [--threads N] [FILE]\n"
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
    "  -t SEP         field separator: one character, \\t or tab (default TAB)\n"
    "  --header       the first row is a header: it is printed first, projected\n"
    "                 by LIST, and takes no part in the filter\n"
    "  --threads N    threads to share the work (default: every core); the\n"
    "                 output is the same for any N\n";

// Writes the library's text with the input's line ends: a big result is
// turned back to LF in place and written at once.
void WriteResult(Text &text, bool crlf) {
  if (crlf) {
    WriteText(text, crlf);
    return;
  }
  char *p = text.data();
  const size_t n = text.size();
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

std::string Trimmed(const std::string &s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool IsColumnNumber(const std::string &s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return std::stol(s) > 0;
}

bool Is(const std::string &word, const char *keyword) { return strcasecmp(word.c_str(), keyword) == 0; }

// The clause texts are checked before the library reads them: a text that
// its grammar would read as no clause, or as a column that is not a number,
// is refused here with what was expected. The library reads such texts as
// it always has.
void CheckWhere(const std::string &where) {
  if (Trimmed(where).empty()) return;
  const size_t op = where.find_first_of("<>=");
  const char *expected = "expected COL OP VALUE, a column number, one of = > < >= <= <> and a value, e.g. \"4>500\" or \"2='Paris'\"";
  if (op == std::string::npos || op + 1 == where.size())
    throw UsageError{"--where \"" + where + "\": " + expected};
  const std::string column = Trimmed(where.substr(0, op));
  if (!IsColumnNumber(column))
    throw UsageError{"--where \"" + where + "\": the column must be a number (1 for the first), not \"" + column + "\"; " + expected};
  const size_t value_at = op + (where[op + 1] == '=' || where[op + 1] == '>' ? 2 : 1);
  const std::string value = Trimmed(where.substr(value_at));
  if (!value.empty() && (value[0] == '\'' || value.back() == '\'') &&
      (value.size() < 2 || value[0] != '\'' || value.back() != '\''))
    throw UsageError{"--where \"" + where + "\": a text value needs a quote at both ends, e.g. \"2='Paris'\""};
}

// Returns the key column and whether the key is numeric.
std::pair<int32_t, bool> CheckOrder(const std::string &order) {
  const std::string key = Trimmed(order);
  if (key.empty()) return {0, false};
  const char *expected = "expected COL [desc] [integer|float|numeric], e.g. \"5 desc float\"";
  if (key.find(',') != std::string::npos)
    throw UsageError{"--order \"" + order + "\": only one key is read; " + expected};
  std::vector<std::string> words;
  for (size_t i = 0; i < key.size();) {
    while (i < key.size() && key[i] == ' ') ++i;
    const size_t start = i;
    while (i < key.size() && key[i] != ' ') ++i;
    if (i > start) words.push_back(key.substr(start, i - start));
  }
  // A word beyond the library's limit is the library's to report.
  for (const std::string &w : words)
    if (w.size() > 299) return {0, false};
  if (!IsColumnNumber(words[0]))
    throw UsageError{"--order \"" + order + "\": the column must be a number (1 for the first), not \"" + words[0] + "\"; " + expected};
  const auto type = [](const std::string &w) { return Is(w, "integer") || Is(w, "float") || Is(w, "numeric"); };
  bool numeric = false;
  if (words.size() == 2) {
    if (!Is(words[1], "desc") && !type(words[1]))
      throw UsageError{"--order \"" + order + "\": \"" + words[1] + "\" is none of desc, integer, float, numeric; " + expected};
    numeric = type(words[1]);
  } else if (words.size() == 3) {
    if (!Is(words[1], "desc") || !type(words[2]))
      throw UsageError{"--order \"" + order + "\": " + expected};
    numeric = true;
  } else if (words.size() > 3) {
    throw UsageError{"--order \"" + order + "\": " + expected};
  }
  return {static_cast<int32_t>(std::stol(words[0])), numeric};
}

void CheckSelect(const std::string &select) {
  std::string list = Trimmed(select);
  const size_t blank = list.find_first_of(" \t");
  if (Is(list, "distinct")) return;
  if (blank != std::string::npos && Is(list.substr(0, blank), "distinct"))
    list = Trimmed(list.substr(blank + 1));
  if (list.empty() || list[0] == '*') {
    if (list.size() > 1) throw UsageError{"--select \"" + select + "\": * stands alone"};
    return;
  }
  for (size_t start = 0;;) {
    const size_t comma = list.find(',', start);
    const std::string item = Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!IsColumnNumber(item))
      throw UsageError{"--select \"" + select + "\": expected [distinct] * or column numbers joined by commas, e.g. \"3,1,5\", not \"" + item + "\""};
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// True when strtod would read the cell as a nonzero number, for the cells
// that show it at a glance: up to 20 bytes of an optional sign, digits with
// at most one point, one of them not 0 (no exponent, no underflow). Any
// other cell is for strtod to read.
bool PlainNonzero(const char *p, size_t n) {
  if (n == 0 || n > 20) return false;
  size_t i = p[0] == '-' || p[0] == '+' ? 1 : 0;
  bool point = false, nonzero = false, digit = false;
  for (; i < n; ++i) {
    const char c = p[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      nonzero = nonzero || c != '0';
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit && nonzero;
}

// The keys of column `col` in the rows of text[begin, end) (whole rows)
// that read as 0, empty or no number.
size_t CountZeroKeys(std::string_view text, size_t begin, size_t size, char sep, int32_t col) {
  size_t zero = 0;
  const char *const base = text.data();
  for (size_t row = begin; row < size;) {
    size_t end = text.find("\r\n", row);
    if (end == std::string::npos || end >= size) end = size;
    // The fields are short: a byte loop finds their ends sooner than a
    // library search per field.
    const auto field_end = [&](size_t from) {
      while (from < end && base[from] != sep) ++from;
      return from;
    };
    size_t at = row;
    for (int32_t c = 1; c < col && at < end; ++c) {
      const size_t next = field_end(at);
      at = next == end ? end + 1 : next + 1;
    }
    if (at <= end) {
      const size_t stop = field_end(at);
      if (!PlainNonzero(base + at, stop - at)) {
        const std::string cell(text.substr(at, stop - at));
        char *rest = nullptr;
        const double v = std::strtod(cell.c_str(), &rest);
        if (rest == cell.c_str() || v == 0.0) ++zero;
      }
    }
    row = end + 2;
  }
  return zero;
}

// A numeric key of value 0, empty or no number compares equal to every key
// and keeps its place: worth a warning. The rows are counted in parts side
// by side, each part ending after a CR LF.
void WarnZeroKeys(std::string_view text, char sep, int32_t col, int32_t threads) {
  const size_t parts = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(threads), text.size() >> 20));
  std::vector<size_t> cut{0};
  for (size_t i = 1; i < parts; ++i) {
    const size_t eol = text.find("\r\n", std::max(cut.back(), text.size() / parts * i));
    if (eol == std::string::npos) break;
    cut.push_back(eol + 2);
  }
  cut.push_back(text.size());
  std::vector<size_t> counts(cut.size() - 1, 0);
  std::vector<std::thread> workers;
  for (size_t i = 1; i < counts.size(); ++i) {
    try {
      workers.emplace_back([&, i] { counts[i] = CountZeroKeys(text, cut[i], cut[i + 1], sep, col); });
    } catch (const std::system_error &) {
      counts[i] = CountZeroKeys(text, cut[i], cut[i + 1], sep, col);
    }
  }
  counts[0] = CountZeroKeys(text, cut[0], cut[1], sep, col);
  for (std::thread &t : workers) t.join();
  size_t zero = 0;
  for (const size_t n : counts) zero += n;
  if (zero > 0)
    std::fprintf(stderr,
                 "zav: warning: %zu key%s of column %d %s 0, empty or not a number: such keys "
                 "compare equal to every key and keep their places\n",
                 zero, zero == 1 ? "" : "s", col, zero == 1 ? "is" : "are");
}

// Whether the select list rebuilds the rows from columns (after distinct).
bool Projects(const std::string &select) {
  std::string list = Trimmed(select);
  const size_t blank = list.find_first_of(" \t");
  if (Is(list, "distinct")) return false;
  if (blank != std::string::npos && Is(list.substr(0, blank), "distinct"))
    list = Trimmed(list.substr(blank + 1));
  return !list.empty() && list[0] != '*';
}

bool Distinct(const std::string &select) {
  const std::string list = Trimmed(select);
  const size_t blank = list.find_first_of(" \t");
  return Is(list, "distinct") || (blank != std::string::npos && Is(list.substr(0, blank), "distinct"));
}

// Where and select of a file read in blocks, block by block: the rows a
// block keeps are projected on their own (a block that keeps none gives
// none, where the projection of no rows is one empty line), and with
// distinct a row that an earlier block gave is dropped.
void SqlInBlocks(const std::string &file, const std::string &select, const std::string &where,
                 bool header, const zav_options &o) {
  auto filter = [&](Text &&text, const char *select_text, const char *where_text) {
    return RunTable(std::move(text), 64,
                    [&](char *t, size_t length, size_t capacity, zav_result *r) {
                      return zav_filter(t, length, capacity, select_text, "", where_text, &o,
                                        nullptr, r);
                    });
  };
  const bool projects = Projects(select), distinct = Distinct(select);
  const bool split = projects && !Trimmed(where).empty();
  BlockReader reader(file);
  RaggedRows ragged(o.separator);
  std::unordered_set<std::string> seen;
  bool first = true, any = false;
  Text block;
  while (reader.Next(block)) {
    if (first) {
      first = false;
      std::string head = TakeHeader(block, header);
      ragged.Add(head);
      if (!head.empty()) {
        Text head_out = filter(std::move(head), select.c_str(), "");
        WriteResult(head_out, reader.crlf());
      }
    }
    ragged.Add(block.view(), reader.repaired());
    Text out;
    if (split) {
      Text kept = filter(std::move(block), "", where.c_str());
      if (kept.empty()) continue;
      out = filter(std::move(kept), select.c_str(), "");
    } else {
      out = filter(std::move(block), select.c_str(), where.c_str());
    }
    if (distinct) {
      std::string fresh;
      for (size_t at = 0; at < out.size();) {
        size_t end = out.find("\r\n", at);
        end = end == std::string::npos ? out.size() : end + 2;
        std::string row = out.substr(at, end - at);
        if (seen.insert(row).second) fresh += row;
        at = end;
      }
      out = Text(std::move(fresh));
    }
    any = any || !out.empty();
    WriteResult(out, reader.crlf());
  }
  // The projection of no rows at all.
  if (split && !any) {
    Text empty(std::string("\r\n"));
    WriteResult(empty, reader.crlf());
  }
  ragged.Warn();
}

// The filter of a table that stays where it is: the result goes to a
// buffer of its own, with the room the in-place call gets, and once more
// with the room a result that did not fit needs.
Text FilterInto(const Text &source, const std::string &select, const std::string &order,
                const std::string &where, const zav_options &o) {
  size_t capacity = std::min(source.size() + 1 + 64, static_cast<size_t>(INT32_MAX));
  for (;;) {
    Pages out = Pages::Allocate(capacity);
    zav_result result{};
    const zav_status status =
        zav_filter_into(source.data(), source.size(), out.data(), capacity, select.c_str(),
                        order.c_str(), where.c_str(), &o, nullptr, &result);
    if (status == ZAV_OK) return Text(std::move(out), result.length);
    if (status != ZAV_NO_FIT || result.needed <= capacity) Fail(status);
    capacity = result.needed;
  }
}

int Sql(Args &args) {
  const std::string select = args.Option("--select").value_or("");
  const std::string where = args.Option("--where").value_or("");
  const std::string order = args.Option("--order").value_or("");
  const bool header = args.Flag("--header");
  const std::string sep = args.Separator();
  const int32_t threads = args.Threads();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  CheckWhere(where);
  CheckSelect(select);
  const auto [key, numeric] = CheckOrder(order);
  const std::string file = files.empty() ? "" : files[0];
  // Order by needs the whole table; a pipe is then read ahead as far as
  // one library block takes.
  const bool ordered = !Trimmed(order).empty();
  if (!ordered && ReadsInBlocks(file)) {
    SqlInBlocks(file, select, where, header, OptionsFor(sep, threads));
    return 0;
  }
  // The library only reads a mapped file's bytes (zav_filter_into): they
  // are not copied first.
  Table table = ordered ? ReadWholeTable(file, "order by", Access::kRead, SeparatorByte(sep))
                        : ReadTable(file, Access::kRead, SeparatorByte(sep));
  std::string head = TakeHeader(table.text, header);
  if (numeric) WarnZeroKeys(table.text.view(), SeparatorByte(sep), key, threads);

  const zav_options o = CheckedOptionsFor(sep, threads);
  auto filter = [&](Text &&text, const char *where_text, const char *order_text) {
    return RunTable(std::move(text), 64,
                    [&](char *t, size_t length, size_t capacity, zav_result *r) {
                      return zav_filter(t, length, capacity, select.c_str(), order_text,
                                        where_text, &o, nullptr, r);
                    });
  };
  Text head_out;  // the header row, projected
  if (header && !head.empty()) head_out = filter(std::move(head), "", "");
  Text out = table.text.mapped() ? FilterInto(table.text, select, order, where, o)
                                 : filter(std::move(table.text), where.c_str(), order.c_str());
  if (!head_out.empty()) WriteResult(head_out, table.crlf);
  WriteResult(out, table.crlf);
  KeepUntilExit(std::move(out));
  KeepUntilExit(std::move(table.text));
  return 0;
}

const Registration kSql({"sql", "filter, order and project rows (where, order by, select)",
                         kUsage, Sql});

}  // namespace

}  // namespace zav::cli
