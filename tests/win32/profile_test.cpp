// Profiles on Windows: the exports over the system's own profile functions,
// WIN.INI of the Wine prefix and private profiles by full path, read back
// through the system (desktop.h) and through the exports.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "desktop.h"
#include "zavlib.h"
#include "fileutil.h"

namespace zav::win32_profile_test {
namespace {

namespace fs = std::filesystem;

using zav::test::Slurp;

// Each run works in a section with a random number in its name, because WIN.INI belongs to the
// whole prefix and other sections there must stay untouched. SetUp makes the folder but not file_,
// so a test that finds no file knows that no write took place.
class WindowsProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    section_ = "ZavTest" + std::to_string(std::random_device()());
    dir_ = fs::temp_directory_path() / ("zav_profile_" + section_);
    fs::create_directories(dir_);
    file_ = (dir_ / "app.ini").string();
  }
  void TearDown() override {
    // A null key removes the whole section. WIN.INI lies outside dir_, so deleting the folder
    // would leave the section behind.
    ZAVWRIPROFILESTR_C(section_.c_str(), nullptr, nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A null file reads WIN.INI, otherwise the private profile. The text is built from the returned
  // count and not from the ending zero, so a wrong count shows up as a wrong string. The length
  // must not exceed the 256 bytes of buf.
  std::string Get(const char *key, const char *file, int16_t length = 256) {
    char buf[256];
    std::memset(buf, 'x', sizeof buf);
    const int32_t n =
        file == nullptr
            ? ZAVGETPROFILESTR_C(section_.c_str(), key, "dflt", buf, length)
            : ZAVGETPRIPROFILE_C(section_.c_str(), key, "dflt", buf, length, file);
    return std::string(buf, static_cast<size_t>(n));
  }
  std::string section_;
  fs::path dir_;
  std::string file_;
};

TEST_F(WindowsProfileTest, WinIniRoundTripsThroughTheSystem) {
  ASSERT_EQ(ZAVWRIPROFILESTR_C(section_.c_str(), "Size", "12"), 1);
  EXPECT_EQ(Get("size", nullptr), "12") << "keys match without case";
  EXPECT_EQ(test::desktop::RealProfile(section_.c_str(), "SIZE"), "12");
  EXPECT_EQ(Get("missing", nullptr), "dflt");
  // A null value deletes the key, so the next read falls back to the default.
  ASSERT_EQ(ZAVWRIPROFILESTR_C(section_.c_str(), "Size", nullptr), 1);
  EXPECT_EQ(Get("Size", nullptr), "dflt");
}

TEST_F(WindowsProfileTest, PrivateProfileKeepsTheRestOfAHandWrittenFile) {
  {
    std::ofstream out(file_, std::ios::binary);
    // The file is written in binary to keep these exact line ends, which the searches below look
    // for.
    out << "; settings\r\n[" << section_ << "]\r\nkeep=1\r\nold=2\r\n\r\n[Other]\r\nx=y\r\n";
  }
  ASSERT_EQ(ZAVWRIPRIPROFILE_C(section_.c_str(), "old", "3", file_.c_str()), 1);
  EXPECT_EQ(Get("old", file_.c_str()), "3");
  EXPECT_EQ(Get("keep", file_.c_str()), "1");
  const std::string text = Slurp(file_);
  EXPECT_NE(text.find("; settings\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Other]\r\nx=y"), std::string::npos) << text;
}

TEST_F(WindowsProfileTest, KeyListingAndBufferBounds) {
  for (const char *k : {"alpha", "beta", "gamma"})
    ASSERT_EQ(ZAVWRIPRIPROFILE_C(section_.c_str(), k, "v", file_.c_str()), 1);
  // The key listing joins the names with tabs; the count is the system's
  // (every name's zero but the list's last).
  char list[64];
  std::memset(list, '#', sizeof list);
  // The names count 5 + 1, 4 + 1 and 5 + 1 bytes with their zeros, which makes 17.
  EXPECT_EQ(ZAVGETPRIPROFILE_C(section_.c_str(), nullptr, "", list, sizeof list, file_.c_str()),
            17);
  EXPECT_STREQ(list, "alpha\tbeta\tgamma");
  // The joined text fills bytes 0 to 15 and the ending zeros can reach byte 17, so byte 18 must
  // still hold the fill.
  EXPECT_EQ(list[18], '#');
  // A value cut to fit: length - 1 bytes and a zero, nothing beyond.
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  ASSERT_EQ(ZAVWRIPRIPROFILE_C(section_.c_str(), "long", "0123456789", file_.c_str()), 1);
  EXPECT_EQ(ZAVGETPRIPROFILE_C(section_.c_str(), "long", "", buf, 5, file_.c_str()), 4);
  EXPECT_STREQ(buf, "0123");
  EXPECT_EQ(buf[5], 'x');
  EXPECT_EQ(ZAVGETPRIPROFILE_C(section_.c_str(), "long", "", buf, 0, file_.c_str()), 0);
  // The buffer still holds "0123" from the call before; even a lone ending zero would have
  // replaced this '0'.
  EXPECT_EQ(buf[0], '0') << "a length of 0 writes nothing";
}

TEST_F(WindowsProfileTest, TextsThatCouldNotBeReadBackAreRefused) {
  const struct {
    const char *key, *value;
  } cases[] = {{"a=b", "1"}, {"[x", "1"}, {";c", "1"}, {"k", "line\r\nbreak"}, {"", "1"}};
  // Read back, "a=b" would split at its first equals sign, "[x" would look like a section, ";c"
  // like a comment, and the line break would end the value early. No case may succeed, since one
  // good write would create the file checked below.
  for (const auto &c : cases) {
    EXPECT_EQ(ZAVWRIPRIPROFILE_C(section_.c_str(), c.key, c.value, file_.c_str()), 0) << c.key;
  }
  EXPECT_FALSE(fs::exists(file_)) << "nothing was written";
}

}  // namespace
}  // namespace zav::win32_profile_test
