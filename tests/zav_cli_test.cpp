// The zav tool end to end: the built binary on real files in a temp folder,
// its standard output and error and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fileutil.h"
#include "tool_run.h"

namespace zav_cli_test {
namespace {

namespace fs = std::filesystem;

using zav::test::Slurp;
using Result = zav::test::ToolResult;

class ZavCliTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string &name, const std::string &text) {
    return folder_.Write(name, text);
  }

  // Runs zav with `args`, standard input from `input`, in the temp folder.
  Result Zav(const std::vector<std::string> &args, const std::string &input = "") {
    const fs::path in = Write("stdin.txt", input);
    return folder_.Run("", args, " < " + zav::test::ShellQuote(in.string()));
  }

  zav::test::ToolFolder folder_{"zav_cli_"};
  const fs::path &dir_ = folder_.path();
};

const char kTable[] = "name\tq\tp\na\t1\t2.5\nb\t4\t-1\nc\tx\t8\n";

TEST_F(ZavCliTest, StatisticsOnFiles) {
  Write("t.tsv", kTable);
  Write("t.csv", "1,2\n3,4\n");
  Write("crlf.tsv", "1\t2\r\n3\t4\r\n");
  Write("noend.tsv", "1\t2\n3\t4");
  const struct {
    std::vector<std::string> args;
    const char *out;
  } cases[] = {
      {{"sum", "t.tsv"}, "14.500000\n"},
      {{"avg", "t.tsv"}, "2.900000\n"},
      {{"max", "t.tsv"}, "8.000000\n"},
      {{"min", "t.tsv"}, "-1.000000\n"},
      {{"sum", "--cols", "2:2", "t.tsv"}, "5.000000\n"},
      {{"sum", "--rows", "2:3", "--cols", "3:3", "t.tsv"}, "1.500000\n"},
      {{"max", "--rows=3:4", "--cols=2:3", "t.tsv"}, "8.000000\n"},
      {{"avg", "--rows", "2:99", "--cols", "2:2", "t.tsv"}, "2.500000\n"},
      {{"sum", "--rows", "9:9", "t.tsv"}, "0.000000\n"},
      {{"sum", "-t", ",", "t.csv"}, "10.000000\n"},
      {{"sum", "--sep", ",", "t.csv"}, "10.000000\n"},
      {{"sum", "--sep=,", "--cols", "2:2", "t.csv"}, "6.000000\n"},
      {{"sum", "-t", "\\t", "t.tsv"}, "14.500000\n"},
      {{"sum", "t.csv"}, "4.000000\n"},  // without -t the cells are "1,2" and "3,4"
      {{"sum", "crlf.tsv"}, "10.000000\r\n"},
      {{"min", "noend.tsv"}, "1.000000\n"},
      {{"sum", "--", "t.tsv"}, "14.500000\n"},
  };
  for (const auto &c : cases) {
    const Result r = Zav(c.args);
    std::string line;
    for (const std::string &a : c.args) line += a + " ";
    EXPECT_EQ(r.status, 0) << line << r.err;
    EXPECT_EQ(r.out, c.out) << line;
    // A range without a number is worth a warning; nothing else is.
    const bool no_number = c.out == std::string("0.000000\n");
    EXPECT_EQ(r.err, no_number ? "zav: warning: no number in the range: the 0 printed is not a "
                                 "sum of numbers\n"
                               : "")
        << line;
  }
}

TEST_F(ZavCliTest, StandardInput) {
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"sum"}, std::vector<std::string>{"sum", "-"}}) {
    const Result lf = Zav(args, "1\t2\n3\n");
    EXPECT_EQ(lf.status, 0) << lf.err;
    EXPECT_EQ(lf.out, "6.000000\n");
    const Result crlf = Zav(args, "1\t2\r\n3\r\n");
    EXPECT_EQ(crlf.out, "6.000000\r\n");
  }
  const Result empty = Zav({"max"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "0.000000\n");
}

TEST_F(ZavCliTest, ResultLongerThanTheInput) {
  // "%f" of 1e300 is 308 bytes, far beyond the input and its first room.
  const Result r = Zav({"sum"}, "1e300\n");
  ASSERT_EQ(r.status, 0) << r.err;
  char want[400];
  std::snprintf(want, sizeof want, "%f\n", 1e300);
  EXPECT_EQ(r.out, want);
}

TEST_F(ZavCliTest, LibraryMessagesGoToStandardErrorWithStatus1) {
  Write("t.tsv", kTable);
  const struct {
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {{"sum", "--rows", "3:2", "t.tsv"}, "zav: Start Row bigger than End Row\n"},
      {{"avg", "--cols", "2:1", "t.tsv"}, "zav: Start Column bigger than End Column\n"},
      {{"max", "--rows", "0:2", "t.tsv"}, "zav: End Row must zero if Start Row is zero\n"},
      {{"min", "--cols", "0:1", "t.tsv"}, "zav: End Col must zero if Start Col is zero\n"},
      {{"sum", "--rows", "-1:0", "t.tsv"}, "zav: Error in Row and Column number\n"},
  };
  for (const auto &c : cases) {
    const Result r = Zav(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ZavCliTest, BadUsageExits2) {
  Write("t.tsv", kTable);
  Write("zero.tsv", std::string("1\t2\n\0\n", 6));
  const std::vector<std::string> cases[] = {
      {},
      {"nosuchcommand"},
      {"sum", "--bogus", "t.tsv"},
      {"sum", "--rows", "1", "t.tsv"},
      {"sum", "--rows", "a:b", "t.tsv"},
      {"sum", "--rows", "1:99999999999", "t.tsv"},
      {"sum", "--rows"},
      {"sum", "t.tsv", "t.tsv"},
      {"sum", "missing.tsv"},
      {"sum", "zero.tsv"},
      {"sum", "-t"},
  };
  for (const auto &args : cases) {
    const Result r = Zav(args);
    std::string line;
    for (const std::string &a : args) line += a + " ";
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_NE(r.err, "") << line;
  }
}

TEST_F(ZavCliTest, InputsOf2GBOrMoreAreReadInBlocksOrRefused) {
  // A sparse file: the size alone sends it to the block reader, whose check
  // of the file stops at its first zero byte; transpose, which needs the
  // whole table, reads nothing.
  const fs::path big = dir_ / "big.tsv";
  std::ofstream(big).close();
  std::error_code ec;
  fs::resize_file(big, uint64_t{1} << 31, ec);
  if (ec) GTEST_SKIP() << "cannot make a 2 GB sparse file here: " << ec.message();
  const Result r = Zav({"sum", "big.tsv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zav sum: big.tsv: holds a zero byte; not a text table\n");
  EXPECT_EQ(r.out, "");
  const Result t = Zav({"transpose", "big.tsv"});
  EXPECT_EQ(t.status, 2);
  EXPECT_EQ(t.err, "zav transpose: big.tsv: transpose needs the table in one block of at most 2 "
                   "GiB; this input is larger\n");
  EXPECT_EQ(t.out, "");
}

TEST_F(ZavCliTest, HelpForEveryCommand) {
  const Result overview = Zav({"--help"});
  EXPECT_EQ(overview.status, 0);
  std::vector<std::string> names;
  std::istringstream lines(overview.out);
  bool in_list = false;
  for (std::string l; std::getline(lines, l);) {
    if (l == "commands:") in_list = true;
    else if (l.empty()) in_list = false;
    else if (in_list) names.push_back(l.substr(2, l.find(' ', 2) - 2));
  }
  for (const char *stat : {"sum", "avg", "max", "min"})
    EXPECT_NE(std::find(names.begin(), names.end(), stat), names.end()) << stat;
  for (const std::string &name : names) {
    for (const char *flag : {"--help", "-h"}) {
      const Result r = Zav({name, flag});
      EXPECT_EQ(r.status, 0) << name;
      EXPECT_EQ(r.out.rfind("usage: zav ", 0), 0u) << name << ": " << r.out;
      EXPECT_NE(r.out.find(name), std::string::npos) << name;
      EXPECT_EQ(r.err, "") << name;
    }
  }
  const Result none = Zav({});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("commands:"), std::string::npos);
}

// Clause texts that the filter's grammar would read as no clause, or as a
// column that is not a number, are refused with what was expected; usage
// errors print the usage text, input errors one line.
TEST_F(ZavCliTest, WhatTheCarefulUserIsTold) {
  Write("t.tsv", kTable);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char *err_has;  // a part of the first line of standard error
    bool usage;           // the usage text follows
  };
  const Case cases[] = {
      {{"sql", "--where", "qty>5", "t.tsv"}, 2, "the column must be a number", true},
      {{"sql", "--where", "4>", "t.tsv"}, 2, "expected COL OP VALUE", true},
      {{"sql", "--where", "2", "t.tsv"}, 2, "expected COL OP VALUE", true},
      {{"sql", "--where", "2='Paris", "t.tsv"}, 2, "a quote at both ends", true},
      {{"sql", "--select", "item,qty", "t.tsv"}, 2, "column numbers joined by commas", true},
      {{"sql", "--order", "4 descending integer", "t.tsv"}, 2, "expected COL [desc]", true},
      {{"sql", "--order", "2 backwards", "t.tsv"}, 2, "none of desc, integer", true},
      {{"sql", "--order", "2,3", "t.tsv"}, 2, "only one key", true},
      {{"sum", "-t", ";;", "t.tsv"}, 2, "-t takes one character", true},
      {{"sum", "-t", "comma", "t.tsv"}, 2, "-t takes one character", true},
      {{"sum", "missing.tsv"}, 2, "missing.tsv: No such file", false},
      {{"sum", "."}, 2, "is a directory", false},
      {{"help", "nosuch"}, 2, "unknown command", true},
  };
  for (const Case &c : cases) {
    std::string line;
    for (const std::string &a : c.args) line += a + " ";
    const Result r = Zav(c.args);
    EXPECT_EQ(r.status, c.status) << line;
    EXPECT_EQ(r.out, "") << line;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(first.find(c.err_has), std::string::npos) << line << r.err;
    EXPECT_EQ(r.err.find("usage: zav") != std::string::npos, c.usage) << line << r.err;
  }
  // The library's own reading is still there for the texts that pass.
  const Result ok = Zav({"sql", "--where", " 2 >= 1", "--order", "2 DESC Integer", "--select",
                         "distinct 1", "t.tsv"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "b\na\n");
  for (const char *tab : {"\\t", "tab", "\t"}) {
    const Result r = Zav({"sum", "-t", tab, "t.tsv"});
    EXPECT_EQ(r.out, "14.500000\n") << tab;
  }
}

TEST_F(ZavCliTest, WarningsWhereTheRulesSurprise) {
  Write("ragged.tsv", "a\tb\tc\n1\t2\n3\t4\t5\t6\n");
  const Result ragged = Zav({"transpose", "ragged.tsv"});
  EXPECT_EQ(ragged.status, 0);
  EXPECT_EQ(ragged.err,
            "zav: warning: 2 rows (the first is row 2) have not the first row's 3 fields; "
            "cells are read as if every row had 3\n");
  // A CR LF text is shaped by the pass that checks it: the same warning
  // from every command that reads whole rows, first on standard error.
  Write("ragged.crlf", "a\tb\tc\r\n1\t2\r\n3\t4\t5\t6\r\n");
  for (const std::vector<std::string> &command :
       {std::vector<std::string>{"transpose"}, {"sum"}, {"stats", "--threads", "2"},
        {"search", "4"}, {"sql", "--where", "1>0", "--select", "2"}, {"crosstab", "--row", "1", "--title", "2", "--value", "3"},
        {"template", "[1]"}}) {
    std::vector<std::string> args = command;
    args.push_back("ragged.crlf");
    const Result r = Zav(args);
    EXPECT_EQ(r.status, 0) << command[0] << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, ragged.err.size()), ragged.err) << command[0];
  }
  // A new column's place is decided by the first row's fields, so the
  // column insertions warn too; whole rows move whatever their fields.
  Write("col.tsv", "x\ny\nz\n");
  for (const std::vector<std::string> &words :
       {std::vector<std::string>{"insert-col", "ragged.tsv", "col.tsv", "--at", "4"},
        std::vector<std::string>{"const-col", "ragged.tsv", "k", "--at", "4"}}) {
    const Result r = Zav(words);
    EXPECT_EQ(r.status, 0) << words[0];
    EXPECT_EQ(r.err, ragged.err) << words[0];
  }
  EXPECT_EQ(Zav({"insert-row", "ragged.tsv", "col.tsv", "--at", "2"}).err, "");
  Write("keys.tsv", "x\t3\ny\t\nz\t0\nw\tabc\nv\t1\n");
  const Result keys = Zav({"sql", "--order", "2 integer", "keys.tsv"});
  EXPECT_EQ(keys.status, 0);
  EXPECT_EQ(keys.err,
            "zav: warning: 3 keys of column 2 are 0, empty or not a number: such keys compare "
            "equal to every key and keep their places\n");
  const Result text_order = Zav({"sql", "--order", "2", "keys.tsv"});
  EXPECT_EQ(text_order.err, "") << "text keys have no such rule";
  const Result none = Zav({"sum", "--cols", "1:1", "keys.tsv"});
  EXPECT_EQ(none.out, "0.000000\n");
  EXPECT_NE(none.err.find("no number in the range"), std::string::npos);
  EXPECT_EQ(none.status, 0);
}

TEST_F(ZavCliTest, StatsVersionAndHelp) {
  Write("t.tsv", kTable);
  const Result all = Zav({"stats", "--cols", "2:3", "t.tsv"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "count\t5\nsum\t14.500000\naverage\t2.900000\nmin\t-1.000000\nmax\t8.000000\n");
  const Result per = Zav({"stats", "--per-column", "--header", "--cols", "2:3", "t.tsv"});
  EXPECT_EQ(per.status, 0) << per.err;
  EXPECT_EQ(per.out,
            "column\tcount\tsum\taverage\tmin\tmax\n"
            "q\t2\t5.000000\t2.500000\t1.000000\t4.000000\n"
            "p\t3\t9.500000\t3.166667\t-1.000000\t8.000000\n");
  const Result header = Zav({"sum", "--header", "--rows", "1:1", "t.tsv"});
  EXPECT_EQ(header.out, "3.500000\n") << "rows count from the row after the header";
  Write("ct.tsv", "h\tt\tv\nr1\tt1\t5\n");
  const Result crosstab = Zav({"crosstab", "--row", "1", "--title", "2", "--value", "3",
                               "--header", "ct.tsv"});
  EXPECT_EQ(crosstab.out, "\tt1\nr1\t5\t\n");
  const Result version = Zav({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zav 1.", 0), 0u) << version.out;
  const Result help = Zav({"help", "stats"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: zav sum|avg|max|min"), std::string::npos);
  EXPECT_EQ(Zav({"help"}).out, Zav({"--help"}).out);
}

// A table of a few MiB, so that the commands cut it into parts: the output
// is the same for every --threads, and --threads takes a count of at least 1.
TEST_F(ZavCliTest, OutputDoesNotDependOnTheThreads) {
  std::string t;
  for (int r = 0; r < 120000; ++r) {
    t += std::to_string(r * 7 % 1000) + "\tname" + std::to_string(r % 13) + "\t" +
         std::to_string(r % 97) + ".25";
    if (r % 1009 == 5) t += "\textra";  // a ragged row: the cells after it shift
    t += "\n";
  }
  Write("big.tsv", t);
  const std::vector<std::vector<std::string>> commands = {
      {"sum", "--cols", "3:3", "big.tsv"},
      {"stats", "--per-column", "big.tsv"},
      {"search", "--part", "NAME1", "big.tsv"},
      {"search", "--by-column", "--case", "name7", "big.tsv"},
      {"sql", "--where", "1>500", "--select", "3,2,3", "big.tsv"},
      // Many headings by few titles and few by many: the values of a cell
      // come from every part.
      {"crosstab", "--row", "1", "--title", "2", "--value", "3", "big.tsv"},
      {"crosstab", "--row", "2", "--title", "1", "--value", "3", "--header", "big.tsv"}};
  for (const std::vector<std::string> &command : commands) {
    std::vector<std::string> one = command;
    one.insert(one.begin() + 1, {"--threads", "1"});
    const Result single = Zav(one);
    ASSERT_EQ(single.status, 0) << command[0] << ": " << single.err;
    EXPECT_GT(single.out.size(), 8u) << command[0];
    for (const char *n : {"3", "8"}) {
      std::vector<std::string> many = command;
      many.insert(many.begin() + 1, {"--threads", n});
      const Result r = Zav(many);
      EXPECT_EQ(r.status, 0) << command[0] << " --threads " << n;
      EXPECT_TRUE(r.out == single.out) << command[0] << " --threads " << n;
    }
    EXPECT_TRUE(Zav(command).out == single.out) << command[0] << " with every core";
  }
  const Result zero = Zav({"sum", "--threads", "0", "big.tsv"});
  EXPECT_EQ(zero.status, 2);
  EXPECT_NE(zero.err.find("--threads"), std::string::npos) << zero.err;
}

}  // namespace

namespace {

std::string WithCrLf(const std::string &lf) {
  std::string out;
  for (const char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// How a table gets in: mapped files (read in place, or copied for the
// commands that rewrite, and again for a result longer than the table: both
// copies let the source's pages go as they go), LF and CR LF text, files
// without a last line end
// (also of a whole number of pages, where the mapping itself has no byte
// after the text), a file of several MiB that the input passes cut into
// parts, and standard input. The file itself never changes.
TEST_F(ZavCliTest, InputPathEdgeCases) {
  std::string big;
  for (int r = 0; r < 300000; ++r)
    big += std::to_string(r % 1000) + "\tx" + std::to_string(r % 37) + "\t" + std::to_string(r % 7) + "\n";
  std::string page(4096, 'a');  // 4096 bytes, no last line end
  page[0] = '5';
  page[1] = '\t';
  page[2000] = '\n';
  page[2001] = '7';
  page[2002] = '\t';
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"noend", "1\t2\n3\t4"}, {"page", page}, {"big", big}, {"two", "42\n"}};
  for (const auto &[name, lf] : tables) {
    Write(name + ".lf", lf);
    Write(name + ".crlf", WithCrLf(lf));
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"sum", "--threads", "3"}, {"stats", "--cols", "1:1"},
          {"search", "--part", "7"}, {"sql", "--where", "1>500", "--select", "3,1"},
          {"sql", "--select", "distinct 3"}, {"transpose"}, {"template", "(X)"}}) {
      std::vector<std::string> lf_args = command, crlf_args = command;
      lf_args.push_back(name + ".lf");
      crlf_args.push_back(name + ".crlf");
      const Result from_lf = Zav(lf_args), from_crlf = Zav(crlf_args);
      ASSERT_EQ(from_lf.status, 0) << name << " " << command[0] << ": " << from_lf.err;
      ASSERT_EQ(from_crlf.status, 0) << name << " " << command[0] << ": " << from_crlf.err;
      EXPECT_TRUE(WithCrLf(from_lf.out) == from_crlf.out)
          << name << " " << command[0] << " " << from_lf.out.substr(0, 40) << "|"
          << from_crlf.out.substr(0, 40);
      EXPECT_TRUE(from_lf.out.find('\r') == std::string::npos) << name << " " << command[0];
      // The same bytes through standard input (a file there is mapped too).
      std::vector<std::string> from_stdin = command;
      from_stdin.push_back("-");
      EXPECT_TRUE(Zav(from_stdin, lf).out == from_lf.out) << name << " " << command[0];
    }
    EXPECT_TRUE(Slurp(dir_ / (name + ".lf")) == lf) << name << ": the file was changed";
    EXPECT_TRUE(Slurp(dir_ / (name + ".crlf")) == WithCrLf(lf)) << name;
  }
  EXPECT_EQ(Zav({"sum", "page.lf"}).out, "12.000000\n");

  // A CR LF only where the two parts of a cut meet still makes the text a
  // CR LF one (the output keeps CR LF); a zero byte anywhere is refused.
  std::string ones;
  for (int i = 0; i < (1 << 21) + 1; ++i) ones += "1\n";
  ones[ones.size() / 2 - 1] = '\r';
  Write("meet.tsv", ones);
  const Result meet = Zav({"sum", "--threads", "2", "meet.tsv"});
  EXPECT_EQ(meet.status, 0) << meet.err;
  EXPECT_EQ(meet.out, "1.000000\r\n") << "one row: its cell holds all the LFs";
  std::string zero = big;
  zero[zero.size() - 3] = '\0';
  Write("zero.tsv", zero);
  for (const char *command : {"sum", "search"}) {
    const Result r = command[1] == 'u' ? Zav({command, "zero.tsv"}) : Zav({command, "x", "zero.tsv"});
    EXPECT_EQ(r.status, 2) << command;
    EXPECT_NE(r.err.find("zero byte"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Zav({"sum"}, zero).status, 2);
  // A CR LF text goes to the library as it is, whose shape pass checks it
  // for zeros: the same refusal, before anything is written, with one
  // thread and with several, from a file and from standard input.
  std::string crlf_zero = WithCrLf(big);
  crlf_zero[crlf_zero.size() - 4] = '\0';
  Write("zero.crlf", crlf_zero);
  for (const std::vector<std::string> &command :
       {std::vector<std::string>{"sum"}, {"stats", "--threads", "1"}, {"search", "x"},
        {"sql", "--where", "1>5", "--select", "2"}, {"crosstab", "--row", "1", "--title", "2", "--value", "3"},
        {"transpose", "--threads", "3"}}) {
    std::vector<std::string> args = command;
    args.push_back("zero.crlf");
    const Result r = Zav(args);
    EXPECT_EQ(r.status, 2) << command[0];
    EXPECT_EQ(r.out, "") << command[0];
    EXPECT_EQ(r.err, "zav " + command[0] + ": zero.crlf: holds a zero byte; not a text table\n");
    const Result piped = Zav(command, crlf_zero);
    EXPECT_EQ(piped.err, "zav " + command[0] + ": standard input: holds a zero byte; not a text table\n");
  }
}

}  // namespace
}  // namespace zav_cli_test
