// The floating menu and the subclassing: a host window with its own
// procedure, the nested message loop ended by WM_QUIT, "Rect" chosen through
// the user hook and trapped ("trap message" / "work ???") before the host's
// procedure gets the command, the same menu on every call, the procedure put
// back by the close.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "testutil.h"
#include "window_support.h"

namespace zav::test::floatmenu_test {
namespace {

constexpr uint32_t kRect = 101;

class FloatMenuTest : public ::testing::Test {
 protected:
  // The thread's queue starts and ends empty: what is still queued is
  // dispatched and the quit taken (destroying a subclassed window of an
  // earlier test posted one).
  static void Drain() {
    ZavPostQuitMessage(0);
    ZavRunMessageLoop();
  }
  void SetUp() override {
    Drain();
    Recorder::Get().Reset();
  }
  void TearDown() override {
    Drain();
    Recorder::Get().Reset();
  }

  // How many WM_COMMAND `id` the host procedure received.
  static size_t CommandsReceived(uint32_t id) {
    size_t n = 0;
    for (const Received &m : Recorder::Get().Of(kWM_COMMAND)) n += m.wParam == id;
    return n;
  }

  MessageLog log;
  ScriptedUser user;
  OwnedWindow host{ZavCreateWindow("DrawHost", "drawing", RecordingProc, nullptr)};
};

TEST_F(FloatMenuTest, SubclassingRunsTheLoopThenTrapsTheMenuCommands) {
  ASSERT_NE(host.get(), nullptr);
  user.act = [](ZavUserEvent &e) { return e.kind == ZAV_USER_MENU ? int32_t{kRect} : 0; };
  // Inside the nested loop the host's procedure calls the library: the
  // menu (before subclassing: the command reaches the host untrapped) and a
  // table export, which must not wait on a lock the loop holds.
  int32_t version_inside = 0;
  Recorder::Get().answer = [&](ZavHwnd h, uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
    if (msg == kWM_USER) {
      ZAVFLOATMENU_C(h, nullptr, 0);
      version_inside = ZAVLIBVER_C(1);
      ZavPostQuitMessage(9);
    }
    return ZavDefWindowProc(h, msg, w, l);
  };
  ASSERT_EQ(ZavPostMessage(host, kWM_USER, 0, 0), 1);
  EXPECT_EQ(ZAVSUBCLASSWINDOW_C(host), 1);
  EXPECT_EQ(version_inside, 1);
  EXPECT_EQ(CommandsReceived(kRect), 1u) << "dispatched by the nested loop";
  EXPECT_TRUE(log.all().empty()) << "not trapped before the subclassing";
  ASSERT_EQ(user.asked.size(), 1u);

  // Subclassed: the choice is trapped, then passed on to the host.
  Recorder::Get().messages.clear();
  size_t received_at_box = 99;
  ZavSetMessageHook(
      [](void *ctx, const char *, const char *, uint32_t) -> int16_t {
        *static_cast<size_t *>(ctx) = CommandsReceived(kRect);
        return 1;
      },
      &received_at_box);
  EXPECT_EQ(ZAVFLOATMENU_C(host, nullptr, 0), 1);
  EXPECT_EQ(CommandsReceived(kRect), 0u) << "the choice is posted, not sent";
  ZavPumpMessages();
  ZavSetMessageHook(nullptr, nullptr);
  EXPECT_EQ(received_at_box, 0u) << "the box comes before the host's procedure";
  EXPECT_EQ(CommandsReceived(kRect), 1u);

  // The same menu both times, at 100,100, for the host window.
  ASSERT_EQ(user.asked.size(), 2u);
  for (const Asked &a : user.asked) {
    EXPECT_EQ(a.kind, ZAV_USER_MENU);
    EXPECT_EQ(a.window, host.get());
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 100);
    const std::vector<std::pair<uint32_t, std::string>> items = {
        {100, "Ellipse"}, {101, "Rect"}, {102, "Round"}};
    EXPECT_EQ(a.items, items) << "the items are appended once";
  }
  EXPECT_EQ(user.asked[0].menu, user.asked[1].menu);
}

TEST_F(FloatMenuTest, TrappedCommandsShowTheBoxAndOthersPassStraightOn) {
  ZavPostQuitMessage(0);
  ASSERT_EQ(ZAVSUBCLASSWINDOW_C(host), 1);
  Recorder::Get().answer = [](ZavHwnd, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
    return msg == kWM_USER + 1 ? 77 : 5;
  };
  for (uint32_t id : {100u, 101u, 102u}) {
    log.clear();
    EXPECT_EQ(ZavSendMessage(host, kWM_COMMAND, id, 0), 5) << "the host's result";
    ASSERT_EQ(log.all().size(), 1u) << id;
    EXPECT_EQ(log.all()[0].text, "trap message");
    EXPECT_EQ(log.all()[0].caption, "work ???");
    EXPECT_EQ(log.all()[0].style, 0u);
    EXPECT_EQ(CommandsReceived(id), 1u);
  }
  log.clear();
  EXPECT_EQ(ZavSendMessage(host, kWM_COMMAND, 103, 0), 5);
  EXPECT_EQ(ZavSendMessage(host, kWM_USER + 1, 1, 2), 77);
  EXPECT_EQ(MENUWINPROC(host, kWM_USER + 1, 1, 2), 77) << "the exported procedure too";
  EXPECT_TRUE(log.all().empty());

  // No choice, or an id the menu lacks: nothing reaches the window.
  for (int32_t answer : {0, 555}) {
    user.act = [answer](ZavUserEvent &) { return answer; };
    Recorder::Get().messages.clear();
    EXPECT_EQ(ZAVFLOATMENU_C(host, nullptr, 0), 1);
    EXPECT_EQ(ZavPumpMessages(), 0) << answer;
    EXPECT_TRUE(Recorder::Get().Of(kWM_COMMAND).empty());
  }
}

TEST_F(FloatMenuTest, CloseRestoresTheHostProcedure) {
  ZavPostQuitMessage(0);
  ASSERT_EQ(ZAVSUBCLASSWINDOW_C(host), 1);
  EXPECT_EQ(ZAVCLOSESUBCLASS_C(host), 1);
  // The host's own procedure again: installing it back returns it.
  EXPECT_EQ(ZavSetWindowProc(host, RecordingProc), RecordingProc);
  EXPECT_EQ(ZavSendMessage(host, kWM_COMMAND, kRect, 0), 0);
  EXPECT_TRUE(log.all().empty()) << "no longer trapped";
  EXPECT_EQ(CommandsReceived(kRect), 1u);
}

TEST_F(FloatMenuTest, LoopWaitsForAQuitPostedByAnotherThread) {
  std::thread poster([h = host.get()] {
    ZavPostMessage(h, kWM_USER + 2, 0, 0);
    ZavPostMessage(h, kWM_QUIT, 3, 0);  // lands in the window's thread's queue
  });
  EXPECT_EQ(ZAVSUBCLASSWINDOW_C(host), 1);
  poster.join();
  EXPECT_EQ(Recorder::Get().Of(kWM_USER + 2).size(), 1u);
  EXPECT_EQ(ZAVCLOSESUBCLASS_C(host), 1);
}

TEST_F(FloatMenuTest, DestroyingASubclassedWindowEndsTheNextLoop) {
  ZavPostQuitMessage(0);
  ASSERT_EQ(ZAVSUBCLASSWINDOW_C(host), 1);
  OwnedWindow other{ZavCreateWindow("DrawHost", "other", RecordingProc, nullptr)};
  const ZavHwnd first = host.get();
  Recorder::Get().answer = [first](ZavHwnd h, uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
    if (msg == kWM_USER + 3) ZavDestroyWindow(first);  // WM_DESTROY: WM_QUIT
    return ZavDefWindowProc(h, msg, w, l);
  };
  ZavPostMessage(other, kWM_USER + 3, 0, 0);
  EXPECT_EQ(ZAVSUBCLASSWINDOW_C(other), 1);
  EXPECT_EQ(ZavIsWindow(first), 0);
  EXPECT_EQ(Recorder::Get().Of(kWM_DESTROY).size(), 1u) << "passed on to the host too";
  ZavSendMessage(other, kWM_COMMAND, kRect, 0);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"trap message"}) << "the second window is subclassed";
  EXPECT_EQ(ZAVCLOSESUBCLASS_C(other), 1);
}

TEST_F(FloatMenuTest, WindowThatIsNoWindowIsLeftAlone) {
  EXPECT_EQ(ZAVSUBCLASSWINDOW_C(nullptr), 1) << "no loop runs: the test would hang";
  EXPECT_EQ(ZAVFLOATMENU_C(nullptr, nullptr, 0), 1);
  EXPECT_EQ(ZAVCLOSESUBCLASS_C(nullptr), 1);
  EXPECT_TRUE(user.asked.empty()) << "a menu without owner is not shown";
}

// Before any subclassing there is no procedure to put back: the window keeps
// its own (a fresh process, so that no earlier test subclassed anything).
TEST(FloatMenuDeathTest, CloseBeforeAnySubclassingKeepsTheProcedure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Recorder::Get().Reset();
        const ZavHwnd h = ZavCreateWindow("DrawHost", "fresh", RecordingProc, nullptr);
        ZAVCLOSESUBCLASS_C(h);
        const bool kept = ZavSetWindowProc(h, RecordingProc) == RecordingProc;
        // MENUWINPROC has nothing to pass on to: default handling.
        const bool def = MENUWINPROC(h, kWM_USER, 0, 0) == 0 && Recorder::Get().messages.empty();
        std::_Exit(kept && def ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zav::test::floatmenu_test
