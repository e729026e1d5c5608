// zav ini and zav bizday end to end: the built tool on files in a temp
// folder, its output, its one-line errors and its exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace ini_cli_test {
namespace {

namespace fs = std::filesystem;

class IniCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("zav_ini_cli_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(std::random_device()()));
    fs::create_directories(dir_ / "config");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Read(const std::string &name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string &name, const std::string &text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs a shell line in the temp folder, `zav` standing for the tool and
  // WIN.INI elsewhere (config/win.ini); returns the exit status.
  int Shell(const std::string &line) {
    const std::string command = "cd '" + dir_.string() + "' && zav() { '" + ZAV_TOOL +
                                "' \"$@\"; } && export ZAVLIB_WININI='" +
                                (dir_ / "config" / "win.ini").string() + "' && { " + line +
                                "; } >stdout 2>stderr; echo $? >status";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return std::stoi(Read("status"));
  }
  std::string Out() { return Read("stdout"); }
  std::string Err() { return Read("stderr"); }
  // An error: nothing on standard output, one line on standard error.
  void ExpectOneLineError(const std::string &line, int status) {
    EXPECT_EQ(Shell(line), status) << line;
    EXPECT_EQ(Out(), "") << line;
    const std::string err = Err();
    EXPECT_FALSE(err.empty()) << line;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << line << ": " << err;
  }

  fs::path dir_;
};

TEST_F(IniCliTest, BizDay) {
  const char *cases[][3] = {{"1", "6", "8\n"}, {"1", "5", "5\n"},
                            {"6", "1", "3\n"}, {"7", "10", "13\n"},
                            {"2", "5", "7\n"}, {"1", "1533916891", "2147483647\n"}};
  for (const auto &c : cases) {
    EXPECT_EQ(Shell(std::string("zav bizday ") + c[0] + " " + c[1]), 0);
    EXPECT_EQ(Out(), c[2]) << c[0] << " " << c[1];
  }
  for (const char *bad :
       {"8 1", "0 1", "1 0", "1 -3", "x 1", "1 1.5", "1", "1 2 3", "1 2147483648"})
    ExpectOneLineError(std::string("zav bizday ") + bad, 2);
  ExpectOneLineError("zav bizday 1 1533916892", 1);
  ExpectOneLineError("zav bizday 1 5 >/dev/full", 1);
}

TEST_F(IniCliTest, GetSetKeysKeepTheFile) {
  Write("app.ini", "; app\r\n[Main]\r\n  Size = 12 \r\nname=\"x y\"\r\n\r\n[other]\r\nk=v\r\n");
  EXPECT_EQ(Shell("zav ini get app.ini main SIZE"), 0);
  EXPECT_EQ(Out(), "12\n");
  EXPECT_EQ(Shell("zav ini get app.ini MAIN name"), 0);
  EXPECT_EQ(Out(), "x y\n");
  EXPECT_EQ(Shell("zav ini keys app.ini main"), 0);
  EXPECT_EQ(Out(), "Size\nname\n");
  EXPECT_EQ(Shell("zav ini keys app.ini"), 0);
  EXPECT_EQ(Out(), "Main\nother\n");
  EXPECT_EQ(Shell("zav ini set app.ini main size 13 && zav ini set app.ini Main new 'a b'"), 0);
  EXPECT_EQ(Read("app.ini"),
            "; app\r\n[Main]\r\n  Size=13\r\nname=\"x y\"\r\nnew=a b\r\n\r\n[other]\r\nk=v\r\n");
  EXPECT_EQ(Shell("zav ini set --delete app.ini main name && zav ini set --delete app.ini OTHER"),
            0);
  EXPECT_EQ(Read("app.ini"), "; app\r\n[Main]\r\n  Size=13\r\nnew=a b\r\n\r\n");
  // FILE is the path given, never a file beside WIN.INI.
  EXPECT_FALSE(fs::exists(dir_ / "config" / "app.ini"));
  EXPECT_EQ(Shell("zav ini set new.ini s k v && zav ini get ./new.ini S K"), 0);
  EXPECT_EQ(Out(), "v\n");
  EXPECT_EQ(Read("new.ini"), "[s]\nk=v\n");
}

TEST_F(IniCliTest, ErrorsAreOneLine) {
  Write("app.ini", "[s]\nempty=\n");
  EXPECT_EQ(Shell("zav ini get app.ini s empty"), 0);
  EXPECT_EQ(Out(), "\n");
  ExpectOneLineError("zav ini get app.ini s missing", 1);
  ExpectOneLineError("zav ini set app.ini s 'a=b' v", 1);
  ExpectOneLineError("zav ini set app.ini s k \"$(printf 'a\\nb')\"", 1);
  for (const char *bad : {"", "get app.ini s", "set app.ini s k", "keys", "frob app.ini",
                          "get --delete app.ini s k", "set --bogus app.ini s k v"})
    ExpectOneLineError(std::string("zav ini ") + bad, 2);
  EXPECT_EQ(Read("app.ini"), "[s]\nempty=\n");
}

// A FILE that cannot be read is an input error (status 2) naming the file,
// never an empty profile: missing (set creates it), a folder, a named pipe
// (which must not block), a file without read permission. A write that
// fails, or output that cannot be written, is status 1.
TEST_F(IniCliTest, FilesThatCannotBeUsed) {
  Write("app.ini", "[s]\nk=v\n");
  ASSERT_EQ(Shell("mkdir folder && mkfifo pipe && mkdir ro && cp app.ini ro/ && chmod 555 ro"), 0);
  for (const char *file : {"nosuch.ini", "folder", "pipe"}) {
    const std::string f(file);
    ExpectOneLineError("zav ini get " + f + " s k", 2);
    EXPECT_EQ(Err().rfind("zav ini: " + f + ": ", 0), 0u) << Err();
    ExpectOneLineError("zav ini keys " + f + " s", 2);
    ExpectOneLineError("zav ini keys " + f, 2);
    if (f != "nosuch.ini") ExpectOneLineError("zav ini set " + f + " s k v", 2);
  }
  EXPECT_EQ(Shell("test -p pipe && test -d folder && ! test -e pipe.lock"), 0);
  // An empty KEY names no key (the library would list the keys instead).
  ExpectOneLineError("zav ini get app.ini s ''", 2);
  ExpectOneLineError("zav ini get app.ini s k >/dev/full", 1);
  ExpectOneLineError("zav ini keys app.ini >/dev/full", 1);
  if (geteuid() != 0) {
    ASSERT_EQ(Shell("chmod 200 app.ini"), 0);
    ExpectOneLineError("zav ini get app.ini s k", 2);
    ExpectOneLineError("zav ini set app.ini s k2 v2", 2);
    ASSERT_EQ(Shell("chmod 600 app.ini"), 0);
    EXPECT_EQ(Read("app.ini"), "[s]\nk=v\n");
    ExpectOneLineError("zav ini set ro/app.ini s k2 v2", 1);
    EXPECT_EQ(Read("ro/app.ini"), "[s]\nk=v\n");
  }
  EXPECT_EQ(Shell("chmod 755 ro"), 0);
}

// Two writers at once, many rounds: every key of both is there at the end.
TEST_F(IniCliTest, ParallelWritersLoseNoKey) {
  EXPECT_EQ(
      Shell("(for i in $(seq 30); do zav ini set shared.ini s a$i $i || exit 1; done) & a=$!; "
            "(for i in $(seq 30); do zav ini set shared.ini s b$i $i || exit 1; done) & b=$!; "
            "wait $a && wait $b && zav ini keys shared.ini s | wc -l"),
      0);
  EXPECT_EQ(Out(), "60\n");
  EXPECT_EQ(Shell("zav ini get shared.ini s a17 && zav ini get shared.ini s b30"), 0);
  EXPECT_EQ(Out(), "17\n30\n");
}

}  // namespace
}  // namespace ini_cli_test
