// The floating menu and the subclassing on real windows: a second thread
// plays the user on the system's popup menu, the nested message loop runs
// on the test's own thread, and the window procedure is read back from the
// system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop.h"
#include "zavlib.h"

namespace zav::win32_floatmenu_test {
namespace {

namespace desk = test::desktop;

constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmUser = 0x0400;
constexpr int kVkDown = 0x28, kVkReturn = 0x0D, kVkEscape = 0x1B;

struct Seen {
  uint32_t msg;
  uintptr_t wParam;
};
std::vector<Seen> g_seen;

intptr_t ZAVAPI HostProc(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == kWmCommand || msg >= kWmUser) g_seen.push_back({msg, wParam});
  if (msg == kWmUser + 2) {
    // The host ends the nested loop by destroying the library's hidden
    // window (its class is the host's instance, 4096, in decimal).
    ZavDestroyWindow(ZAVFINDWINDOW_C("4096", ""));
  }
  return ZavDefWindowProc(hwnd, msg, wParam, lParam);
}

class FloatMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    ZavSetMessageHook(nullptr, nullptr);
    w_ = ZavCreateWindow("ZavTestMenuHost", "menu host", HostProc, nullptr);
    ASSERT_NE(w_, nullptr);
  }
  void TearDown() override { ZavDestroyWindow(w_); }
  std::vector<uintptr_t> Commands() {
    std::vector<uintptr_t> ids;
    for (const Seen &s : g_seen)
      if (s.msg == kWmCommand) ids.push_back(s.wParam & 0xFFFF);
    return ids;
  }
  ZavHwnd w_ = nullptr;
};

TEST_F(FloatMenuTest, TheChosenItemReachesTheOwnerAsACommand) {
  const struct {
    std::vector<int> keys;
    std::vector<uintptr_t> commands;
  } cases[] = {{{kVkDown, kVkReturn}, {100}},
               {{kVkDown, kVkDown, kVkReturn}, {101}},
               {{kVkDown, kVkDown, kVkDown, kVkReturn}, {102}},
               {{kVkEscape}, {}}};
  for (const auto &c : cases) {
    g_seen.clear();
    std::vector<std::string> items;
    {
      desk::MenuPlayer user(c.keys);
      ASSERT_EQ(ZAVFLOATMENU_C(w_, nullptr, 0), 1);
      items = user.Items();
    }
    ZavPumpMessages();  // the command was posted
    EXPECT_EQ(items, (std::vector<std::string>{"Ellipse", "Rect", "Round"}));
    EXPECT_EQ(Commands(), c.commands) << c.keys.size() << " keys";
  }
}

TEST_F(FloatMenuTest, SubclassingRunsTheLoopThenTrapsCommands) {
  const uintptr_t host = desk::RealWndProc(w_);
  ASSERT_NE(host, 0u);
  // Queued before the loop runs: dispatched by it, then the loop ends.
  ASSERT_EQ(ZavPostMessage(w_, kWmUser + 1, 7, 0), 1);
  ASSERT_EQ(ZavPostMessage(w_, kWmUser + 2, 0, 0), 1);
  ASSERT_EQ(ZAVSUBCLASSWINDOW_C(w_), 1);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].msg, kWmUser + 1);
  EXPECT_EQ(g_seen[0].wParam, 7u);
  EXPECT_NE(desk::RealWndProc(w_), host) << "the subclassing procedure is installed";

  // A menu command is trapped (the real message box) and passed on.
  g_seen.clear();
  std::vector<desk::SeenBox> boxes;
  {
    desk::BoxAnswerer user(1);
    ZavSendMessage(w_, kWmCommand, 101, 0);
    boxes = user.Seen();
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "work ???");
  EXPECT_EQ(boxes[0].text, "trap message");
  EXPECT_EQ(Commands(), std::vector<uintptr_t>{101});

  // Other commands pass through without a box.
  g_seen.clear();
  ZavSendMessage(w_, kWmCommand, 5, 0);
  EXPECT_EQ(Commands(), std::vector<uintptr_t>{5});

  ASSERT_EQ(ZAVCLOSESUBCLASS_C(w_), 1);
  EXPECT_EQ(desk::RealWndProc(w_), host) << "the host's procedure is back";
}

}  // namespace
}  // namespace zav::win32_floatmenu_test
