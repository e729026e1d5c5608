// The reshaping commands of the zav tool, run on files in a temp folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace reshape_cli_test {
namespace {

namespace fs = std::filesystem;

// Runs the zav tool as a separate process on small tables and compares its output, exit status and
// error text with literals. Each test gets a folder of its own, where File puts the input tables
// and Zav leaves the captured streams. Stderr reads what the latest Zav call left there, so it
// must be called before the next run overwrites it.
class ReshapeCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zav_reshape_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string &name, const std::string &text) {
    const fs::path p = dir_ / name;
    // Binary mode keeps CRLF as given, and the temporary stream closes at the end of the
    // statement, so the text is on disk before the tool starts.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Runs `zav ARGS` through the shell and returns its standard output;
  // *status gets the exit status.
  std::string Zav(const std::string &args, int *status) {
    // The parentheses let a "< file" inside args feed the tool while the outer redirections
    // capture its output. The tool's exit status travels through a file, since the shell itself
    // returns that of echo.
    const std::string command = "(" + std::string(ZAV_TOOL) + " " + args + ") >" +
                                Path("stdout") + " 2>" + Path("stderr") + "; echo $? >" +
                                Path("status");
    *status = -1;
    // A shell that fails leaves *status at -1, which no case expects.
    if (std::system(command.c_str()) == 0) *status = std::stoi(Read("status"));
    return Read("stdout");
  }
  std::string Stderr() { return Read("stderr"); }

  std::string Path(const char *name) const { return (dir_ / name).string(); }
  std::string Read(const char *name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(ReshapeCliTest, CommandsPrintTheReshapedTable) {
  const std::string t = File("t.tsv", "a\tb\nc\td\n");
  const std::string s = File("s.tsv", "x\ty\nz\tw\n");
  const std::string crlf = File("c.csv", "a;b\r\nc;d\r\n");
  struct Case {
    std::string args, out;
  };
  // Without --from the first row or column of the source is taken, and --at 9 on a two-row table
  // appends. The quotes keep the shell from acting on ; and <X>, and -- lets -K- pass as text
  // instead of an option.
  const Case cases[] = {
      {"insert-row " + t + " " + s + " --at 2 --from 2", "a\tb\nz\tw\nc\td\n"},
      {"insert-row " + t + " " + s + " --at 9", "a\tb\nc\td\nx\ty\n"},
      {"insert-col " + t + " " + s + " --at 1 --from 2", "y\ta\tb\nw\tc\td\n"},
      {"insert-col " + t + " - --at 3 < " + s, "a\tb\tx\nc\td\tz\n"},
      {"const-col " + t + " K --at 2", "a\tK\tb\nc\tK\td\n"},
      {"const-col -t ';' --at 1 " + crlf + " -- -K-", "-K-;a;b\r\n-K-;c;d\r\n"},
      {"transpose " + t, "a\tc\nb\td\n"},
      {"transpose -t ';' - < " + crlf, "a;c\r\nb;d\r\n"},
      {"template UU --rows 2:2 " + t, "a\tb\nC\tD\n"},
      {"template '<X>' --cols 2:2 " + t, "a\t<b>\nc\t<d>\n"},
  };
  for (const Case &c : cases) {
    int status = -1;
    EXPECT_EQ(Zav(c.args, &status), c.out) << c.args;
    EXPECT_EQ(status, 0) << c.args << ": " << Stderr();
  }
}

TEST_F(ReshapeCliTest, GrowsTheBufferForALongResult) {
  std::string table;
  for (int i = 0; i < 2000; ++i) table += "1\t2\t3\n";
  const std::string t = File("t.tsv", table);
  int status = -1;
  const std::string out = Zav("transpose " + t, &status);
  EXPECT_EQ(status, 0);
  // Three rows of 2000 cells, each one digit plus a tab or line end: 12000 bytes.
  ASSERT_EQ(out.size(), 3 * (2000 * 2));
  EXPECT_EQ(out.substr(0, 6), "1\t1\t1\t");
  // Transposing twice must give back the input.
  const std::string twice = Zav("transpose " + File("u.tsv", out), &status);
  EXPECT_EQ(twice, table);
}

TEST_F(ReshapeCliTest, LibraryMessagesAndBadUsage) {
  const std::string t = File("t.tsv", "a\tb\n");
  struct Case {
    std::string args;
    int status;
    std::string err;  // the start of standard error
  };
  // Status 1 goes with messages about a range outside the table, 2 with a wrong command line.
  const Case cases[] = {
      {"template U --rows 0:5 " + t, 1, "zav: Incorrect row information !\n"},
      {"template U --cols 1:1000 " + t, 1, "zav: Incorrect Column information !\n"},
      {"insert-row " + t + " " + t, 2, "zav insert-row: missing --at"},
      {"insert-col " + t + " " + t + " --at 0", 2, "zav insert-col: --at: must be 1 or more"},
      {"insert-row - - --at 1", 2, "zav insert-row: only one of TARGET and SOURCE"},
      {"const-col " + t + " --at 1", 2, "zav const-col: expected TARGET and TEXT"},
      {"template", 2, "zav template: missing MASK"},
  };
  for (const Case &c : cases) {
    int status = -1;
    // The empty input keeps a command that reads "-" from waiting on the terminal.
    Zav(c.args + " </dev/null", &status);
    EXPECT_EQ(status, c.status) << c.args;
    EXPECT_EQ(Stderr().substr(0, c.err.size()), c.err) << c.args;
  }
}

}  // namespace
}  // namespace reshape_cli_test
