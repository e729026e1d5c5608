// The Windows backend's message box: with no hook set the system's own box
// is shown, with the library's text and caption (the system's default
// caption where the library gives none), and the button the user presses is
// the answer.
#include <gtest/gtest.h>

#include "desktop.h"
#include "platform.h"
#include "zavlib.h"

namespace zav::win32_messagebox_test {
namespace {

constexpr uint32_t kOkCancel = 0x0001;  // MB_OKCANCEL
constexpr int16_t kCancel = 2;          // IDCANCEL

TEST(MessageBoxTest, WithoutHookTheSystemsBoxIsShown) {
  ZavSetMessageHook(nullptr, nullptr);
  std::vector<test::desktop::SeenBox> seen;
  {
    test::desktop::BoxAnswerer user(IDOK);
    EXPECT_EQ(MessageBox(0, "memory error", "error", MB_OK), IDOK);
    EXPECT_EQ(MessageBox(0, "Start Row bigger than End Row", nullptr, MB_OK), IDOK);
    seen = user.Seen();
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].caption, "error");
  EXPECT_EQ(seen[0].text, "memory error");
  EXPECT_EQ(seen[1].caption, "Error") << "the system's default caption";
  EXPECT_EQ(seen[1].text, "Start Row bigger than End Row");
}

TEST(MessageBoxTest, TheButtonPressedIsTheAnswer) {
  ZavSetMessageHook(nullptr, nullptr);
  test::desktop::BoxAnswerer user(kCancel);
  EXPECT_EQ(MessageBox(0, "go on?", "question", kOkCancel), kCancel);
}

// An export's argument message reaches the screen the same way.
TEST(MessageBoxTest, AnExportsMessageIsShown) {
  ZavSetMessageHook(nullptr, nullptr);
  char table[] = "1\t2\r\n";
  std::vector<test::desktop::SeenBox> seen;
  {
    test::desktop::BoxAnswerer user(IDOK);
    EXPECT_EQ(ZAVGETSUM_C(table, sizeof table, 2, 1, 1, 1, ""), 0.0);
    seen = user.Seen();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Start Row bigger than End Row");
}

}  // namespace
}  // namespace zav::win32_messagebox_test
