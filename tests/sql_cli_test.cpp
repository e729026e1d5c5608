// zav sql end to end, through real files in a temp folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sql_cli_test {
namespace {

struct ToolRun {
  int status;
  std::string out;
};

class SqlCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the folder name, so two tests of this suite running at the same
    // time do not write to or delete one another's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("zav-sql-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string &name, const std::string &text) {
    const std::filesystem::path p = dir_ / name;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path goes into a command. Binary mode keeps CR LF as given.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Runs zav with `args` (already quoted for the shell); standard error goes
  // to the output too.
  ToolRun Zav(const std::string &args) {
    // The shell prints '#' and the exit status after the tool's output, so both come back through
    // one pipe. The semicolon lets echo run after a failure too.
    const std::string command = std::string("'") + ZAV_TOOL + "' " + args + " 2>&1; echo \"#$?\"";
    FILE *p = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    // The last '#' is the one echo wrote, so a '#' in the tool's own output does no harm:
    // "a#b\n#0\n" splits into "a#b\n" and 0.
    const size_t mark = out.rfind('#');
    if (mark == std::string::npos) return {-1, out};
    return {std::stoi(out.substr(mark + 1)), out.substr(0, mark)};
  }
  std::filesystem::path dir_;
};

const char kSales[] =
    "Region\tProduct\tUnits\tRevenue\n"
    "North\tGadget\t424\t2014.00\n"
    "East\tWidget\t860\t2150.00\n"
    "East\tGizmo\t616\t4435.20\n"
    "West\tWidget\t108\t270.00\n"
    "North\tGizmo\t907\t5263.20\n";

TEST_F(SqlCliTest, WhereOrderSelectWithHeader) {
  const std::string f = Write("sales.tsv", kSales);
  // Units above 500 leave 860, 616 and 907; by Revenue descending these rows give 5263.20, 4435.20
  // and 2150.00. The header skips the filter but is projected like the rows.
  const ToolRun r = Zav("sql --header --where '3>500' --order '4 desc float' --select '2,1,4' " + f);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            "Product\tRegion\tRevenue\n"
            "Gizmo\tNorth\t5263.20\n"
            "Gizmo\tEast\t4435.20\n"
            "Widget\tEast\t2150.00\n");
}

TEST_F(SqlCliTest, WithoutHeaderTheFirstRowIsFiltered) {
  const std::string f = Write("sales.tsv", kSales);
  const ToolRun r = Zav("sql --select 'distinct 1' " + f);
  EXPECT_EQ(r.status, 0);
  // Without --header the title line is an ordinary row, so its first cell takes part in distinct
  // and comes out first.
  EXPECT_EQ(r.out, "Region\nNorth\nEast\nWest\n");
}

TEST_F(SqlCliTest, CrLfInputKeepsItsLineEndsAndOtherSeparators) {
  const std::string f = Write("semi.csv", "b;2\r\na;1\r\nc;3\r\n");
  const ToolRun r = Zav("sql -t ';' --order 1 --select 2,2 " + f);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1;1\r\n2;2\r\n3;3\r\n");
}

TEST_F(SqlCliTest, StandardInputAndGrowingResults) {
  // Repeated columns make the result larger than the input.
  const ToolRun r = Zav("sql --select 1,1,1,1 < " + Write("t.tsv", "abc\ndef\n"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "abc\tabc\tabc\tabc\ndef\tdef\tdef\tdef\n");
}

TEST_F(SqlCliTest, LongClauseIsReported) {
  const std::string f = Write("t.tsv", "1\n");
  const ToolRun r = Zav("sql --order '1 desc " + std::string(300, 'x') + "' " + f);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "zav: order by word longer than 299 characters\n");
}

}  // namespace
}  // namespace sql_cli_test
