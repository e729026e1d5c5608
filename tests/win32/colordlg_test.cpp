// The colour dialog is the system's: a second thread finds it by its
// caption and presses OK or Cancel as a user would.
#include <gtest/gtest.h>

#include "desktop.h"
#include "zavlib.h"

namespace zav::win32_colordlg_test {
namespace {

namespace desk = test::desktop;

void PressOk(void *dialog, void *) { desk::Click(dialog, 1); }
void PressCancel(void *dialog, void *) { desk::Click(dialog, 2); }

class ColorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = ZavCreateWindow("ZavTestColorOwner", "colour owner", nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override { ZavDestroyWindow(owner_); }
  ZavHwnd owner_ = nullptr;
};

TEST_F(ColorDialogTest, ConfirmedGivesTheColourShown) {
  for (uint32_t colour : {0x00336699u, 0x00FFFFFFu, 0x00000000u}) {
    desk::DialogPlayer user("Color", PressOk, nullptr);
    EXPECT_EQ(ZAVCOLORDLG_C(owner_, colour), static_cast<int32_t>(colour));
    EXPECT_TRUE(user.Played());
  }
}

TEST_F(ColorDialogTest, CancelledGivesMinusOne) {
  desk::DialogPlayer user("Color", PressCancel, nullptr);
  EXPECT_EQ(ZAVCOLORDLG_C(owner_, 0x00112233u), -1);
  EXPECT_TRUE(user.Played());
}

}  // namespace
}  // namespace zav::win32_colordlg_test
