// The headless window layer itself: modal dialogs from registered templates
// played through the user hook, list boxes, destruction, and the message
// queue of each thread (task).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "window_support.h"

namespace zav::test::window_layer_test {
namespace {

// Ids 1 and 2 equal IDOK and IDCANCEL, so a click on either button reaches TestDialogProc as
// exactly that wParam. The list box is id 4, a number the procedure and the tests repeat
// literally. LBS_NOTIFY is what makes the list report selection changes to the dialog, which the
// recorded commands rely on.
constexpr DialogItem kItems[] = {
    {1, "BUTTON", "&OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 143, 21, 38, 14},
    {2, "BUTTON", "&Cancel", WS_VISIBLE | WS_TABSTOP, 143, 38, 38, 14},
    {-1, "STATIC", "&Items:", SS_LEFT | WS_VISIBLE, 11, 6, 58, 9},
    {4, "LISTBOX", nullptr, LBS_NOTIFY | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 11, 21, 116, 77},
};
// The closing 4 is the number of entries in kItems and has to change with the array. The size is
// in dialog units: 185 by 117 becomes 277 by 190 pixels, since both divisions truncate.
constexpr DialogTemplate kTemplate = {
    "TestDlg", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 185, 117,
    "Pick", 8, "MS Sans Serif", kItems, 4};

// The dialog procedure under test: fills the list, ends with 10 + the caret
// index on OK and with 0 on Cancel (unless told to ignore Cancel).
struct DialogScript {
  // Run passes 1234, so a value still at 0 after a run proves that WM_INITDIALOG was never
  // delivered.
  LPARAM init_param = 0;
  bool ignore_cancel = false;
  // Holds each WM_COMMAND's whole wParam, notification code included, in order of arrival.
  std::vector<UINT> commands;
  // A dialog procedure gets no context pointer of its own, so it shares this single instance with
  // the tests; SetUp resets it before each one.
  static DialogScript &Get() {
    static DialogScript d;
    return d;
  }
};

INT_PTR TestDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogScript &d = DialogScript::Get();
  if (msg == WM_INITDIALOG) {
    d.init_param = lParam;
    for (const char *item : {"alpha", "beta", "gamma"})
      SendDlgItemMessage(hDlg, 4, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return 1;
  }
  if (msg != WM_COMMAND) return 0;
  d.commands.push_back(static_cast<UINT>(wParam));
  // The whole wParam is compared, so only a command with a zero high word matches. A list
  // notification such as 0x10004 is recorded above, matches neither branch and leaves the dialog
  // open.
  if (wParam == IDOK) {
    // The offset of 10 keeps an OK result apart from Cancel (0) and failure (-1): caret 0 gives
    // 10, caret 2 gives 12.
    EndDialog(hDlg, 10 + SendDlgItemMessage(hDlg, 4, LB_GETCARETINDEX, 0, 0));
  } else if (wParam == static_cast<WPARAM>(IDCANCEL) && !d.ignore_cancel) {
    EndDialog(hDlg, 0);
  }
  return 1;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDialogTemplate(&kTemplate);
    DialogScript::Get() = DialogScript{};
  }
  // The default name is in lower case while the template is registered as "TestDlg", so each run
  // with the default also checks that the lookup ignores case.
  INT_PTR Run(const char *name = "testdlg", HWND owner = nullptr) {
    return DialogBoxParam(1, name, owner, TestDialogProc, 1234);
  }
};

TEST_F(DialogTest, UserMovesTheCaretAndPressesOk) {
  ScriptedUser user;
  HWND seen = nullptr;
  std::vector<std::string> texts;
  ZavWindowState state{};
  // Called while DialogBoxParam is still running, so the window exists here and is gone once Run
  // returns. Whatever the test checks later must be copied out through the captured locals.
  user.act = [&](ZavUserEvent &e) -> int32_t {
    if (e.kind != ZAV_USER_DIALOG) return 0;
    seen = e.window;
    ZavGetWindowState(e.window, &state);
    const ZavHwnd list = ZavGetDlgItem(e.window, 4);
    // Room for three characters and the terminator. "alpha" is stored as "alp" but still returns
    // 5, and "beta" returns 4, so the return value tells a caller that the text was cut.
    char buf[4];
    for (int32_t i = 0; i < ZavListBoxCount(list); ++i) {
      EXPECT_EQ(ZavListBoxText(list, i, buf, sizeof buf), i == 1 ? 4 : 5) << "the full length";
      texts.emplace_back(buf);
    }
    // Nothing is selected at first, although the caret already stands at item 0; the procedure
    // reads the caret, not the selection.
    EXPECT_EQ(ZavListBoxCurSel(list), -1);
    // Selecting item 2 moves the caret along with it, which is how the run comes to return 10 + 2.
    // The refused index 3 below changes nothing and sends no notification, so only one 0x10004 is
    // recorded.
    EXPECT_EQ(ZavListBoxSetCurSel(list, 2), 1);
    EXPECT_EQ(ZavListBoxSetCurSel(list, 3), 0) << "no item 3";
    EXPECT_EQ(ZavPressButton(e.window, 1), 1);
    // Answering 0 does not cancel here, because the button press has already ended the dialog with
    // its own result.
    return 0;
  };
  EXPECT_EQ(Run(), 12);
  EXPECT_EQ(DialogScript::Get().init_param, 1234);
  ASSERT_EQ(user.asked.size(), 1u);
  EXPECT_EQ(user.asked[0].name, "TestDlg");
  EXPECT_EQ(texts, (std::vector<std::string>{"alp", "bet", "gam"})) << "cut to the buffer";
  EXPECT_EQ(std::string(state.class_name), "#32770");
  EXPECT_EQ(std::string(state.title), "Pick");
  // The template carries no WS_VISIBLE, yet the dialog is shown by the time the user is asked.
  EXPECT_EQ(state.visible, 1);
  EXPECT_EQ(state.right - state.left, 185 * 6 / 4) << "dialog units to pixels";
  EXPECT_EQ(state.bottom - state.top, 117 * 13 / 8);
  EXPECT_FALSE(IsWindow(seen)) << "the dialog is gone when the call returns";
  // A click is a WM_COMMAND with the id (BN_CLICKED in the high word, 0);
  // moving the list's selection notified LBN_SELCHANGE (1) from id 4.
  EXPECT_EQ(DialogScript::Get().commands, (std::vector<UINT>{0x10004, IDOK}));
}

TEST_F(DialogTest, CaretStartsAtTheFirstItem) {
  ScriptedUser user;
  user.act = [](ZavUserEvent &e) { return ZavPressButton(e.window, 1); };
  EXPECT_EQ(Run(), 10);
}

TEST_F(DialogTest, LeftOpenItIsCancelled) {
  {
    // With `act` unset the hook answers 0 and presses nothing, so the layer itself sends IDCANCEL.
    // The inner scope removes the hook before the run without a user.
    ScriptedUser user;  // looks, does nothing
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(DialogScript::Get().commands, (std::vector<UINT>{IDCANCEL}));
  }
  DialogScript::Get().commands.clear();
  EXPECT_EQ(Run(), 0) << "no user at all";
  EXPECT_EQ(DialogScript::Get().commands, (std::vector<UINT>{IDCANCEL}));
  DialogScript::Get().ignore_cancel = true;
  // The result is IDCANCEL (2) rather than the procedure's own 0, which shows that the layer ended
  // the dialog and EndDialog was not called.
  EXPECT_EQ(Run(), IDCANCEL) << "closed even when the procedure ignores Cancel";
}

TEST_F(DialogTest, UnknownTemplateOrOwnerFails) {
  EXPECT_EQ(Run("NoSuchDlg"), -1);
  // Created and destroyed at once to get a handle that was valid but no longer names a window.
  const HWND gone = ZavCreateWindow("DlgOwner", "", nullptr, nullptr);
  ZavDestroyWindow(gone);
  EXPECT_EQ(Run("TestDlg", gone), -1);
  EXPECT_EQ(DialogScript::Get().init_param, 0) << "no dialog was made";
}

TEST_F(DialogTest, OwnedByAHostWindowAndNestedDialogs) {
  OwnedWindow owner{ZavCreateWindow("DlgOwner", "main", nullptr, nullptr)};
  ScriptedUser user;
  int depth = 0;
  // A value no run returns, so a nested dialog that never ran would show up in the last check.
  INT_PTR inner = -5;
  user.act = [&](ZavUserEvent &e) -> int32_t {
    // The same lambda serves both dialogs. At depth 0 the parent is the host window; the nested
    // Run passes no owner, so its dialog has none.
    EXPECT_EQ(GetParent(e.window), depth == 0 ? owner.get() : nullptr);
    // The increment comes before the nested Run, so the inner call sees depth 1, skips this branch
    // and only presses OK. The outer dialog gets its own press after the inner one has returned.
    if (depth++ == 0) inner = Run();  // the user opens another from the first
    ZavPressButton(e.window, 1);
    return 0;
  };
  EXPECT_EQ(Run("TestDlg", owner), 10);
  EXPECT_EQ(inner, 10);
}

intptr_t CountDestroy(ZavHwnd h, uint32_t msg, uintptr_t w, intptr_t l) {
  return RecordingProc(h, msg, w, l);
}

TEST(WindowLifecycleTest, DestroyTellsWindowAndChildrenAndInvalidatesHandles) {
  Recorder::Get().Reset();
  const ZavHwnd parent = ZavCreateWindow("LifeHost", "parent", CountDestroy, nullptr);
  const ZavHwnd child = ZavCreateWindow("LifeHost", "child", CountDestroy, parent);
  const ZavHwnd control = ZavCreateButton(child, 3, "x", 0);
  ASSERT_NE(control, nullptr);
  // Left in the queue on purpose: the destruction below has to drop it, or the later pump would
  // count 1.
  ZavPostMessage(parent, kWM_USER, 0, 0);
  EXPECT_EQ(ZavDestroyWindow(parent), 1);
  const std::vector<Received> destroyed = Recorder::Get().Of(kWM_DESTROY);
  // Two entries for three windows: the button was not created with the recording procedure, so its
  // own destruction leaves no trace here.
  ASSERT_EQ(destroyed.size(), 2u);
  EXPECT_EQ(destroyed[0].hwnd, parent) << "the window first, then its children";
  EXPECT_EQ(destroyed[1].hwnd, child);
  for (ZavHwnd h : {parent, child, control}) EXPECT_EQ(ZavIsWindow(h), 0);
  EXPECT_EQ(ZavDestroyWindow(parent), 0);
  EXPECT_EQ(ZavPumpMessages(), 0) << "its queued messages went with it";
  const ZavHwnd next = ZavCreateWindow("LifeHost", "next", nullptr, nullptr);
  EXPECT_NE(next, parent) << "a handle is never given out again";
  EXPECT_EQ(ZavSendMessage(parent, kWM_USER, 0, 0), 0);
  ZavDestroyWindow(next);
  Recorder::Get().Reset();
}

TEST(WindowLifecycleTest, ANullProcedureIsRefused) {
  OwnedWindow w{ZavCreateWindow("LifeHost", "", RecordingProc, nullptr)};
  // Null means refused. The last check reads the procedure back to show that neither attempt
  // replaced it.
  EXPECT_EQ(ZavSetWindowProc(w, nullptr), nullptr);
  EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, 0), 0);
  EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
}

TEST(TaskTest, EachThreadIsATaskWithItsOwnQueue) {
  const HTASK main_task = GetCurrentTask();
  EXPECT_NE(main_task, 0u);
  EXPECT_EQ(GetCurrentTask(), main_task);
  Recorder::Get().Reset();
  HTASK other_task = 0;
  ZavHwnd other_window = nullptr;
  int32_t pumped_there = -1;
  // Guards `made` and `posted`. Each wait tests its flag under the lock, so a notification sent
  // before the wait begins, or a spurious wakeup, does no harm.
  std::mutex m;
  std::condition_variable cv;
  bool made = false, posted = false;
  std::thread other([&] {
    other_task = GetCurrentTask();
    // The queue belongs to the thread that creates the window, so creation, pumping and
    // destruction all happen in this thread.
    other_window = ZavCreateWindow("TaskHost", "", nullptr, nullptr);
    {
      std::lock_guard<std::mutex> g(m);
      made = true;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return posted; });
    pumped_there = ZavPumpMessages();
    ZavDestroyWindow(other_window);
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return made; });
  }
  // Posting works from any thread; the message lands in the queue of the window's own thread.
  // Pumping here therefore finds 0 and pumping there finds 1.
  EXPECT_EQ(ZavPostMessage(other_window, kWM_USER, 0, 0), 1);
  EXPECT_EQ(ZavPumpMessages(), 0) << "not in this thread's queue";
  {
    std::lock_guard<std::mutex> g(m);
    posted = true;
  }
  cv.notify_all();
  // Only after the join may `pumped_there` be read, since the other thread writes it without the
  // lock.
  other.join();
  EXPECT_NE(other_task, 0u);
  EXPECT_NE(other_task, main_task);
  EXPECT_EQ(pumped_there, 1);
}

TEST(TaskTest, QuitComesAfterWhatIsQueued) {
  Recorder::Get().Reset();
  OwnedWindow w{ZavCreateWindow("TaskHost", "", RecordingProc, nullptr)};
  ZavPostMessage(w, kWM_USER, 1, 0);
  // Posted between two messages, yet the loop hands out both before it ends and returns the quit
  // code 4.
  ZavPostQuitMessage(4);
  ZavPostMessage(w, kWM_USER, 2, 0);
  EXPECT_EQ(ZavRunMessageLoop(), 4);
  EXPECT_EQ(Recorder::Get().Of(kWM_USER).size(), 2u);
  Recorder::Get().Reset();
}

}  // namespace
}  // namespace zav::test::window_layer_test

namespace zav::test::window_layer_test {
namespace {

TEST(AskUserTest, DriverSetupRoundTripsThroughTheHook) {
  ZavUserEvent e{};
  e.kind = ZAV_USER_DRIVER_SETUP;
  e.name = "Office Printer";
  e.detail = "LPT1:";
  e.orientation = 1;
  EXPECT_EQ(ZavAskUser(&e), 0) << "no user: cancelled";
  ScriptedUser user;
  user.act = [](ZavUserEvent &ev) -> int32_t {
    // The hook changes the caller's event in place, so the chosen orientation comes back in `e`
    // while the return value carries the answer.
    ev.orientation = 2;
    return ev.kind == ZAV_USER_DRIVER_SETUP ? 2 : 0;
  };
  EXPECT_EQ(ZavAskUser(&e), 2);
  EXPECT_EQ(e.orientation, 2);
  ASSERT_EQ(user.asked.size(), 1u);
  EXPECT_EQ(user.asked[0].name, "Office Printer");
  EXPECT_EQ(user.asked[0].detail, "LPT1:");
  EXPECT_EQ(ZavAskUser(nullptr), 0);
}

TEST(PlacementTest, ChildrenSitInTheirParentAndMetricsFollowTheScreen) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  OwnedWindow parent{ZavCreateWindow("PlaceHost", "", nullptr, nullptr)};
  OwnedWindow child{ZavCreateWindow("PlaceHost", "", nullptr, parent)};
  ASSERT_TRUE(MoveWindow(parent, 100, 50, 400, 300, 1));
  // A child's position is relative to its parent, while GetWindowRect answers in screen
  // coordinates: left 100 + 10 = 110, top 50 + 20 = 70, then 30 wide and 40 high gives right 140
  // and bottom 110.
  ASSERT_TRUE(MoveWindow(child, 10, 20, 30, 40, 1));
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 140);
  EXPECT_EQ(r.bottom, 110);
  EXPECT_FALSE(GetWindowRect(nullptr, &r));
  ZavSetScreenSize(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  // Zeros bring back the default 1024 by 768. The size outlives the test, so leaving 800 by 600
  // set would upset others that expect the default.
  ZavSetScreenSize(0, 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
}

}  // namespace
}  // namespace zav::test::window_layer_test
