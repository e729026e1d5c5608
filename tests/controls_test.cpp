// Edit and button helpers on headless controls, and the word-break
// procedure: its box on every call, its scans, and no read outside the text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "testutil.h"
#include "window_support.h"

namespace zav::test::controls_test {
namespace {

TEST(ControlHelpersTest, EditWordWrapHidesAndEmptiesTheHorizontalBar) {
  OwnedWindow parent{ZavCreateWindow("EditHost", "", nullptr, nullptr)};
  OwnedWindow edit{ZavCreateEdit(parent, 10, "some text")};
  ZavScrollState s{};
  ASSERT_EQ(ZavGetScrollState(edit, 0, &s), 1);
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(s.max, 100);
  EXPECT_EQ(ZAVEDITWORDWRAP_C(edit), 1);
  ASSERT_EQ(ZavGetScrollState(edit, 0, &s), 1);
  EXPECT_EQ(s.visible, 0);
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.max, 0);
  EXPECT_EQ(ZavGetScrollState(edit, 1, &s), 1);
  EXPECT_EQ(s.max, 100) << "the vertical bar is left alone";
}

TEST(ControlHelpersTest, EditProtectUsesTheLowSixteenBits) {
  OwnedWindow parent{ZavCreateWindow("EditHost", "", nullptr, nullptr)};
  OwnedWindow edit{ZavCreateEdit(parent, 10, "")};
  EXPECT_EQ(State(edit).readonly, 0);
  const struct {
    int32_t val;
    int32_t readonly;
  } cases[] = {{1, 1}, {0, 0}, {-1, 1}, {65536, 0}, {0x10001, 1}, {0x7FFF0000, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(ZAVEDITPROTECT_C(edit, c.val), 1);
    EXPECT_EQ(State(edit).readonly, c.readonly) << c.val;
    EXPECT_EQ((State(edit).style & 0x800u) != 0, c.readonly != 0) << "ES_READONLY";
  }
}

TEST(ControlHelpersTest, ButtonStylesChangeOnlyTheButtonType) {
  OwnedWindow parent{ZavCreateWindow("ButtonHost", "", nullptr, nullptr)};
  OwnedWindow button{ZavCreateButton(parent, 1, "&OK", 0x0002 /* BS_CHECKBOX */)};
  const uint32_t other_bits = State(button).style & ~0xFu;
  EXPECT_EQ(ZAVDEFPUSHBUTTON_C(button), 1);
  EXPECT_EQ(State(button).style & 0xFu, 1u) << "BS_DEFPUSHBUTTON";
  EXPECT_EQ(ZAV3STATECHKBOX_C(button), 1);
  EXPECT_EQ(State(button).style & 0xFu, 6u) << "BS_AUTO3STATE";
  EXPECT_EQ(State(button).style & ~0xFu, other_bits);
}

TEST(ControlHelpersTest, HelpersAnswerOneForAHandleThatIsNoWindow) {
  const ZavHwnd gone = ZavCreateEdit(nullptr, 1, "");
  ZavDestroyWindow(gone);
  EXPECT_EQ(ZAVEDITWORDWRAP_C(gone), 1);
  EXPECT_EQ(ZAVEDITPROTECT_C(gone, 1), 1);
  EXPECT_EQ(ZAVDEFPUSHBUTTON_C(nullptr), 1);
  EXPECT_EQ(ZAV3STATECHKBOX_C(nullptr), 1);
}

// The text in a buffer of exactly `size` bytes (no terminating zero), so
// that ASan catches a read outside 0..size-1.
class WordWrapTest : public ::testing::Test {
 protected:
  int32_t Run(const char *text, int16_t pos, int16_t action) {
    const size_t n = std::strlen(text);
    std::unique_ptr<char[]> exact(new char[n == 0 ? 1 : n]);
    std::memcpy(exact.get(), text, n);
    return WORDWRAPPROC(n == 0 ? nullptr : exact.get(), pos, static_cast<int16_t>(n), action);
  }
  MessageLog log;
};

TEST_F(WordWrapTest, ScansForSpaces) {
  const struct {
    const char *text;
    int16_t pos, action;
    int32_t result;
  } cases[] = {
      // WB_LEFT: the first space at or left of the position, else 0.
      {"ab cd ef", 7, 0, 5},
      {"ab cd ef", 5, 0, 5},   // a space at the position itself
      {"ab cd ef", 4, 0, 2},
      {"abcdef", 4, 0, 0},     // no space
      {" abc", 3, 0, 0},       // position 0 is never tested
      {"ab cd", 0, 0, 0},
      {"ab cd", -3, 0, -3},    // the scan never started
      {"ab cd", 40, 0, 2},     // from beyond the text, without reading there
      // WB_RIGHT: the first space at or right of the position, else size.
      {"ab cd ef", 0, 1, 2},
      {"ab cd ef", 2, 1, 2},
      {"ab cd ef", 3, 1, 5},
      {"abcdef", 1, 1, 6},
      {"ab cd", 5, 1, 5},
      {"ab cd", 9, 1, 9},      // already beyond
      {"ab cd", -2, 1, 2},     // from before the text, without reading there
      // WB_ISDELIMITER.
      {"ab cd", 2, 2, 1},
      {"ab cd", 1, 2, 0},
      {"ab cd", 5, 2, 0},      // outside the text: no space
      {"ab cd", -1, 2, 0},
      // Anything else.
      {"ab cd", 2, 3, 0},
      {"ab cd", 2, -1, 0},
      {"", 0, 1, 0},
      {"", 3, 0, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Run(c.text, c.pos, c.action), c.result)
        << '"' << c.text << "\" pos " << c.pos << " action " << c.action;
  // The box "wordWrap" before every action, without caption of its own.
  ASSERT_EQ(log.all().size(), std::size(cases));
  for (const Message &m : log.all()) {
    EXPECT_EQ(m.text, "wordWrap");
    EXPECT_FALSE(m.has_caption);
    EXPECT_EQ(m.style, 0u);
  }
}

TEST_F(WordWrapTest, OnlyTheSpaceDelimits) {
  EXPECT_EQ(Run("ab\tcd\nef", 7, 0), 0);
  EXPECT_EQ(Run("ab\tcd\nef", 0, 1), 8);
  EXPECT_EQ(Run("a\tb", 1, 2), 0);
}

}  // namespace
}  // namespace zav::test::controls_test
