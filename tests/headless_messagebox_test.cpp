// The headless backend's message box: with no hook set, one line on
// standard error and the answer OK. (The Windows backend shows the real
// box instead: tests/win32/messagebox_test.cpp.)
#include <gtest/gtest.h>

#include "platform.h"
#include "zavlib.h"

namespace zav::headless_messagebox_test {
namespace {

TEST(MessageBoxTest, WithoutHookOneLineOnStandardError) {
  ZavSetMessageHook(nullptr, nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(0, "memory error", "error", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(0, "Start Row bigger than End Row", nullptr, MB_OK), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error: memory error\nStart Row bigger than End Row\n");
}

}  // namespace
}  // namespace zav::headless_messagebox_test
