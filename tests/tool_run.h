// The zav tool run as its users run it: through the shell, in a folder of
// the test's own, with its standard output, standard error and exit status
// kept for the test to read.
#ifndef ZAV_TESTS_TOOL_RUN_H
#define ZAV_TESTS_TOOL_RUN_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "fileutil.h"

namespace zav::test {

struct ToolResult {
  int status = -1;
  std::string out, err;
};

// `s` as one word of the shell, whatever it holds.
inline std::string ShellQuote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A fresh folder under the test temp folder, named after the running test,
// removed with all it holds when the test ends.
class ToolFolder {
 public:
  explicit ToolFolder(const std::string &prefix) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::path(::testing::TempDir()) /
            (prefix + (info != nullptr ? info->name() : "") + "_" +
             std::to_string(std::random_device()()));
    std::filesystem::create_directories(path_);
  }
  ~ToolFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ToolFolder(const ToolFolder &) = delete;
  ToolFolder &operator=(const ToolFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path Write(const std::string &name, const std::string &text) const {
    const std::filesystem::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs `ENV zav ARGS TAIL` in the folder (ENV: variable settings, each
  // followed by a space; TAIL: what the shell line goes on with, such as a
  // redirected input).
  ToolResult Run(const std::string &env, const std::vector<std::string> &args,
                 const std::string &tail) const {
    std::string command = "cd " + ShellQuote(path_.string()) + " && " + env + ShellQuote(ZAV_TOOL);
    for (const std::string &a : args) command += ' ' + ShellQuote(a);
    command += tail;
    command += " > out.txt 2> err.txt; echo $? > status.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    ToolResult r;
    r.status = std::stoi(Slurp(path_ / "status.txt"));
    r.out = Slurp(path_ / "out.txt");
    r.err = Slurp(path_ / "err.txt");
    return r;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zav::test

#endif  // ZAV_TESTS_TOOL_RUN_H
