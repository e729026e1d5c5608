// zav sum | avg | max | min | stats: statistics of the numbers in a
// rectangle of cells, in one pass of the library.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "blocks.h"
#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

// Computes sum, average, maximum, minimum and count over a rectangle of cells and prints one of
// them, all of them, or one line per column. The five commands differ only in the Pick they hand
// to Run, which turns the arguments into a Request with Read. The work then goes one of two ways:
// Compute on a table held in memory, or ComputeInBlocks on a file taken piece by piece. Both give
// zav_stats_result values, which Run formats. The Request is shared state: its text is moved into
// each library call and back, and in block mode its header and line ends are filled in during the
// pass.
constexpr char kUsage[] =
    "usage: zav sum|avg|max|min [--rows A:B] [--cols A:B] [--header] [-t SEP]\n"
    "               [--threads N] [FILE]\n"
    "       zav stats [--rows A:B] [--cols A:B] [--per-column] [--header] [-t SEP]\n"
    "                 [--threads N] [FILE]\n"
    "\n"
    "sum, avg, max and min print the sum, average, maximum or minimum of the\n"
    "numbers in the cells of rows A to B and columns A to B (1-based; 0:0,\n"
    "the default, means all). stats prints all of them and the count of the\n"
    "numbers, one labelled line each, or with --per-column one line per\n"
    "column of the range. A cell holds a number when its value is not 0 or\n"
    "its text begins with 0; the value is read from the cell's leading\n"
    "characters (\"12 kg\" is 12, \"2024-05-01\" is 2024). A range without a\n"
    "number gives 0 and a warning. Reads standard input when FILE is - or\n"
    "absent.\n"
    "\n"
    "options:\n"
    "  --rows A:B     first and last row (default 0:0, all rows)\n"
    "  --cols A:B     first and last column (default 0:0, all columns)\n"
    "  --per-column   stats: one line per column: column, count, sum,\n"
    "                 average, min, max\n"
    "  --header       the first row is a header: it holds no numbers, and\n"
    "                 --rows counts from the row after it; --per-column\n"
    "                 labels the columns with it\n"
    "  -t SEP         field separator: one character, \\t or tab (default TAB)\n"
    "  --threads N    threads to share the work (default: every core); the\n"
    "                 output is the same for any N\n";

// kAll stands for the stats command: Run passes that on to Read, which looks at --per-column for
// no other value.
enum class Pick { kSum, kAverage, kMax, kMin, kAll };

struct Request {
  // The order is first row, first column, last row, last column; zeros mean all rows and all
  // columns.
  zav_rect range{0, 0, 0, 0};
  bool per_column = false, header = false;
  std::string sep;
  int32_t threads = 1;
  Table table;
  std::string head;
  std::string file;
  bool blocks = false;  // the file is read in blocks (blocks.h)
};

Request Read(Args &args, bool stats) {
  Request r;
  if (auto rows = args.Option("--rows")) ParseRange("--rows", *rows, &r.range.first_row, &r.range.last_row);
  if (auto cols = args.Option("--cols")) ParseRange("--cols", *cols, &r.range.first_col, &r.range.last_col);
  r.per_column = stats && args.Flag("--per-column");
  r.header = args.Flag("--header");
  r.sep = args.Separator();
  r.threads = args.Threads();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  r.file = files.empty() ? "" : files[0];
  // In block mode table and head are still empty on return; ComputeInBlocks sets head and
  // table.crlf later.
  if ((r.blocks = ReadsInBlocks(r.file))) return r;
  r.table = ReadTable(r.file, Access::kRead, SeparatorByte(r.sep));
  r.head = TakeHeader(r.table.text, r.header);
  return r;
}

// Statistics of one rectangle; the table's text keeps its end repair.
zav_stats_result Compute(Request &r, const zav_rect &range) {
  const zav_options o = CheckedOptionsFor(r.sep, r.threads);
  zav_stats_result s{};
  // The text is moved out for the call and the returned text is stored again, so Compute can be
  // called repeatedly on one Request, as the per-column loop does. The lambda fills s by
  // reference.
  r.table.text = RunTable(std::move(r.table.text), 4,
                          [&](char *t, size_t length, size_t capacity, zav_result *result) {
                            return zav_stats(t, length, capacity, &range, &o, &s, result);
                          });
  return s;
}

void WarnNoNumber(const zav_stats_result &s, const char *where) {
  // The count tells a range without numbers from one whose numbers add up to 0. The warning goes
  // to standard error and leaves the exit status at 0.
  if (s.count == 0)
    std::fprintf(stderr, "zav: warning: no number in %s: the 0 printed is not a sum of numbers\n",
                 where);
}

std::string Format(double v) {
  // %f writes the largest double with 309 digits before the point; with sign, point, six decimals
  // and the final zero byte that is 318 bytes, so nothing is cut off. 2.5 becomes 2.500000.
  char text[512];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

// The fields of the header row, for the column labels.
std::vector<std::string> HeaderFields(const std::string &head, char sep) {
  // Starts with one field, so an empty header gives one empty label and a separator at the end
  // gives an empty last one. Reading stops at the first CR LF; a CR alone stays in its field.
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == sep)
      fields.emplace_back();
    else if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n')
      break;
    else
      fields.back() += head[i];
  }
  return fields;
}

// The rows first_row + 1 .. first_row + count of the whole table as rows of
// a part of it; false when the range has none of them.
bool PartRange(const zav_rect &whole, int64_t first_row, int64_t count, zav_rect *part) {
  *part = whole;
  // Row 0 means all rows, so the copied range already fits any part; a part without rows is still
  // skipped.
  if (whole.first_row == 0) return count > 0;
  // Rows 5:12 against a part with first_row 8 and count 10, which holds rows 9 to 18: a is 9, b is
  // 12, and the part's own range is 1:4. The comparison is done in 64 bits because a row number in
  // a long file may not fit in 32; the differences do, since b is at most last_row.
  const int64_t a = std::max<int64_t>(whole.first_row, first_row + 1);
  const int64_t b = std::min<int64_t>(whole.last_row, first_row + count);
  if (a > b) return false;
  part->first_row = static_cast<int32_t>(a - first_row);
  part->last_row = static_cast<int32_t>(b - first_row);
  return true;
}

// The statistics of the ranges that `ranges` gives for the table's columns
// (the fields of its first row), from one pass over the blocks: each
// block's cells are added to what the blocks before it gave.
std::vector<zav_stats_result> ComputeInBlocks(
    Request &r, const std::function<std::vector<zav_rect>(int32_t)> &ranges) {
  const zav_options o = OptionsFor(r.sep, r.threads);
  {
    // The range is checked as the call on the whole table checks it.
    char none[1] = {0};
    zav_stats_result s{};
    // A call on an empty text has no cells to work on, so it tests the arguments alone, before the
    // reader is set up.
    const zav_status status = zav_stats(none, 0, 1, &r.range, &o, &s, nullptr);
    if (status != ZAV_OK) Fail(status);
  }
  std::vector<zav_rect> want;
  std::vector<zav_stats_result> found;
  // A flag of its own, because want may be empty even after ranges has been called.
  bool known = false;
  BlockReader reader(r.file);
  CellBlocks blocks(reader, SeparatorByte(r.sep));
  blocks.Run(r.header ? &r.head : nullptr, [&](Text &table, int64_t first_row, int64_t count) {
    // The column count is needed to build the ranges, so this waits for a block that brings rows
    // or columns. It happens once: assigning found again would lose the totals so far.
    if (!known && (count > 0 || blocks.columns() > 0)) {
      want = ranges(blocks.columns());
      found.assign(want.size(), zav_stats_result{});
      known = true;
    }
    // Taken over once per block, then handed from one range's call to the next.
    Text text(std::move(table));
    for (size_t i = 0; i < want.size(); ++i) {
      zav_rect part;
      if (!PartRange(want[i], first_row, count, &part)) continue;
      text = RunTable(std::move(text), 4,
                      [&](char *t, size_t length, size_t capacity, zav_result *result) {
                        return zav_stats_continue(t, length, capacity, &part, &o, &found[i],
                                                  result);
                      });
    }
  });
  // Standard input's line ends are known once its first block is read.
  r.table.crlf = reader.crlf();
  // No block settled the ranges, so they are built for 0 columns with zero results. The callback
  // is thus called exactly once in every run, and found has one entry per range, which Run relies
  // on.
  if (!known) {
    want = ranges(0);
    found.assign(want.size(), zav_stats_result{});
  }
  blocks.ragged().Warn();
  return found;
}

// The columns of --per-column: the range's own, or every column of the
// first row.
void ColumnsOf(const zav_rect &range, int32_t columns, int32_t *first, int32_t *last) {
  *first = range.first_col;
  *last = range.last_col;
  // A given range is kept even where it goes past the first row's columns. With no range and 0
  // columns the result is 1 to 0, over which the callers' loops do not run.
  if (*first == 0) {
    *first = 1;
    *last = columns;
  }
}

int Run(Args &args, Pick pick) {
  Request r = Read(args, pick == Pick::kAll);
  const char nl[] = "\r\n";  // WriteText gives the input's line ends
  std::string out;
  if (!r.per_column) {
    // The callback gives one range whatever the columns, so element 0 exists even for empty input.
    const zav_stats_result s =
        r.blocks ? ComputeInBlocks(r, [&](int32_t) { return std::vector<zav_rect>{r.range}; })[0]
                 : Compute(r, r.range);
    WarnNoNumber(s, "the range");
    switch (pick) {
      case Pick::kSum: out = Format(s.sum) + nl; break;
      case Pick::kAverage: out = Format(s.average) + nl; break;
      case Pick::kMax: out = Format(s.max) + nl; break;
      case Pick::kMin: out = Format(s.min) + nl; break;
      case Pick::kAll:
        out = "count\t" + std::to_string(s.count) + nl + "sum\t" + Format(s.sum) + nl +
              "average\t" + Format(s.average) + nl + "min\t" + Format(s.min) + nl + "max\t" +
              Format(s.max) + nl;
        break;
    }
  } else {
    const char sep = SeparatorByte(r.sep);
    int32_t first = 0, last = -1;
    std::vector<zav_stats_result> per_column;
    if (r.blocks) {
      // Besides building the ranges, the callback sets first and last, which the printing loop
      // below needs.
      per_column = ComputeInBlocks(r, [&](int32_t columns) {
        ColumnsOf(r.range, columns, &first, &last);
        std::vector<zav_rect> ranges;
        for (int32_t c = first; c <= last; ++c)
          ranges.push_back(zav_rect{r.range.first_row, c, r.range.last_row, c});
        return ranges;
      });
    } else {
      // The loop below may run zero times, and then no other call would have looked at the range.
      zav_stats_result whole = Compute(r, r.range);  // checks the range once
      (void)whole;
      int32_t columns = 0;
      const size_t eol = r.table.text.find("\r\n");
      if (eol != std::string::npos) {
        // One more column than separators: a first row of a, b and c has two separators and gives
        // 3. A text without a row end counts as 0 columns.
        columns = 1;
        for (size_t i = 0; i < eol; ++i) columns += r.table.text[i] == sep;
      }
      ColumnsOf(r.range, columns, &first, &last);
      for (int32_t c = first; c <= last; ++c) {
        const zav_rect one{r.range.first_row, c, r.range.last_row, c};
        // Each column is a separate call over the same text, added in column order.
        per_column.push_back(Compute(r, one));
      }
    }
    const std::vector<std::string> labels = HeaderFields(r.head, sep);
    out = std::string("column\tcount\tsum\taverage\tmin\tmax") + nl;
    for (int32_t c = first; c <= last; ++c) {
      // Results start at the first column of the range, not at column 1: with --cols 3:5, column 4
      // is element 1.
      const zav_stats_result &s = per_column[static_cast<size_t>(c - first)];
      // Columns beyond the header's fields are labelled with their number, which counts from 1
      // while labels counts from 0.
      const std::string label =
          r.header && static_cast<size_t>(c) <= labels.size() ? labels[c - 1] : std::to_string(c);
      if (s.count == 0) WarnNoNumber(s, ("column " + label).c_str());
      out += label + "\t" + std::to_string(s.count) + "\t" + Format(s.sum) + "\t" +
             Format(s.average) + "\t" + Format(s.min) + "\t" + Format(s.max) + nl;
    }
  }
  WriteText(out, r.table.crlf);
  KeepUntilExit(std::move(r.table.text));
  return 0;
}

int Sum(Args &a) { return Run(a, Pick::kSum); }
int Avg(Args &a) { return Run(a, Pick::kAverage); }
int Max(Args &a) { return Run(a, Pick::kMax); }
int Min(Args &a) { return Run(a, Pick::kMin); }
int Stats(Args &a) { return Run(a, Pick::kAll); }

// These objects register the commands when they are constructed at program start; kUsage is a
// compile-time constant, so it is ready by then.
const Registration kSum({"sum", "sum of the numbers in a range of cells", kUsage, Sum});
const Registration kAvg({"avg", "average of the numbers in a range of cells", kUsage, Avg});
const Registration kMax({"max", "largest number in a range of cells", kUsage, Max});
const Registration kMin({"min", "smallest number in a range of cells", kUsage, Min});
const Registration kStats({"stats", "count, sum, average, minimum and maximum of a range",
                           kUsage, Stats});

}  // namespace

}  // namespace zav::cli
