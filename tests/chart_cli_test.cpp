// zav chart through real files: the tool run against the recording stand-in,
// whose log the stand-in leaves on the clipboard as the "picture".
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace chart_cli_test {
namespace {

namespace fs = std::filesystem;

class ChartCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zavcliXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "t.tsv") << "Name\tQ1\tQ2\nNorth\t10\t20\nSouth\t30\t40\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs zav with `args` in the temp folder; returns the exit status.
  int Zav(const std::string &args, const std::string &module_path = ZAV_STANDIN_DIR,
          const std::string &env = "") {
    const std::string cmd = "cd '" + dir_.string() + "' && env -u ZAVLIB_CLIPBOARD_DIR " + env +
                            " ZAVLIB_MODULE_PATH='" + module_path + "' '" ZAV_TOOL "' " + args +
                            " >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Read(const fs::path &name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(ChartCliTest, DrawsTheRangeIntoThePicture) {
  ASSERT_EQ(Zav("chart bar --range b2:c3 --labels A --legend 1 --style 0x15 --title Sales "
                "--colors 1,4,2 -o chart.svg t.tsv"),
            0)
      << Read("err.txt");
  EXPECT_EQ(Read("chart.svg"),
            "GSOpenServer(\"\", \"C\")\nAGOpen()\n"
            "GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000, 128, 4, \"\")\n"
            "AGClr(3, [1, 4, 2])\nAGAmp(2, 2, [10, 20, 30, 40])\n"
            "AGLabels(2, [\"North\", \"South\"])\nAGTitleG(\"Sales\")\n"
            "AGLegend(2, [\"Q1\", \"Q2\"])\nAGShow(3, 0x5004, 0)\n"
            "GSClipWrite(0, 0, 1, 1, 2, 1)\n");
  EXPECT_EQ(Read("err.txt"), "");
}

TEST_F(ChartCliTest, PiesAndSeparators) {
  std::ofstream(dir_ / "s.csv") << "a;1;2\nb;3;4\n";
  ASSERT_EQ(Zav("chart pie3d --range B1:C2 --percent --labels A -t ';' -o pie.PNG s.csv"), 0)
      << Read("err.txt");
  const std::string log = Read("pie.PNG");
  EXPECT_NE(log.find("AGAmp(2, 1, [3, 7])\nAGLegend(2, [\"a\", \"b\"])\nAGShow(2, 0x1800, 0)\n"),
            std::string::npos)
      << log;
}

TEST_F(ChartCliTest, SharedClipboardKeepsTheChart) {
  fs::create_directory(dir_ / "clip");
  ASSERT_EQ(Zav("chart hlc --range B2:C3 --clipboard t.tsv", ZAV_STANDIN_DIR,
                "ZAVLIB_CLIPBOARD_DIR='" + (dir_ / "clip").string() + "'"),
            0)
      << Read("err.txt");
  EXPECT_NE(Read("clip/clipboard.svg").find("AGShow(11, 0x1001, 8)"), std::string::npos);
}

TEST_F(ChartCliTest, FailuresAndUsage) {
  EXPECT_EQ(Zav("chart bar --range B2:C3 -o c.png t.tsv", "/nonexistent/zavlib"), 1);
  EXPECT_NE(Read("err.txt").find("cannot be loaded"), std::string::npos) << Read("err.txt");
  EXPECT_FALSE(fs::exists(dir_ / "c.png"));
  // A component that refuses the values (as the real one refuses a range
  // larger than it takes) or the clipboard: the chart is not reported as
  // drawn, and no picture is left.
  for (const char *entry : {"AGAmp", "AGShow", "GSClipWrite", "GSOpenWin"}) {
    EXPECT_EQ(Zav("chart bar --range B2:C3 -o refused.svg t.tsv", ZAV_STANDIN_DIR,
                  std::string("STANDIN_FAIL=") + entry),
              1)
        << entry;
    EXPECT_NE(Read("err.txt").find("did not draw the chart"), std::string::npos)
        << entry << Read("err.txt");
    EXPECT_FALSE(fs::exists(dir_ / "refused.svg")) << entry;
  }
  EXPECT_EQ(Zav("chart bar --range c3:b2 -o c.png t.tsv"), 1);
  EXPECT_EQ(Read("err.txt"), "zav: the range C3:B2 cannot be drawn\n");
  const char *usage[] = {
      "chart donut --range B2:C3 -o c.png t.tsv",          // unknown kind
      "chart bar -o c.png t.tsv",                           // no range
      "chart bar --range B2:C3 t.tsv",                      // no output
      "chart bar --range B2:C3 -o c.gif t.tsv",             // not a picture
      "chart bar --range B2:C3 --percent -o c.png t.tsv",   // pies only
      "chart pie --range B2:C3 --legend 1 -o c.png t.tsv",  // series only
      "chart bar --range B2:C3 --style x -o c.png t.tsv",
      "chart bar --range B2:C3 --colors 1,,2 -o c.png t.tsv",
  };
  for (const char *args : usage) EXPECT_EQ(Zav(args), 2) << args;
}

}  // namespace
}  // namespace chart_cli_test
