// A file of about 3 GiB, past the library's one block, through the Release
// zav: the aggregates, the search, distinct and the cross table read it in
// blocks and give the results the generator knows; transpose refuses it. The file is made
// in the test's temp folder and removed after; the test is skipped when
// the disk has no room for it. It runs in the Release suite (ctest label
// "bigblock"), as does a pipe of about 2.1 GiB from a generator.
//
// Row i (LF, 51 bytes): "k" i%5, TAB, "t" i%3, TAB, i%1000 in three digits,
// TAB, 40 bytes of 'x' (or "needle" and 34 'x' on the rows of kNeedles), LF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "available.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kPeriod = 3000;  // rows after which the pattern repeats
constexpr int64_t kRows = kPeriod * 21055;
constexpr int64_t kRowBytes = 51;
constexpr int64_t kNeedles[] = {1, 2999, 3001, 40000000, 63164999, kRows};  // 1-based

std::string Row(int64_t i) {  // i from 0
  char r[64];
  std::snprintf(r, sizeof r, "k%d\tt%d\t%03d\t%s\n", static_cast<int>(i % 5),
                static_cast<int>(i % 3), static_cast<int>(i % 1000),
                std::string(40, 'x').c_str());
  return r;
}

std::string Slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class BigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = "zav_bigfile_";
    name += std::to_string(std::random_device()());
    dir_ = fs::path(::testing::TempDir()) / name;
    fs::create_directories(dir_);
    const fs::space_info space = fs::space(dir_);
    const int64_t need = kRows * kRowBytes + (int64_t{1} << 30);
    if (static_cast<int64_t>(space.available) < need)
      GTEST_SKIP() << "a file of " << (kRows * kRowBytes >> 20) << " MiB needs "
                   << (need >> 20) << " MiB of disk; " << (space.available >> 20)
                   << " MiB are free in " << dir_;
    file_ = dir_ / "big.tsv";
    // The repeating rows, written in large pieces; then the needles over
    // their rows' padding.
    std::string period;
    for (int64_t i = 0; i < kPeriod; ++i) period += Row(i);
    ASSERT_EQ(static_cast<int64_t>(period.size()), kPeriod * kRowBytes);
    std::string piece;
    for (int k = 0; k < 100; ++k) piece += period;
    FILE *f = std::fopen(file_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    int64_t rows = 0;
    for (; rows + 100 * kPeriod <= kRows; rows += 100 * kPeriod)
      ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), f), piece.size());
    for (; rows < kRows; rows += kPeriod)
      ASSERT_EQ(std::fwrite(period.data(), 1, period.size(), f), period.size());
    for (const int64_t row : kNeedles) {
      ASSERT_EQ(fseeko(f, (row - 1) * kRowBytes + 11, SEEK_SET), 0);
      ASSERT_EQ(std::fwrite("needle", 1, 6, f), 6u);
    }
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_EQ(static_cast<int64_t>(fs::file_size(file_)), kRows * kRowBytes);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // zav's standard output, and its status in *status.
  std::string Zav(const std::string &args, int *status) {
    const std::string out = (dir_ / "out.txt").string(), err = (dir_ / "err.txt").string();
    const std::string command = std::string("'") + ZAV_TOOL + "' " + args + " '" +
                                file_.string() + "' > '" + out + "' 2> '" + err + "'";
    const int rc = std::system(command.c_str());
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    err_ = Slurp(err);
    return Slurp(out);
  }
  fs::path dir_, file_;
  std::string err_;
};

TEST_F(BigFile, RowPassesReadItInBlocks) {
  int status = -1;
  // Column 3: every value 0..999 once per 1000 rows.
  const int64_t sum = kRows / 1000 * 499500;
  char want[256];
  std::snprintf(want, sizeof want,
                "count\t%lld\nsum\t%lld.000000\naverage\t%f\nmin\t0.000000\nmax\t999.000000\n",
                static_cast<long long>(kRows), static_cast<long long>(sum),
                static_cast<double>(sum) / static_cast<double>(kRows));
  EXPECT_EQ(Zav("stats --cols 3:3", &status), want);
  EXPECT_EQ(status, 0) << err_;

  std::string hits;
  for (const int64_t row : kNeedles) {
    hits += std::to_string(row);
    hits += "\t4\n";
  }
  EXPECT_EQ(Zav("search needle --part", &status), hits);
  EXPECT_EQ(status, 0) << err_;

  // The pairs of columns 1 and 2 in the order they first come: row i has
  // (i % 5, i % 3), so the first 15 rows give all of them.
  std::string pairs;
  for (int i = 0; i < 15; ++i) {
    char pair[16];
    std::snprintf(pair, sizeof pair, "k%d\tt%d\n", i % 5, i % 3);
    pairs += pair;
  }
  EXPECT_EQ(Zav("sql --select 'distinct 1,2'", &status), pairs);
  EXPECT_EQ(status, 0) << err_;

  // Rows i with i % 1000 == 7 have k2 and those with 123 have k3; their
  // values, newest first, are t(i % 3). The titles are k0 .. k4, as the
  // first five rows bring them.
  std::string cross = "\tk0\tk1\tk2\tk3\tk4\n";
  for (const int64_t heading : {7, 123}) {
    std::string values;
    for (int64_t i = kRows - 1000 + heading; i >= 0; i -= 1000) {
      if (!values.empty()) values += ',';
      values += 't';
      values += static_cast<char>('0' + i % 3);
    }
    char start[16];
    std::snprintf(start, sizeof start, "%03d", static_cast<int>(heading));
    cross += start;
    cross += heading == 7 ? "\t\t\t" : "\t\t\t\t";
    cross += values;
    cross += heading == 7 ? "\t\t\t\n" : "\t\t\n";
  }
  EXPECT_EQ(Zav("crosstab --row 3 --title 1 --value 2 --rows '007;123'", &status), cross);
  EXPECT_EQ(status, 0) << err_;

  EXPECT_EQ(Zav("transpose", &status), "");
  EXPECT_EQ(status, 2);
  EXPECT_NE(err_.find("needs the table in one block of at most 2 GiB"), std::string::npos) << err_;
}

// Standard input from a pipe past one block, straight from a generator:
// the part read ahead to learn its size is the first block's start. 50
// million rows of 45 bytes (2.1 GiB), then one more.
TEST(BigPipe, RowPassesReadItInBlocks) {
  const int64_t avail = AvailableBytes();
  if (avail < (int64_t{6} << 30))
    GTEST_SKIP() << "a pipe of 2.1 GiB needs 6 GiB of available memory; " << (avail >> 20)
                 << " MiB are available";
  const fs::path dir = fs::path(::testing::TempDir()) /
                       ("zav_bigpipe_" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
  auto zav = [&](const std::string &args, int *status) {
    const std::string command = "{ yes 'a\t3\t" + std::string(40, 'x') +
                                "' | head -n 50000000; printf 'needle\t7\n'; } | '" + ZAV_TOOL +
                                "' " + args + " > '" + out + "' 2> '" + err + "'";
    const int rc = std::system(command.c_str());
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return Slurp(out);
  };
  int status = -1;
  char want[256];
  std::snprintf(want, sizeof want,
                "count\t50000001\nsum\t150000007.000000\naverage\t%f\nmin\t3.000000\n"
                "max\t7.000000\n",
                150000007.0 / 50000001.0);
  EXPECT_EQ(zav("stats --cols 2:2", &status), want);
  EXPECT_EQ(status, 0) << Slurp(err);
  EXPECT_EQ(zav("transpose", &status), "");
  EXPECT_EQ(status, 2);
  EXPECT_NE(Slurp(err).find("standard input: transpose needs the table in one block"),
            std::string::npos)
      << Slurp(err);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
