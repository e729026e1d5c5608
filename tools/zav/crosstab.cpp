// zav crosstab: a cross table of the records of a table.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "blocks.h"
#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav crosstab --row C --title C --value C [--rows \"a;b\"] [--header]\n"
    "                    [--titles \"x;y\"] [-t SEP] [--threads N] [FILE]\n"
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
    "  -t SEP           field separator: one character, \\t or tab (default TAB)\n"
    "  --threads N      threads to share the work (default: every core); the\n"
    "                   output is the same for any N\n";

int16_t Column(Args &args, const char *name) {
  const auto text = args.Option(name);
  if (!text) throw UsageError{std::string("missing ") + name};
  const int32_t v = ParseNumber(name, *text);
  if (v < INT16_MIN || v > INT16_MAX) throw UsageError{std::string(name) + ": out of range: " + *text};
  return static_cast<int16_t>(v);
}

// Texts count by their first 400 bytes.
constexpr size_t kCut = 400;

std::vector<std::string> Split(const std::string &text, char sep) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// A list of headings or titles taken from the data, as the cross table
// builds it: a text joins unless an entry whose cut equals its cut is there
// and the text is no longer than the cut; its values go to the first entry
// of that cut.
class Entries {
 public:
  // The entry that receives the values of `text`.
  size_t Enter(const std::string &text) {
    const std::string cut = text.substr(0, kCut);
    const auto found = first_.find(cut);
    if (found != first_.end() && text.size() <= kCut) return found->second;
    texts_.push_back(text);
    if (found != first_.end()) return found->second;
    first_.emplace(cut, texts_.size() - 1);
    return texts_.size() - 1;
  }
  const std::vector<std::string> &texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::unordered_map<std::string, size_t> first_;
};

// The cross table of a file read in blocks: each block's table is merged
// into the whole one. Its headings and titles join in the order of the
// blocks (those of a later block come after), and the values of a cell,
// newest first, are a later block's before an earlier one's.
void CrossTabInBlocks(const std::string &file, int16_t row, const std::string &rows,
                      int16_t title, const std::string &titles, int16_t value, bool header,
                      const std::string &sep_text, int32_t threads) {
  const zav_options o = OptionsFor(sep_text, threads);
  const char sep = o.separator;
  BlockReader reader(file);
  CellBlocks blocks(reader, sep);
  Entries headings, data_titles;
  std::vector<std::vector<std::string>> parts;  // of each heading line
  std::vector<std::map<size_t, std::string>> cells;  // values of each line, by field
  std::string fixed_titles;  // the title line of the titles given
  std::string head;
  blocks.Run(header ? &head : nullptr, [&](Text &table, int64_t, int64_t) {
    std::string title_line(table.size() + titles.size() + 8, '\0');
    size_t title_length = 0;
    const size_t room = table.size() + 4096;
    const Text body = RunTable(
        std::move(table), room, [&](char *t, size_t length, size_t capacity, zav_result *r) {
          return zav_crosstab(t, length, capacity, row, rows.c_str(), title, titles.c_str(),
                              value, &o, title_line.data(), title_line.size(), &title_length, r);
        });
    title_line.resize(title_length);
    // The block's titles: field k + 2 of its lines holds the values of its
    // title k.
    std::vector<size_t> field_of;  // block field -> whole field
    if (titles.empty()) {
      const std::vector<std::string> t =
          Split(title_line.substr(0, title_line.size() >= 2 ? title_line.size() - 2 : 0), sep);
      field_of.assign(t.size() + 1, 0);
      for (size_t k = 1; k < t.size(); ++k) field_of[k + 1] = data_titles.Enter(t[k]) + 2;
    } else {
      fixed_titles = title_line;
    }
    size_t line = 0;
    for (size_t at = 0; at < body.size(); ++line) {
      size_t end = body.find("\r\n", at);
      if (end == std::string::npos) end = body.size();
      const std::vector<std::string> fields = Split(body.substr(at, end - at), sep);
      at = end + 2;
      size_t target = line;
      std::vector<std::string> own;
      if (rows.empty()) {
        target = headings.Enter(fields[0]);
        own.push_back(fields[0]);
      } else {
        own = Split(Split(rows, ';')[line], sep);
      }
      if (target >= parts.size()) {
        parts.resize(target + 1);
        cells.resize(target + 1);
        parts[target] = own;
      }
      while (parts.size() < headings.texts().size()) {
        // A heading longer than the cut, listed again: its values went to
        // the first entry.
        parts.push_back({headings.texts()[parts.size()]});
        cells.emplace_back();
      }
      for (size_t f = 1; f <= fields.size(); ++f) {
        std::string values = fields[f - 1];
        const std::string part = f <= own.size() ? own[f - 1] : std::string();
        if (!part.empty()) {
          if (values.size() <= part.size()) continue;
          values.resize(values.size() - part.size() - 1);  // "values,part"
        }
        if (values.empty()) continue;
        const size_t whole = titles.empty() ? (f < field_of.size() ? field_of[f] : 0) : f;
        if (whole == 0) continue;
        std::string &c = cells[target][whole];
        c = c.empty() ? values : values + "," + c;
      }
    }
  });
  blocks.ragged().Warn();
  std::string title_line;
  size_t total_col;
  if (titles.empty()) {
    title_line.push_back(sep);
    for (const std::string &t : data_titles.texts()) {
      title_line += t;
      title_line.push_back(sep);
    }
    title_line.back() = '\r';
    title_line.push_back('\n');
    total_col = data_titles.texts().size() + 1;
  } else {
    title_line = fixed_titles;
    // A title given may hold separators: it spans as many fields.
    std::string fields = titles;
    for (char &c : fields)
      if (c == ';') c = sep;
    total_col = Split(fields, sep).size() + 1;
  }
  title_line.erase(0, title_line.find_first_not_of(' ') == std::string::npos
                          ? title_line.size()
                          : title_line.find_first_not_of(' '));
  WriteText(title_line, reader.crlf());
  std::string out;
  for (size_t line = 0; line < parts.size(); ++line) {
    const std::vector<std::string> &own = parts[line];
    const size_t fields = own.size() + total_col;
    for (size_t f = 1; f <= fields; ++f) {
      const std::string part = f <= own.size() ? own[f - 1] : std::string();
      const auto c = cells[line].find(f);
      if (c != cells[line].end()) {
        out += c->second;
        if (!part.empty()) out += ',';
      }
      out += part;
      if (f < fields) out.push_back(sep);
    }
    out += "\r\n";
  }
  WriteText(out, reader.crlf());
}

int CrossTab(Args &args) {
  const int16_t row = Column(args, "--row");
  const int16_t title = Column(args, "--title");
  const int16_t value = Column(args, "--value");
  const std::string rows = args.Option("--rows").value_or("");
  const std::string titles = args.Option("--titles").value_or("");
  const bool header = args.Flag("--header");
  const std::string sep = args.Separator();
  const int32_t threads = args.Threads();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  const std::string file = files.empty() ? "" : files[0];
  if (ReadsInBlocks(file)) {
    CrossTabInBlocks(file, row, rows, title, titles, value, header, sep, threads);
    return 0;
  }
  Table table = ReadTable(file, Access::kRead, SeparatorByte(sep));
  TakeHeader(table.text, header);
  const zav_options o = CheckedOptionsFor(sep, threads);
  // The title line is at most as long as the table. Its buffer is left
  // uninitialised, so that only the bytes written take memory; the body
  // gets a little room, and more when the library asks for it.
  const size_t title_capacity = table.text.size() + titles.size() + 8;
  const std::unique_ptr<char[]> title_buffer(new char[title_capacity]);
  size_t title_length = 0;
  const size_t room = table.text.size() / 8 + 4096;
  const Text out = RunTable(
      std::move(table.text), room, [&](char *t, size_t length, size_t capacity, zav_result *r) {
        return zav_crosstab(t, length, capacity, row, rows.c_str(), title, titles.c_str(), value,
                            &o, title_buffer.get(), title_capacity, &title_length, r);
      });
  std::string title_line(title_buffer.get(), title_length);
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
