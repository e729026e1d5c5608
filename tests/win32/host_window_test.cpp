// The host window API and help on real windows: the message loop, pressing
// a button, the list box calls and the help requests, each read back from
// the system itself (desktop.h), never from the library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "zavlib.h"

namespace zav::win32_host_window_test {
namespace {

namespace desk = test::desktop;

constexpr uint32_t kWmCommand = 0x0111, kWmQuit = 0x0012, kWmUser = 0x0400;
constexpr uint32_t kBsAutoCheckBox = 0x0003;
constexpr uint32_t kBmGetCheck = 0x00F0;
constexpr uint32_t kLbAddString = 0x0180, kLbGetCurSel = 0x0188, kLbGetCaretIndex = 0x019F;
constexpr uint32_t kBnClicked = 0, kLbnSelChange = 1;

struct Seen {
  uint32_t msg;
  uintptr_t wParam;
  intptr_t lParam;
};
std::vector<Seen> g_seen;

intptr_t ZAVAPI Recorder(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == kWmCommand || msg >= kWmUser) g_seen.push_back({msg, wParam, lParam});
  return ZavDefWindowProc(hwnd, msg, wParam, lParam);
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    frame_ = ZavCreateWindow("ZavTestHostFrame", "host window under test", Recorder, nullptr);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override { ZavDestroyWindow(frame_); }
  std::vector<Seen> Commands() const {
    std::vector<Seen> out;
    for (const Seen &s : g_seen)
      if (s.msg == kWmCommand) out.push_back(s);
    return out;
  }
  ZavHwnd frame_ = nullptr;
};

TEST_F(HostWindowTest, MessageLoopWaitsForOtherThreadsUntilQuit) {
  const unsigned long loop = desk::ThreadId();
  ZavHwnd frame = frame_;
  // Posted a moment after the loop has started waiting; what comes after
  // WM_QUIT stays queued for the next loop.
  std::thread poster([frame, loop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    desk::RealPost(frame, kWmUser + 1, 11, 0);
    desk::RealPost(frame, kWmUser + 2, 22, 0);
    desk::RealPostToThread(loop, kWmQuit, 7, 0);
    desk::RealPost(frame, kWmUser + 3, 33, 0);
  });
  const int32_t code = ZavRunMessageLoop();
  poster.join();
  EXPECT_EQ(code, 7);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].msg, kWmUser + 1);
  EXPECT_EQ(g_seen[0].wParam, 11u);
  EXPECT_EQ(g_seen[1].msg, kWmUser + 2);
  EXPECT_EQ(g_seen[1].wParam, 22u);
  EXPECT_EQ(ZavPumpMessages(), 1);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].msg, kWmUser + 3);

  // The code of a quit asked on the loop's own thread, negative included.
  for (int32_t c : {0, -3, 0x7FFFFFFF}) {
    ZavPostQuitMessage(c);
    EXPECT_EQ(ZavRunMessageLoop(), c);
  }
}

TEST_F(HostWindowTest, PressButtonClicksTheControlAsAUserWould) {
  const ZavHwnd box = ZavCreateButton(frame_, 21, "Check", kBsAutoCheckBox);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(desk::RealSend(box, kBmGetCheck, 0, 0), 0);
  ASSERT_EQ(ZavPressButton(frame_, 21), 1);
  EXPECT_EQ(desk::RealSend(box, kBmGetCheck, 0, 0), 1) << "the system checked the box";
  std::vector<Seen> commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 21u | kBnClicked << 16);
  EXPECT_EQ(commands[0].lParam, reinterpret_cast<intptr_t>(box));
  ASSERT_EQ(ZavPressButton(frame_, 21), 1);
  EXPECT_EQ(desk::RealSend(box, kBmGetCheck, 0, 0), 0);

  // No control of that id, or no window: nothing is pressed.
  g_seen.clear();
  EXPECT_EQ(ZavPressButton(frame_, 99), 0);
  const ZavHwnd gone = ZavCreateWindow("ZavTestHostGone", "gone", nullptr, nullptr);
  ZavCreateButton(gone, 21, "Gone", 0);
  ZavDestroyWindow(gone);
  EXPECT_EQ(ZavPressButton(gone, 21), 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(desk::RealSend(box, kBmGetCheck, 0, 0), 0);
}

TEST_F(HostWindowTest, ListBoxCallsReadAndMoveTheSystemsList) {
  constexpr int kList = 31;
  const ZavHwnd list = ZavCreateListBox(frame_, kList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ZavListBoxCount(list), 0);
  for (const char *item : {"alpha", "be", "gamma"})
    desk::RealSend(list, kLbAddString, 0, reinterpret_cast<intptr_t>(item));
  ASSERT_EQ(desk::ItemCount(frame_, kList), 3);
  EXPECT_EQ(ZavListBoxCount(list), 3);

  // The text, cut to the buffer; the full length is the answer and not a
  // byte is written beyond `size`.
  const struct {
    int32_t index, size;
    int32_t result;
    const char *text;  // nullptr: the buffer is left as it was
  } cases[] = {{0, 16, 5, "alpha"}, {1, 16, 2, "be"}, {2, 6, 5, "gamma"},
               {2, 3, 5, "ga"},     {0, 1, 5, ""},    {3, 16, -1, nullptr},
               {-1, 16, -1, nullptr}};
  for (const auto &c : cases) {
    char buf[20];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(ZavListBoxText(list, c.index, buf, c.size), c.result) << c.index << "/" << c.size;
    if (c.text != nullptr) {
      EXPECT_STREQ(buf, c.text) << c.index << "/" << c.size;
      EXPECT_EQ(desk::ItemText(frame_, kList, c.index).rfind(c.text, 0), 0u);
    }
    for (int32_t i = c.text != nullptr ? c.size : 0; i < static_cast<int32_t>(sizeof buf); ++i)
      ASSERT_EQ(buf[i], 'x') << "byte " << i << " of " << c.index << "/" << c.size;
  }
  EXPECT_EQ(ZavListBoxText(list, 1, nullptr, 0), 2) << "the length alone";

  // Selection and caret move as a click moves them, and the parent hears
  // of it.
  EXPECT_EQ(ZavListBoxCurSel(list), -1);
  for (int32_t index : {2, 0}) {
    g_seen.clear();
    ASSERT_EQ(ZavListBoxSetCurSel(list, index), 1);
    EXPECT_EQ(desk::RealSend(list, kLbGetCurSel, 0, 0), index);
    EXPECT_EQ(desk::RealSend(list, kLbGetCaretIndex, 0, 0), index);
    EXPECT_EQ(ZavListBoxCurSel(list), index);
    const std::vector<Seen> commands = Commands();
    ASSERT_EQ(commands.size(), 1u) << index;
    EXPECT_EQ(commands[0].wParam, static_cast<uintptr_t>(kList) | kLbnSelChange << 16);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<intptr_t>(list));
  }
  g_seen.clear();
  EXPECT_EQ(ZavListBoxSetCurSel(list, 3), 0) << "no item 3";
  EXPECT_TRUE(Commands().empty()) << "no selection changed";
  EXPECT_EQ(ZavListBoxCurSel(list), desk::RealSend(list, kLbGetCurSel, 0, 0));

  // A list that is gone.
  ZavDestroyWindow(list);
  char buf[8] = "kept";
  EXPECT_EQ(ZavListBoxCount(list), 0);
  EXPECT_EQ(ZavListBoxText(list, 0, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "kept");
  EXPECT_EQ(ZavListBoxCurSel(list), -1);
  EXPECT_EQ(ZavListBoxSetCurSel(list, 0), 0);
}

// The help viewer's class is one for the whole desktop, where the test
// programs run side by side: one test at a time has a viewer up.
constexpr const char *kHelpLock = "ZavHelpViewerTest";
constexpr unsigned kHelpQuit = 0x0002, kHelpContents = 0x0003, kHelpOnHelp = 0x0004,
                   kHelpPartialKey = 0x0105;

TEST_F(HostWindowTest, HelpRequestsReachTheHelpViewer) {
  desk::SharedLock lock(kHelpLock);
  const char *file = "Z:\\help\\zavlib.hlp";
  std::vector<desk::HelpRequest> requests;
  {
    desk::HelpViewer viewer(1);
    EXPECT_NE(ZAVWINHELPCONTENT_C(frame_, file), 0);
    EXPECT_NE(ZAVWINHELPONSEARCH_C(frame_, file), 0);
    EXPECT_NE(ZAVWINHELPONHELP_C(frame_), 0);
    EXPECT_NE(ZAVWINHELPCLOSE_C(frame_, file), 0);
    requests = viewer.Requests();
  }
  const struct {
    unsigned command;
    const char *file;
  } expected[] = {{kHelpContents, file}, {kHelpPartialKey, file}, {kHelpOnHelp, ""},
                  {kHelpQuit, file}};
  ASSERT_EQ(requests.size(), std::size(expected));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].caller, frame_) << i;
    EXPECT_EQ(requests[i].command, expected[i].command) << i;
    EXPECT_TRUE(requests[i].has_file) << i;
    EXPECT_EQ(requests[i].file, expected[i].file) << i;
  }
  // The search opens on an empty key.
  EXPECT_EQ(requests[1].key, "");
}

TEST_F(HostWindowTest, HelpTheViewerRefusesFails) {
  desk::SharedLock lock(kHelpLock);
  desk::HelpViewer viewer(0);
  EXPECT_EQ(ZAVWINHELPCONTENT_C(frame_, "Z:\\help\\none.hlp"), 0);
  EXPECT_EQ(ZAVWINHELPONSEARCH_C(frame_, "Z:\\help\\none.hlp"), 0);
  EXPECT_EQ(ZAVWINHELPONHELP_C(frame_), 0);
  EXPECT_EQ(viewer.Requests().size(), 3u);
}

TEST_F(HostWindowTest, HelpClosedWithNoViewerUpSucceeds) {
  desk::SharedLock lock(kHelpLock);
  ASSERT_EQ(desk::RealFind("MS_WINHELP", nullptr), nullptr);
  EXPECT_NE(ZAVWINHELPCLOSE_C(frame_, "Z:\\help\\zavlib.hlp"), 0);
  EXPECT_EQ(desk::RealFind("MS_WINHELP", nullptr), nullptr) << "no viewer was started";
}

}  // namespace
}  // namespace zav::win32_host_window_test
