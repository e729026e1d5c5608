// Profile files through the exports: WIN.INI and private profiles in a temp
// folder (ZAVLIB_WININI), the TAB-joined key listing, the buffer bounds,
// writes that keep the file, and writers in several processes at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "zav.h"
#include "zavlib.h"
#include "fileutil.h"

namespace profile_test {
namespace {

namespace fs = std::filesystem;

using zav::test::Slurp;

class SavedEnv {
 public:
  explicit SavedEnv(const char *name) : name_(name) {
    if (const char *v = std::getenv(name)) had_ = true, value_ = v;
  }
  ~SavedEnv() {
    if (had_)
      setenv(name_, value_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char *name_;
  bool had_ = false;
  std::string value_;
};

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("zav_profile_") + info->name() + "_" +
                                             std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    win_ini_ = dir_ / "win.ini";
    setenv("ZAVLIB_WININI", win_ini_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Write(const fs::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  // The names in the folder other than the given ones (temp files left over).
  std::vector<std::string> Strays(std::initializer_list<std::string> expected) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      bool known = false;
      for (const std::string &x : expected) known = known || x == name;
      if (!known) out.push_back(name);
    }
    return out;
  }

  SavedEnv saved_winini_{"ZAVLIB_WININI"};
  SavedEnv saved_home_{"HOME"};
  fs::path dir_, win_ini_;
};

TEST_F(ProfileTest, KeyListingJoinsNamesWithTabs) {
  Write(win_ini_, "[Sec]\r\na=1\r\nb=2\r\n; c=commented\r\nc=3\r\n[other]\r\nd=4\r\n");
  char buf[64];
  std::memset(buf, '#', sizeof buf);
  // The platform function's count is the export's result.
  char raw[64];
  const DWORD n = GetProfileString("sec", nullptr, "", raw, sizeof raw);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(ZAVGETPROFILESTR_C("sec", "", "dflt", buf, sizeof buf), static_cast<int32_t>(n));
  EXPECT_STREQ(buf, "a\tb\tc");
  EXPECT_EQ(buf[7], '#');  // the zero at n and nothing after it
  EXPECT_EQ(ZAVGETPROFILESTR_C("SEC", nullptr, "dflt", buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "a\tb\tc");
  EXPECT_EQ(ZAVGETPROFILESTR_C(nullptr, nullptr, "dflt", buf, sizeof buf), 10);
  EXPECT_STREQ(buf, "Sec\tother");
  EXPECT_EQ(ZAVGETPROFILESTR_C("nosuch", "", "dflt", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(ZAVGETPROFILESTR_C("other", "D", "dflt", buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "4");
  EXPECT_EQ(ZAVGETPROFILESTR_C("other", "e", "dflt  ", buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "dflt");
}

TEST_F(ProfileTest, ReadersStayInsideTheBuffer) {
  Write(win_ini_, "[s]\nvalue=abcdefgh\nalpha=1\nbeta=2\n");
  struct Case {
    const char *entry;
    int16_t length;
    int32_t result;
    const char *text;
  } cases[] = {
      {"value", 1, 0, ""},
      {"value", 4, 3, "abc"},
      {"value", 9, 8, "abcdefgh"},
      {"", 1, 0, ""},
      {"", 2, 0, ""},
      {"", 8, 6, "value"},
      {"", 14, 12, "value\talpha"},
      {"", 20, 17, "value\talpha\tbeta"},
  };
  for (const Case &c : cases) {
    std::vector<char> buf(static_cast<size_t>(c.length) + 16, '#');
    EXPECT_EQ(ZAVGETPROFILESTR_C("s", c.entry, "", buf.data(), c.length), c.result)
        << c.entry << " " << c.length;
    EXPECT_STREQ(buf.data(), c.text) << c.entry << " " << c.length;
    for (size_t i = static_cast<size_t>(c.length); i < buf.size(); ++i)
      ASSERT_EQ(buf[i], '#') << "byte " << i << " written, length " << c.length;
  }
  char guard[4] = {'#', '#', '#', '#'};
  for (int16_t length : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    EXPECT_EQ(ZAVGETPROFILESTR_C("s", "value", "d", guard, length), 0);
    EXPECT_EQ(ZAVGETPRIPROFILE_C("s", "", "d", guard, length, "win.ini"), 0);
  }
  EXPECT_EQ(std::string(guard, 4), "####");
  EXPECT_EQ(ZAVGETPROFILESTR_C("s", "value", "d", nullptr, 100), 0);
}

TEST_F(ProfileTest, PrivateProfilesLiveBesideWinIni) {
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("App", "size", "12", "app.ini"), 1);
  EXPECT_EQ(Slurp(dir_ / "app.ini"), "[App]\nsize=12\n");
  char buf[32];
  EXPECT_EQ(ZAVGETPRIPROFILE_C("app", "SIZE", "", buf, sizeof buf, "app.ini"), 2);
  EXPECT_STREQ(buf, "12");
  // A name with a folder is used as it stands.
  const fs::path sub = dir_ / "sub" / "deep.ini";
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("x", "k", "v", sub.c_str()), 1);
  EXPECT_EQ(Slurp(sub), "[x]\nk=v\n");
  // WIN.INI by name, in any case, is WIN.INI; a null file too.
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("windows", "device", "P,D,LPT1:", "Win.Ini"), 1);
  EXPECT_EQ(ZAVGETPROFILESTR_C("Windows", "Device", "", buf, sizeof buf), 9);
  EXPECT_EQ(ZAVGETPRIPROFILE_C("windows", "device", "", buf, sizeof buf, nullptr), 9);
  EXPECT_STREQ(buf, "P,D,LPT1:");
  EXPECT_FALSE(fs::exists(dir_ / "Win.Ini"));
  // Names that name no file.
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("x", "k", "v", ""), 0);
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("x", "k", "v", ".."), 0);
}

TEST_F(ProfileTest, WinIniDefaultsToTheUsersConfigFolder) {
  unsetenv("ZAVLIB_WININI");
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(ZAVWRIPROFILESTR_C("windows", "device", "A,B,C"), 1);
  EXPECT_EQ(Slurp(dir_ / ".config" / "zavlib" / "win.ini"), "[windows]\ndevice=A,B,C\n");
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("s", "k", "v", "beside.ini"), 1);
  EXPECT_TRUE(fs::exists(dir_ / ".config" / "zavlib" / "beside.ini"));
}

TEST_F(ProfileTest, WritesKeepTheRestOfAHandWrittenFile) {
  const std::string crlf =
      "; printers\r\n[devices]\r\nLaser=LASER,LPT1:\r\n\r\n[Windows]\r\n"
      "Device=Laser,LASER,LPT1:\r\nload=\r\n";
  Write(win_ini_, crlf);
  EXPECT_EQ(ZAVWRIPROFILESTR_C("WINDOWS", "device", "Plot,PLOT,COM1:"), 1);
  EXPECT_EQ(ZAVWRIPROFILESTR_C("devices", "Plot", "PLOT,COM1:"), 1);
  EXPECT_EQ(Slurp(win_ini_),
            "; printers\r\n[devices]\r\nLaser=LASER,LPT1:\r\nPlot=PLOT,COM1:\r\n\r\n[Windows]\r\n"
            "Device=Plot,PLOT,COM1:\r\nload=\r\n");
  // Deletes: the key, then the whole section; deleting what is missing is
  // no failure and leaves the file alone.
  EXPECT_EQ(ZAVWRIPROFILESTR_C("devices", "laser", nullptr), 1);
  EXPECT_EQ(ZAVWRIPROFILESTR_C("windows", nullptr, nullptr), 1);
  const std::string after = "; printers\r\n[devices]\r\nPlot=PLOT,COM1:\r\n\r\n";
  EXPECT_EQ(Slurp(win_ini_), after);
  EXPECT_EQ(ZAVWRIPROFILESTR_C("nosuch", nullptr, nullptr), 1);
  EXPECT_EQ(ZAVWRIPROFILESTR_C("devices", "nosuch", nullptr), 1);
  EXPECT_EQ(Slurp(win_ini_), after);
  // A refused write changes nothing.
  EXPECT_EQ(ZAVWRIPROFILESTR_C("devices", "Evil", "x\r\n[windows]\r\ndevice=trap"), 0);
  EXPECT_EQ(ZAVWRIPROFILESTR_C(nullptr, "k", "v"), 0);
  EXPECT_EQ(Slurp(win_ini_), after);
  EXPECT_EQ(Strays({"win.ini", "win.ini.lock"}), std::vector<std::string>{});
}

TEST_F(ProfileTest, ReplacingKeepsModeAndLinks) {
  const fs::path real = dir_ / "real.ini";
  Write(real, "[s]\nk=1\n");
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, dir_ / "link.ini");
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("s", "k", "2", "link.ini"), 1);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
  EXPECT_EQ(Slurp(real), "[s]\nk=2\n");
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, AWriteThatCannotBeMadeFails) {
  Write(dir_ / "plain", "not a folder");
  const fs::path under_file = dir_ / "plain" / "x.ini";
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("s", "k", "v", under_file.c_str()), 0);
  char buf[8] = "#######";
  EXPECT_EQ(ZAVGETPRIPROFILE_C("s", "k", "dflt", buf, sizeof buf, under_file.c_str()), 4);
  EXPECT_STREQ(buf, "dflt");
}

// A profile path that names a folder, a named pipe or a device is no
// profile: a read answers the default at once (a pipe without a writer
// would block an open for reading), and a write fails without replacing
// the special file by a regular one or leaving a lock file beside it.
TEST_F(ProfileTest, SpecialFilesAreNoProfiles) {
  const fs::path pipe = dir_ / "pipe.ini";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const fs::path folder = dir_ / "folder.ini";
  fs::create_directory(folder);
  fs::create_symlink(pipe, dir_ / "link.ini");
  for (const fs::path &p : {pipe, folder, dir_ / "link.ini"}) {
    char buf[8] = "#######";
    EXPECT_EQ(ZAVGETPRIPROFILE_C("s", "k", "dflt", buf, sizeof buf, p.c_str()), 4) << p;
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(ZAVWRIPRIPROFILE_C("s", "k", "v", p.c_str()), 0) << p;
    EXPECT_EQ(ZAVWRIPRIPROFILE_C("s", nullptr, nullptr, p.c_str()), 0) << p;
  }
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(Strays({"pipe.ini", "folder.ini", "link.ini"}), std::vector<std::string>{});
}

// A file that is there but cannot be read is not replaced by a file holding
// the new key alone: the write fails and the file keeps its keys.
TEST_F(ProfileTest, AnUnreadableProfileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path p = dir_ / "secret.ini";
  Write(p, "[s]\nkeep=1\n");
  ASSERT_EQ(chmod(p.c_str(), 0200), 0);
  EXPECT_EQ(ZAVWRIPRIPROFILE_C("s", "k", "v", p.c_str()), 0);
  char buf[8] = "#######";
  EXPECT_EQ(ZAVGETPRIPROFILE_C("s", "keep", "dflt", buf, sizeof buf, p.c_str()), 4);
  ASSERT_EQ(chmod(p.c_str(), 0600), 0);
  EXPECT_EQ(Slurp(p), "[s]\nkeep=1\n");
}

// "wWkK" and "ownW", built by appending (GCC 12 warns, wrongly, about the
// overlap of chained string additions).
std::string KeyName(int w, int k) {
  std::string s("w");
  s.append(std::to_string(w)).append("k").append(std::to_string(k));
  return s;
}
std::string OwnSection(int w) { return std::string("own").append(std::to_string(w)); }

// Writers in several processes at once, each setting keys of its own in the
// same sections: every key of every writer must be there at the end.
// The modern calls: whole texts or the capacity they need, a missing key
// told from an empty value, names one a line (a TAB inside a name stays).
TEST_F(ProfileTest, ModernReadsGiveWholeTextsOrTheirSize) {
  Write(win_ini_, "[Sec]\r\nempty=\r\nlong=" + std::string(1000, 'v') + "\r\nta\tb=1\r\n[Two]\r\n");
  char buf[16];
  zav_result r{};
  EXPECT_EQ(zav_profile_get(nullptr, "sec", "EMPTY", buf, sizeof buf, &r), ZAV_OK);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(zav_profile_get(nullptr, "sec", "nokey", buf, sizeof buf, &r), ZAV_NOT_FOUND);
  EXPECT_EQ(zav_profile_get(nullptr, "sec", "long", buf, sizeof buf, &r), ZAV_NO_FIT);
  EXPECT_EQ(r.needed, 1001u);
  EXPECT_EQ(std::string(buf), std::string(15, 'v'));
  std::vector<char> big(r.needed);
  ASSERT_EQ(zav_profile_get(nullptr, "sec", "long", big.data(), big.size(), &r), ZAV_OK);
  EXPECT_EQ(r.length, 1000u);
  char names[64];
  ASSERT_EQ(zav_profile_get(nullptr, "Sec", nullptr, names, sizeof names, &r), ZAV_OK);
  EXPECT_STREQ(names, "empty\nlong\nta\tb\n");
  ASSERT_EQ(zav_profile_get(nullptr, nullptr, nullptr, names, sizeof names, &r), ZAV_OK);
  EXPECT_STREQ(names, "Sec\nTwo\n");
  EXPECT_EQ(zav_profile_get(nullptr, "none", nullptr, names, sizeof names, &r), ZAV_OK);
  EXPECT_STREQ(names, "");
  EXPECT_EQ(zav_profile_get(nullptr, nullptr, "key", names, sizeof names, &r), ZAV_BAD_ARGUMENT);
  EXPECT_EQ(zav_profile_get(nullptr, "sec", "empty", nullptr, 4, &r), ZAV_BAD_ARGUMENT);
  EXPECT_EQ(zav_profile_get(nullptr, "sec", "empty", names, 0, &r), ZAV_BAD_ARGUMENT);
}

TEST_F(ProfileTest, ModernWritesAndDeletes) {
  const std::string file = (dir_ / "app.ini").string();
  ASSERT_EQ(zav_profile_set(file.c_str(), "s", "k", "v"), ZAV_OK);
  ASSERT_EQ(zav_profile_set(file.c_str(), "s", "j", "w"), ZAV_OK);
  char buf[32];
  ASSERT_EQ(zav_profile_get(file.c_str(), "S", "K", buf, sizeof buf, nullptr), ZAV_OK);
  EXPECT_STREQ(buf, "v");
  ASSERT_EQ(zav_profile_set(file.c_str(), "s", "k", nullptr), ZAV_OK);
  EXPECT_EQ(zav_profile_get(file.c_str(), "s", "k", buf, sizeof buf, nullptr), ZAV_NOT_FOUND);
  ASSERT_EQ(zav_profile_set(file.c_str(), "s", nullptr, nullptr), ZAV_OK);
  EXPECT_EQ(zav_profile_get(file.c_str(), "s", "j", buf, sizeof buf, nullptr), ZAV_NOT_FOUND);
  EXPECT_EQ(zav_profile_set(file.c_str(), "s", "bad=key", "v"), ZAV_NOT_WRITTEN);
  EXPECT_EQ(zav_profile_set(file.c_str(), "s", "k", "two\nlines"), ZAV_NOT_WRITTEN);
  EXPECT_EQ(zav_profile_set(file.c_str(), nullptr, "k", "v"), ZAV_BAD_ARGUMENT);
  EXPECT_STREQ(zav_status_text(ZAV_NOT_FOUND), "no such key");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoKey) {
  constexpr int kWriters = 4;
  constexpr int kKeys = 40;
  Write(win_ini_, "; shared\n[common]\nseed=0\n");
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = KeyName(w, k);
        failures += WriteProfileString("common", key.c_str(), std::to_string(k).c_str()) != 1;
        failures += WriteProfileString(OwnSection(w).c_str(), key.c_str(), "x") != 1;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  char buf[16];
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = KeyName(w, k);
      EXPECT_EQ(ZAVGETPROFILESTR_C("common", key.c_str(), "lost", buf, sizeof buf),
                static_cast<int32_t>(std::to_string(k).size()))
          << key;
      EXPECT_EQ(ZAVGETPROFILESTR_C(OwnSection(w).c_str(), key.c_str(), "lost", buf, sizeof buf), 1)
          << key;
    }
  EXPECT_EQ(ZAVGETPROFILESTR_C("common", "seed", "lost", buf, sizeof buf), 1);
  EXPECT_EQ(Slurp(win_ini_).rfind("; shared\n[common]\nseed=0\n", 0), 0u);
  EXPECT_EQ(Strays({"win.ini", "win.ini.lock"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace profile_test
