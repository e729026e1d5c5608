// Profile text: reads of hand-written INI text and edits that keep the rest
// of it byte for byte.
#include "ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ini_test {
namespace {

using zav::ini::Edit;
using zav::ini::Read;

// A file as people write them: a comment before the first section, odd
// case, blanks around names and values, quotes, a repeated key and section,
// a line without '=', and a section header with blanks inside.
const std::string kHand =
    "; settings of the host\n"
    "orphan=before any section\n"
    "\n"
    "[Devices]\n"
    "  Laser Writer = LASER,LPT1:  \n"
    "PlotIt=PLOT,COM1:,COM2:\n"
    "; a retired printer\n"
    ";Old=OLD,LPT2:\n"
    "bare line\n"
    "laser writer=second spelling, not read\n"
    "\n"
    "[ windows ]\n"
    "device=Laser Writer,LASER,LPT1:\n"
    "quoted=\"  padded  \"\n"
    "single='x'\n"
    "lonequote=\"x\n"
    "empty=\n"
    "\n"
    "[devices]\n"
    "Hidden=in the second devices section\n";

// Reads one value through Read and checks the buffer contract on the way: the count is below
// length, a zero stands at that count, and the eight '#' bytes past length are untouched. Length
// must be at least 1, or the first check cannot hold. The default "none" lets a caller tell a
// missing key from one whose value is empty.
std::string Get(const std::string &text, const char *section, const char *key,
                const char *def = "none", uint32_t length = 256) {
  std::vector<char> buf(length + 8, '#');
  const uint32_t n = Read(text, section, key, def, buf.data(), length);
  EXPECT_LT(n, length);
  EXPECT_EQ(buf[n], 0);
  for (size_t i = length; i < buf.size(); ++i) EXPECT_EQ(buf[i], '#') << "written past length";
  return std::string(buf.data(), n);
}

// Names match without regard to case or outer blanks. One pair of quotes around a value is dropped
// and the blanks inside it survive, while a lone opening quote stays part of the value.
TEST(IniRead, ValuesOfAHandWrittenFile) {
  struct Case {
    const char *section, *key, *want;
  } cases[] = {
      {"devices", "laser writer", "LASER,LPT1:"},  // case and blanks
      {"DEVICES", "  PlotIt ", "PLOT,COM1:,COM2:"},
      {"windows", "Device", "Laser Writer,LASER,LPT1:"},
      {"windows", "quoted", "  padded  "},
      {"windows", "single", "x"},
      {"windows", "lonequote", "\"x"},
      {"windows", "empty", ""},
      {"devices", "Old", "none"},  // commented out
      {"devices", ";Old", "none"},
      {"devices", "bare line", "none"},  // no '='
      {"devices", "Hidden", "none"},     // only the first section counts
      {"", "orphan", "none"},            // before any section
      {"nosuch", "device", "none"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Get(kHand, c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST(IniRead, CrLfReadsAsLf) {
  // Rebuilds the sample with CR LF ends. A CR left on a value would show up in both reads: "empty"
  // would give "\r" instead of "", and a key that is present but empty must not fall back to the
  // default "x".
  std::string crlf;
  for (char c : kHand) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Get(crlf, "windows", "device"), "Laser Writer,LASER,LPT1:");
  EXPECT_EQ(Get(crlf, "windows", "empty", "x"), "");
  // Unless the three mark bytes are skipped, the first line does not start with '[' and section a
  // is not found.
  EXPECT_EQ(Get("\xEF\xBB\xBF[a]\r\nk=v", "A", "K"), "v");  // byte order mark, no last line end
}

// The default is trimmed at its end only, unlike an unquoted value from the file, which loses
// blanks on both sides.
TEST(IniRead, DefaultLosesTrailingSpacesAndNullIsEmpty) {
  EXPECT_EQ(Get(kHand, "windows", "missing", "  keep lead  "), "  keep lead");
  EXPECT_EQ(Get(kHand, "windows", "missing", nullptr), "");
}

TEST(IniRead, KeyAndSectionListsEndWithTwoZeros) {
  std::vector<char> buf(64, '#');
  // The count includes the zero after each name but not the closing one: 12 + 1 + 6 + 1 = 20 here.
  // The array literal adds that closing zero itself, so sizeof keys is 21 and comparing that many
  // bytes covers both zeros.
  uint32_t n = Read(kHand, "DEVICES", nullptr, "ignored", buf.data(), 64);
  // Each name once, first spelling, file order.
  const char keys[] = "Laser Writer\0PlotIt\0";
  ASSERT_EQ(n, sizeof keys - 1);
  EXPECT_EQ(std::memcmp(buf.data(), keys, sizeof keys), 0);
  EXPECT_EQ(buf[n], 0);

  n = Read(kHand, nullptr, "ignored", "ignored", buf.data(), 64);
  const char sections[] = "Devices\0windows\0";
  ASSERT_EQ(n, sizeof sections - 1);
  EXPECT_EQ(std::memcmp(buf.data(), sections, sizeof sections), 0);

  // The buffer still holds the section list, so a zero in its first byte proves that the empty
  // list was written.
  n = Read(kHand, "nosuch", nullptr, "ignored", buf.data(), 64);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buf[0], 0);
}

// A value is cut to length - 1 characters and one zero. A cut list returns length - 2 and ends
// with two zeros, so at length 8 the bytes of "k" and "long" are complete but the count is 6, not
// 7. The whole list takes 9 bytes plus the closing zero, so length 10 is the first that returns 9.
// At length 1 there is room for a single zero.
TEST(IniRead, TruncatesToLengthAsTheProfileFunctionsDo) {
  const std::string text = "[s]\nk=abcdef\nlong=x\nb=y\n";
  struct Case {
    const char *key;
    uint32_t length;
    uint32_t n;
    const char *bytes;  // the first n + 1 (or n + 2 for lists) bytes
    size_t size;
  } cases[] = {
      {"k", 1, 0, "", 1},
      {"k", 2, 1, "a", 2},
      {"k", 6, 5, "abcde", 6},
      {"k", 7, 6, "abcdef", 7},
      {"k", 100, 6, "abcdef", 7},
      {nullptr, 1, 0, "", 1},
      {nullptr, 2, 0, "\0", 2},
      {nullptr, 3, 1, "k\0", 3},             // "k" fits, nothing of "long"
      {nullptr, 5, 3, "k\0l\0", 5},          // "long" cut to "l"
      {nullptr, 8, 6, "k\0long\0", 8},       // "long" fits, "b" does not
      {nullptr, 10, 9, "k\0long\0b\0", 10},  // all fit exactly
  };
  for (const Case &c : cases) {
    std::vector<char> buf(c.length + 4, '#');
    const uint32_t n = Read(text, "s", c.key, "", buf.data(), c.length);
    EXPECT_EQ(n, c.n) << (c.key ? c.key : "(list)") << " length " << c.length;
    EXPECT_EQ(std::memcmp(buf.data(), c.bytes, c.size), 0) << "length " << c.length;
    for (size_t i = c.length; i < buf.size(); ++i) EXPECT_EQ(buf[i], '#') << "length " << c.length;
  }
  // With length 0 not even a terminator may be written, and a null buffer gives 0 whatever the
  // length says.
  char untouched = '#';
  EXPECT_EQ(Read(text, "s", "k", "", &untouched, 0), 0u);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(Read(text, "s", "k", "", nullptr, 10), 0u);
}

// A new key goes right after the section's last key, ahead of trailing comments and blank lines.
// Deleting a section also takes its comments and blank lines, up to the next header.
TEST(IniEdit, ChangesOnlyWhatItNames) {
  const std::string base =
      "; head\n"
      "[One]\n"
      "  Alpha = 1\n"
      "beta=2\n"
      "; tail of one\n"
      "\n"
      "[two]\n"
      "gamma=3\n";
  struct Case {
    // A null want stands for the base text unchanged. Edit must still return a value then, since
    // an empty optional means refusal.
    const char *what, *section, *key, *value, *want;
  } cases[] = {
      {"replace keeps spelling and indent", "one", "ALPHA", "9",
       "; head\n[One]\n  Alpha=9\nbeta=2\n; tail of one\n\n[two]\ngamma=3\n"},
      {"new key after the last key", "ONE", "delta", "4",
       "; head\n[One]\n  Alpha = 1\nbeta=2\ndelta=4\n; tail of one\n\n[two]\ngamma=3\n"},
      {"new key in the last section", "two", "eps", "5",
       "; head\n[One]\n  Alpha = 1\nbeta=2\n; tail of one\n\n[two]\ngamma=3\neps=5\n"},
      {"new section at the end", " Three ", " k ", "v w",
       "; head\n[One]\n  Alpha = 1\nbeta=2\n; tail of one\n\n[two]\ngamma=3\n\n[Three]\nk=v w\n"},
      {"null value deletes the key", "one", "beta", nullptr,
       "; head\n[One]\n  Alpha = 1\n; tail of one\n\n[two]\ngamma=3\n"},
      {"null key deletes the section", "ONE", nullptr, "ignored", "; head\n[two]\ngamma=3\n"},
      {"deleting a missing key changes nothing", "two", "nosuch", nullptr, nullptr},
      {"deleting a missing section changes nothing", "nosuch", nullptr, nullptr, nullptr},
      {"same value changes nothing", "two", "gamma", "3", nullptr},
  };
  for (const Case &c : cases) {
    const std::optional<std::string> out = Edit(base, c.section, c.key, c.value, "\n");
    ASSERT_TRUE(out.has_value()) << c.what;
    EXPECT_EQ(*out, c.want != nullptr ? c.want : base) << c.what;
  }
}

TEST(IniEdit, NewLinesTakeTheFilesLineEnd) {
  const std::string crlf = "[a]\r\nx=1\r\n";
  // The text already uses CR LF, so the "\n" passed in is not used.
  EXPECT_EQ(*Edit(crlf, "a", "y", "2", "\n"), "[a]\r\nx=1\r\ny=2\r\n");
  EXPECT_EQ(*Edit(crlf, "b", "y", "2", "\n"), "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
  // No line end of its own: the caller's, and a last line without one keeps
  // lacking it.
  EXPECT_EQ(*Edit("[a]\nx=1", "a", "y", "2", "\r\n"), "[a]\nx=1\ny=2");
  EXPECT_EQ(*Edit("[a]", "a", "y", "2", "\r\n"), "[a]\r\ny=2");
  EXPECT_EQ(*Edit("", "a", "y", "2", "\r\n"), "[a]\r\ny=2\r\n");
  // An added section ends its last line even if the text did not, unlike a key added to an
  // existing section.
  EXPECT_EQ(*Edit("k=v", "a", "y", "2", "\n"), "k=v\n\n[a]\ny=2\n");
}

// Both k=1 and K=2 must go, or the second would become the value once the first was deleted. The
// key in the later [A] stays, because reads stop at the first section of that name, but deleting
// the section removes both blocks.
TEST(IniEdit, DeletesEveryRepeatOfWhatItDeletes) {
  const std::string text = "[a]\nk=1\nK=2\n[b]\nk=3\n[A]\nk=4\n";
  EXPECT_EQ(*Edit(text, "a", nullptr, nullptr, "\n"), "[b]\nk=3\n");
  const std::string no_key = *Edit(text, "a", "k", nullptr, "\n");
  EXPECT_EQ(no_key, "[a]\n[b]\nk=3\n[A]\nk=4\n");
  EXPECT_EQ(Get(no_key, "a", "k"), "none");
}

// A line break would start a line of its own, '=' would end the key early, a leading '[' would
// read as a header and a leading ';' as a comment.
TEST(IniEdit, RefusesWhatCouldNotBeReadBack) {
  const std::string text = "[a]\nk=1\n";
  const char *bad[][3] = {
      {nullptr, "k", "v"},  {"a\nb", "k", "v"}, {"a", "k\r", "v"},
      {"a", "k", "v\nx=y"}, {"a", "", "v"},     {"a", "  ", "v"},
      {"a", "k=j", "v"},    {"a", "[k]", "v"},  {"a", ";k", "v"},
  };
  for (const auto &b : bad)
    EXPECT_FALSE(Edit(text, b[0], b[1], b[2], "\n").has_value())
        << (b[0] ? b[0] : "(null)") << "/" << b[1] << "/" << b[2];
}

// The text carries over between rounds: the first adds the key, the later ones replace its value.
// Edit adds no quotes, so outer spaces are lost on reading and "  spaced  " comes back as
// "spaced".
TEST(IniEdit, WhatIsWrittenReadsBack) {
  std::string text = "; c\n[s]\na=1\n";
  const char *values[] = {"plain", "  spaced  ", "with=equals", "x;y", ""};
  for (const char *v : values) {
    text = *Edit(text, "S", "key", v, "\n");
    std::string want(v);
    while (!want.empty() && want.front() == ' ') want.erase(0, 1);
    while (!want.empty() && want.back() == ' ') want.pop_back();
    EXPECT_EQ(Get(text, "s", "KEY"), want) << v;
  }
  EXPECT_EQ(Get(text, "s", "a"), "1");
}

}  // namespace
}  // namespace ini_test
