// Hostile files through the zav tool: each case either gives the right
// result with status 0, or one line on standard error and a non-zero
// status; none hangs (a time limit ends it), crashes (a signal) or prints a
// partial result with status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "fileutil.h"
#include "tool_run.h"

namespace zav_hostile_test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

using zav::test::Slurp;

class ZavHostileTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string &name, const std::string &text) {
    return folder_.Write(name, text);
  }
  // Runs a shell line in the temp folder with `Z` naming the tool; stdout
  // and stderr are kept in files unless the line redirects them itself.
  Outcome Shell(const std::string &line) {
    const std::string script = "cd '" + dir_.string() + "' && Z='" + ZAV_TOOL + "' && " + line;
    const std::string command = "timeout -s KILL 120 bash -c \"$(cat '" +
                                Write("script.sh", script).string() + "')\" >'" +
                                (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    o.out = Slurp(dir_ / "out");
    o.err = Slurp(dir_ / "err");
    return o;
  }
  zav::test::ToolFolder folder_{"zav_hostile_"};
  const fs::path &dir_ = folder_.path();
};

size_t Lines(const std::string &s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST_F(ZavHostileTest, EveryCaseEndsSoundly) {
  Write("empty", "");
  Write("seps", "\t\t\t\n\t\t\t\n");
  Write("cr", "\r\r\r\r");
  Write("lf", "\n\n\n\n");
  Write("long_line", std::string(100u << 20, 'x') + "\t7\n");
  std::string wide;
  for (int i = 0; i < 1000000; ++i) wide += "1\t";
  Write("wide", wide + "\n");
  Write("nul", std::string("1\t2\n3\0\t4\n", 9));
  Write("utf8", "\xff\xfe\t3\n\xc3\x28\t4\n");
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char *name;
    std::string line;
    int status;          // expected exit status
    const char *output;  // expected standard output when status is 0
  };
  const Case cases[] = {
      {"empty file", "$Z sum empty", 0, "0.000000\n"},
      {"only separators", "$Z sum seps", 0, "0.000000\n"},
      {"only CR", "$Z sum cr", 0, "0.000000\n"},
      {"only LF", "$Z transpose lf", 0, "\t\t\t\n"},  // four empty rows
      {"100 MB line", "$Z sum --cols 2:2 long_line", 0, "7.000000\n"},
      {"a million columns", "$Z sum wide", 0, "1000000.000000\n"},
      {"NUL bytes", "$Z sum nul", 2, nullptr},
      {"invalid UTF-8", "$Z sum utf8", 0, "7.000000\n"},
      {"named pipe", "mkfifo fifo && (printf '1\\t2\\n3\\t4\\n' > fifo &) && $Z sum fifo", 0,
       "10.000000\n"},
      {"a pipe", "printf '1\\t2\\n3\\t4' | $Z sum", 0, "10.000000\n"},
      {"NUL byte through a pipe", "printf '1\\t\\0002\\n' | $Z sum", 2, nullptr},
      {"a directory", "$Z sum folder", 2, nullptr},
      {"missing file", "$Z sum nothing-here", 2, nullptr},
      {"unreadable file",
       "printf '1\\n' > locked && chmod 000 locked && { [ \"$(id -u)\" = 0 ] && { echo root reads any file >&2; exit 2; } || $Z sum "
       "locked; }",
       2, nullptr},
      {"standard input closed", "$Z sum <&-", 2, nullptr},
      {"output to a full disk", "$Z transpose wide >/dev/full", 1, nullptr},
      {"output to a closed pipe", "set -o pipefail; $Z transpose long_line | true", 1, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = Shell(c.line);
    EXPECT_LT(o.status, 128) << "ended by a signal (or the time limit)";
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status == 0) {
      EXPECT_EQ(o.out, c.output);
    } else if (c.status == 2) {
      EXPECT_EQ(Lines(o.err), 1u) << "one line, not the usage text: " << o.err;
      EXPECT_EQ(o.out, "") << "no partial result";
    } else {
      EXPECT_GE(Lines(o.err), 1u);
    }
  }
}

// A named pipe is opened once: a second open would wait for a writer that
// has already written and gone. The race shows in some rounds only.
TEST_F(ZavHostileTest, NamedPipeIsReadOnce) {
  for (int round = 0; round < 20; ++round) {
    const Outcome o = Shell(
        "rm -f fifo && mkfifo fifo && (printf '1\\t2\\n3\\t4\\n' > fifo &) && "
        "timeout -s KILL 10 $Z sum fifo");
    ASSERT_EQ(o.status, 0) << "round " << round << ": " << o.err;
    EXPECT_EQ(o.out, "10.000000\n");
  }
}

// A file that another process keeps truncating while zav reads it: a
// shorter table or a read error, never a bus error.
TEST_F(ZavHostileTest, FileTruncatedWhileRead) {
  std::string rows;
  for (int i = 0; i < 400000; ++i) rows += "1\t2\t3\n";
  Write("shrinking.master", rows);
  for (int round = 0; round < 5; ++round) {
    const Outcome o = Shell(
        "cp shrinking.master shrinking; (sleep 0.00$((RANDOM % 10)); truncate -s 1000 shrinking) & "
        "$Z sum shrinking >/dev/null; s=$?; wait; exit $s");
    EXPECT_LT(o.status, 128) << round;
    EXPECT_TRUE(o.status == 0 || o.status == 2) << o.status << " " << o.err;
  }
}

}  // namespace
}  // namespace zav_hostile_test
