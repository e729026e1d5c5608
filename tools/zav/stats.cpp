// zav sum | avg | max | min: one statistic over a rectangle of cells.
#include <cstdio>
#include <utility>

#include "cli.h"
#include "zavlib.h"

namespace zav::cli {

namespace {

constexpr char kUsage[] =
    "usage: zav sum|avg|max|min [--rows A:B] [--cols A:B] [-t SEP] [FILE]\n"
    "\n"
    "Prints the sum, average, maximum or minimum of the numbers in the\n"
    "cells of rows A to B and columns A to B (1-based; 0:0, the default,\n"
    "means all). A cell takes part when it begins with a number; empty and\n"
    "non-numeric cells are left out. Reads standard input when FILE is - or\n"
    "absent.\n"
    "\n"
    "options:\n"
    "  --rows A:B   first and last row (default 0:0, all rows)\n"
    "  --cols A:B   first and last column (default 0:0, all columns)\n"
    "  -t SEP       field separator: one character, or \\t (default TAB)\n";

using AggregateFn = ZavAggregate;

int RunAggregate(Args &args, AggregateFn fn) {
  int32_t srow = 0, erow = 0, scol = 0, ecol = 0;
  if (auto rows = args.Option("--rows")) ParseRange("--rows", *rows, &srow, &erow);
  if (auto cols = args.Option("--cols")) ParseRange("--cols", *cols, &scol, &ecol);
  const std::string sep = args.Separator();
  const std::vector<std::string> files = args.Positionals();
  if (files.size() > 1) throw UsageError{"more than one FILE"};
  Table table = ReadTable(files.empty() ? "" : files[0]);
  Messages messages;
  const std::string out =
      RunGrowing(std::move(table.text), 64, messages, [&](char *buffer, int32_t size) {
        fn(buffer, size, srow, scol, erow, ecol, sep.c_str());
      });
  if (const int status = messages.Report(); status != 0) return status;
  WriteText(out.data(), table.crlf);
  return 0;
}

int Sum(Args &a) { return RunAggregate(a, ZAVGETSUM_C); }
int Avg(Args &a) { return RunAggregate(a, ZAVGETAVERAGE_C); }
int Max(Args &a) { return RunAggregate(a, ZAVGETMAX_C); }
int Min(Args &a) { return RunAggregate(a, ZAVGETMIN_C); }

const Registration kSum({"sum", "sum of the numbers in a range of cells", kUsage, Sum});
const Registration kAvg({"avg", "average of the numbers in a range of cells", kUsage, Avg});
const Registration kMax({"max", "largest number in a range of cells", kUsage, Max});
const Registration kMin({"min", "smallest number in a range of cells", kUsage, Min});

}  // namespace

}  // namespace zav::cli
