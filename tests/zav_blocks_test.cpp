// Files read in blocks of whole rows: with a tiny block size (ZAV_BLOCK_BYTES)
// every row boundary, ragged row, missing final line end and line end kind
// meets a block boundary, and each command's output, warnings and status
// must equal those of the same file read as one block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fileutil.h"
#include "tool_run.h"

namespace zav_blocks_test {
namespace {

namespace fs = std::filesystem;
using zav::test::Slurp;

using Result = zav::test::ToolResult;

class ZavBlocksTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string &name, const std::string &text) {
    return folder_.Write(name, text);
  }
  enum class From { kArgument, kRedirect, kPipe };
  // zav `args` on `file` (as its last argument, as standard input redirected
  // from it, or piped from it through cat), blocks of `block` bytes when
  // not 0.
  Result Zav(const std::vector<std::string> &args, const fs::path &file, size_t block,
             From from = From::kArgument) {
    const std::string name = zav::test::ShellQuote(file.string());
    std::string env = from == From::kPipe ? "cat " + name + " | " : std::string();
    if (block != 0) env += "ZAV_BLOCK_BYTES=" + std::to_string(block) + " ";
    const std::string tail = from == From::kPipe       ? std::string()
                             : from == From::kRedirect ? " < " + name
                                                       : " " + name;
    return folder_.Run(env, args, tail);
  }
  zav::test::ToolFolder folder_{"zav_blocks_"};
  const fs::path &dir_ = folder_.path();
};

// Tables whose rows are ragged in every way the cell addressing meets: rows
// shorter and longer than the first (their fields spill into the next
// rows), empty rows and cells, a row longer than the smallest block.
std::string Ragged(const char *eol, bool final_eol, const char *tail) {
  std::mt19937 rng(7);
  const char *words[] = {"Foo", "bar", "", "BAR", "x1", "0", "12 kg", "-3.5", "bar baz"};
  std::string t;
  for (int i = 0; i < 160; ++i) {
    int n = 4;
    if (i % 11 == 3) n = 1 + static_cast<int>(rng() % 8);
    for (int j = 0; j < n; ++j) {
      if (j > 0) t += '\t';
      if (i == 40 && j == 1)
        t.append(150, 'L');
      else
        t += words[rng() % 9];
      if (j == 2) t += std::to_string(rng() % 1000);
    }
    if (i + 1 < 160 || final_eol) t += eol;
  }
  return t + tail;
}

// Headings and titles past the 400 bytes that the cross table compares:
// each record with one is listed again, its values going to the first.
std::string LongTexts() {
  std::string t;
  for (int i = 0; i < 60; ++i) {
    t += i % 4 == 0 ? std::string(410, 'h') + std::to_string(i % 3) : std::string("bar");
    t += '\t';
    t += i % 5 == 0 ? std::string(405, 't') + std::to_string(i % 2) : std::string("Foo");
    t += '\t';
    t += i % 7 == 0 ? std::string() : std::to_string(i) + ",v";
    t += "\t0\n";
  }
  return t;
}

// Rows longer than the first, most of them: their fields spill further
// ahead with every row, and those past the last row are no cells.
std::string Spill() {
  std::string t;
  for (int i = 0; i < 300; ++i) {
    const int n = i == 0 ? 4 : (i % 3 != 0 ? 7 : 1);
    for (int j = 0; j < n; ++j) {
      if (j > 0) t += '\t';
      t += std::to_string(i * 10 + j);
      if (j == 1) t += "bar";
    }
    t += '\n';
  }
  return t;
}

TEST_F(ZavBlocksTest, EveryCommandGivesTheOneBlockOutput) {
  std::string lone_lf = Ragged("\r\n", true, "");
  lone_lf.insert(lone_lf.find("Foo"), "a\nb");  // an LF inside a cell of a CR LF text
  const std::vector<std::pair<std::string, std::string>> files = {
      {"lf.tsv", Ragged("\n", true, "")},
      {"crlf.tsv", Ragged("\r\n", true, "")},
      {"open_lf.tsv", Ragged("\n", false, "")},       // no final line end
      {"open_crlf.tsv", Ragged("\r\n", false, "  ")},  // nor one, blanks after
      {"blank_tail.tsv", Ragged("\n", true, " \t ")},  // blanks after the last one
      {"lone_lf.tsv", lone_lf},
      {"long_texts.tsv", LongTexts()},
      {"spill.tsv", Spill()},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"stats"},
      {"sum", "--cols", "3:3"},
      {"stats", "--per-column", "--rows", "7:120"},
      {"stats", "--header", "--per-column"},
      {"max", "--rows", "40:41", "--cols", "2:2"},
      {"search", "bar"},
      {"search", "BAR", "--case", "--part"},
      {"search", "", "--by-column", "--from", "9:2"},
      {"search", "x1", "--by-column"},
      {"template", "X-X"},
      {"template", "(U)9", "--rows", "30:90", "--cols", "2:3"},
      {"sql"},
      {"sql", "--where", "1='bar'"},
      {"sql", "--where", "3>500", "--select", "3,1"},
      {"sql", "--where", "1='none'", "--select", "2"},
      {"sql", "--select", "distinct 1,2"},
      {"sql", "--select", "distinct"},
      {"sql", "--header", "--where", "2<>'Foo'", "--select", "distinct 1"},
      {"crosstab", "--row", "1", "--title", "2", "--value", "3"},
      {"crosstab", "--row", "2", "--title", "1", "--value", "4", "--header"},
      {"crosstab", "--row", "1", "--title", "2", "--value", "3", "--rows", "bar;x1;none"},
      {"crosstab", "--row", "1", "--title", "2", "--value", "3", "--rows", "Foo\tbar;0",
       "--titles", "bar;Foo\tx1"},
  };
  for (const auto &[name, text] : files) {
    const fs::path file = Write(name, text);
    for (const std::vector<std::string> &args : commands) {
      const Result whole = Zav(args, file, 0);
      EXPECT_EQ(whole.status, 0) << name << " " << args[0] << ": " << whole.err;
      for (const size_t block : {size_t{7}, size_t{64}, size_t{301}}) {
        std::string what = name;
        what += ", block ";
        what += std::to_string(block);
        for (const std::string &a : args) what += " " + a;
        const Result parts = Zav(args, file, block);
        EXPECT_EQ(parts.out, whole.out) << what;
        EXPECT_EQ(parts.err, whole.err) << what;
        EXPECT_EQ(parts.status, whole.status) << what;
      }
      // A pipe: read as one block while it fits one, else in blocks, the
      // bytes read to learn that coming first. Its messages name standard
      // input where the file's name it.
      std::string named = whole.err;
      for (size_t at; (at = named.find(file.string())) != std::string::npos;)
        named.replace(at, file.string().size(), "standard input");
      for (const size_t block : {size_t{0}, size_t{7}, size_t{64}, size_t{5000}}) {
        const std::string what = name + ", piped, block " + std::to_string(block) + " " + args[0];
        const Result piped = Zav(args, file, block, From::kPipe);
        if (name == "lone_lf.tsv" && block == 7) {
          // Its first block (the first row) holds only the cell's LF: the
          // rows are read as LF ones until the first CR LF, which ends the
          // run with one line, as for any LF text that turns to CR LF.
          EXPECT_EQ(piped.status, 2) << what;
          EXPECT_NE(piped.err.find("standard input: CR LF line ends after a part with LF ones"),
                    std::string::npos)
              << what << ": " << piped.err;
          continue;
        }
        EXPECT_EQ(piped.out, whole.out) << what;
        EXPECT_EQ(piped.err, named) << what;
        EXPECT_EQ(piped.status, whole.status) << what;
      }
    }
    // Standard input redirected from the file is read in blocks as well.
    const Result whole = Zav({"search", "bar", "--part"}, file, 0, From::kRedirect);
    const Result parts = Zav({"search", "bar", "--part"}, file, 64, From::kRedirect);
    EXPECT_EQ(parts.out, whole.out) << name;
    EXPECT_EQ(parts.err, whole.err) << name;
  }
}

// Blocks large enough that the library cuts each into parts: the cross
// table of blocks tallied on several threads is that of one block on one.
// The table is a little more than one block of 2.2 MB, which the library
// cuts into two parts (of at least 1 MiB each); it is kept that small
// because the sanitizer build runs it too.
TEST_F(ZavBlocksTest, CrossTabOfBlocksInPartsGivesTheOneBlockOutput) {
  std::mt19937 rng(11);
  std::string t;
  for (int i = 0; i < 250000; ++i) {
    t += std::to_string(rng() % 5) + "\tm" + std::to_string(rng() % 300) + "\t" +
         std::to_string(rng() % 100) + "\n";
    if (i % 9973 == 0) t += "ragged\n";  // one field: the cells after it shift
  }
  const fs::path file = Write("parts.tsv", t);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"crosstab", "--row", "1", "--title", "2", "--value", "3"},
        {"crosstab", "--row", "2", "--title", "1", "--value", "3"}}) {
    std::vector<std::string> one = args, many = args;
    one.insert(one.end(), {"--threads", "1"});
    many.insert(many.end(), {"--threads", "8"});
    const Result whole = Zav(one, file, 0);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_GT(whole.out.size(), t.size() / 4) << args[2];
    ASSERT_GT(t.size(), size_t{17} << 17);
    const Result parts = Zav(many, file, size_t{17} << 17);
    EXPECT_EQ(parts.status, 0) << parts.err;
    EXPECT_TRUE(parts.out == whole.out) << args[2];
    EXPECT_EQ(parts.err, whole.err) << args[2];
  }
}

// The sum adds the cells in reading order across blocks: values whose sum
// rounds differently when blocks are summed apart and then added.
TEST_F(ZavBlocksTest, SumRoundsAsOnePass) {
  std::string text;
  double sum = 0;
  for (int i = 0; i < 300; ++i) {
    const double v = i % 100 == 0 ? 1e16 : (i % 100 == 99 ? -1e16 : 1.0);
    text += 'r';
    text += std::to_string(i);
    text += '\t';
    text += v == 1.0 ? "1" : v > 0 ? "1e16" : "-1e16";
    text += '\n';
    sum += v;
  }
  char want[64];
  std::snprintf(want, sizeof want, "%f\n", sum);
  const fs::path file = Write("sum.tsv", text);
  EXPECT_EQ(Zav({"sum", "--cols", "2:2"}, file, 40).out, want);
  EXPECT_EQ(Zav({"sum", "--cols", "2:2"}, file, 0).out, want);
  char stats[256];
  std::snprintf(stats, sizeof stats,
                "count\t300\nsum\t%f\naverage\t%f\nmin\t-10000000000000000.000000\n"
                "max\t10000000000000000.000000\n",
                sum, sum / 300);
  EXPECT_EQ(Zav({"stats", "--cols", "2:2"}, file, 40).out, stats);
}

// Hits carry the row numbers of the whole file.
TEST_F(ZavBlocksTest, SearchHitsKeepTheirRows) {
  std::string text, want;
  for (int i = 1; i <= 500; ++i) {
    const bool hit = i % 97 == 0 || i == 500;
    text += "a\t";
    text += hit ? "needle" : "hay";
    text += "\tz\n";
    if (hit) {
      want += std::to_string(i);
      want += "\t2\n";
    }
  }
  const fs::path file = Write("hits.tsv", text);
  EXPECT_EQ(Zav({"search", "needle"}, file, 50).out, want);
}

// What needs the whole table refuses such a file with one line.
TEST_F(ZavBlocksTest, WholeTableCommandsRefuse) {
  const fs::path file = Write("t.tsv", "b\t2\na\t1\nc\t3\n");
  const std::vector<std::vector<std::string>> commands = {
      {"transpose"},
      {"sql", "--order", "1"},
      {"insert-row", "t.tsv", "--at", "1"},
  };
  for (const std::vector<std::string> &args : commands) {
    const Result r = Zav(args, file, 5);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("needs the table in one block of at most 2 GiB"), std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Zav(args, file, 0).status, 0) << args[0];
  }
  // A pipe larger than one block, likewise; one that fits is read whole.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"transpose"}, std::vector<std::string>{"sql", "--order", "1"}}) {
    const Result r = Zav(args, file, 5, From::kPipe);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("standard input: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("needs the table in one block of at most 2 GiB"), std::string::npos)
        << r.err;
    const Result whole = Zav(args, file, 100, From::kPipe);
    EXPECT_EQ(whole.status, 0) << args[0];
    EXPECT_EQ(whole.out, Zav(args, file, 0).out) << args[0];
  }
}

}  // namespace
}  // namespace zav_blocks_test
