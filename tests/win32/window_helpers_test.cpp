// The window helpers on real windows: each export acts on windows and
// controls made through the host API, and the result is read back from the
// system itself (desktop.h), never from the library.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "desktop.h"
#include "zavlib.h"

namespace zav::win32_window_helpers_test {
namespace {

namespace desk = test::desktop;

constexpr uint32_t kEsReadOnly = 0x0800;
// The button type is a number in the low four bits, not a set of flags, so the tests mask it out
// and compare it whole.
constexpr uint32_t kBsTypeMask = 0x000F;
constexpr uint32_t kBsDefPushButton = 0x0001;
constexpr uint32_t kBsAuto3State = 0x0006;
constexpr uint32_t kWsHScroll = 0x00100000, kWsVScroll = 0x00200000;

// Packs a range as the export takes it, min in the low word and max in the high word. The step
// through uint16_t keeps a negative min from spreading its sign into the high word: -5 and 10 give
// 0xFFFB and 0x000A, together 0x000AFFFB.
int32_t Range(int16_t min, int16_t max) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(min)) |
                              static_cast<uint32_t>(static_cast<uint16_t>(max)) << 16);
}

// Every test starts with a fresh frame window that has not been shown. Controls are created under
// frame_ and go away with it, while a test that makes another top-level window destroys that one
// itself.
class WindowHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = ZavCreateWindow("ZavTestFrame", "helpers under test", nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override { ZavDestroyWindow(frame_); }
  // Reads a bar from the system: 0 is the horizontal bar, 1 the vertical one and 2 a scroll bar
  // control itself. A failed read is recorded but does not stop the test, which then goes on with
  // default facts.
  desk::BarFacts Bar(ZavHwnd h, int bar) {
    desk::BarFacts f;
    EXPECT_TRUE(desk::RealBar(h, bar, &f)) << "bar " << bar;
    return f;
  }
  ZavHwnd frame_ = nullptr;
};

TEST_F(WindowHelpersTest, ScrollRangeAndPositionOfAWindowsBars) {
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(-5, 10), 0), 1);
  desk::BarFacts h = Bar(frame_, 0);
  EXPECT_EQ(h.min, -5);
  EXPECT_EQ(h.max, 10);
  EXPECT_TRUE(h.visible);
  EXPECT_NE(desk::RealStyle(frame_) & kWsHScroll, 0u);
  // The range comes back packed as Range() packs it. The comparison is unsigned so that the
  // hexadecimal value can be read word by word: 0x000A is 10 and 0xFFFB is -5.
  EXPECT_EQ(static_cast<uint32_t>(ZAVGETSCROLLRANGE_C(frame_, 0)), 0x000AFFFBu);

  // The vertical bar is its own.
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(0, 200), 1), 1);
  EXPECT_EQ(Bar(frame_, 1).max, 200);
  EXPECT_EQ(Bar(frame_, 0).max, 10);

  // An empty range hides a window's bar; a range again shows it.
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(3, 3), 0), 1);
  EXPECT_FALSE(Bar(frame_, 0).visible);
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(0, 50), 0), 1);
  EXPECT_TRUE(Bar(frame_, 0).visible);

  // Types outside 0..3 do nothing.
  EXPECT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(0, 9), 4), 0);
  // The maximum is still 50 from the last accepted range, so the refused call with 9 changed
  // nothing.
  EXPECT_EQ(Bar(frame_, 0).max, 50);
}

// The last WM_HSCROLL / WM_VSCROLL a window received.
struct ScrollSeen {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
} g_scroll;

// Notes WM_HSCROLL (0x0114) and WM_VSCROLL (0x0115) in g_scroll and hands every message on to the
// default procedure. A window procedure has no context argument, hence the global; a later scroll
// message overwrites an earlier one.
intptr_t ZAVAPI ScrollRecorder(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == 0x0114 || msg == 0x0115) g_scroll = ScrollSeen{msg, wParam, lParam};
  return ZavDefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowHelpersTest, ScrollPositionOfAWindowGoesToItsProcedure) {
  const ZavHwnd w = ZavCreateWindow("ZavTestScroller", "scroller", ScrollRecorder, nullptr);
  ASSERT_NE(w, nullptr);
  // Cleared after the window exists, so that what is checked below comes from the position call
  // and not from creation.
  g_scroll = {};
  ASSERT_EQ(ZAVSETSCROLLPOS_C(w, 0x12345, 1), 1);
  EXPECT_EQ(g_scroll.msg, 0x0115u);
  EXPECT_EQ(g_scroll.wParam, 4u);  // SB_THUMBPOSITION
  // The position is cut to its low 16 bits: 0x12345 arrives as 0x2345.
  EXPECT_EQ(g_scroll.lParam, 0x2345);
  ZavDestroyWindow(w);
}

TEST_F(WindowHelpersTest, ScrollPositionOfAControlAndItsSignedRead) {
  const ZavHwnd bar = ZavCreateScrollBar(frame_, 7);
  ASSERT_NE(bar, nullptr);
  // The range must come first, because the system holds a position within the current range and -3
  // needs a minimum below zero.
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(bar, Range(-5, 10), 2), 1);
  ASSERT_EQ(ZAVSETSCROLLPOS_C(bar, -3, 2), 1);
  desk::BarFacts f = Bar(bar, 2);
  EXPECT_EQ(f.min, -5);
  EXPECT_EQ(f.max, 10);
  EXPECT_EQ(f.pos, -3);
  // The position has to come back sign-extended; an unsigned 16-bit read would give 65533.
  EXPECT_EQ(ZAVGETSCROLLPOS_C(bar, 2), -3);
  // The system keeps a position inside the range.
  ZAVSETSCROLLPOS_C(bar, 40, 2);
  EXPECT_EQ(Bar(bar, 2).pos, 10);
  EXPECT_EQ(ZAVGETSCROLLPOS_C(bar, 2), 10);
  // The state the host API reads is the system's.
  ZavScrollState s{};
  ASSERT_EQ(ZavGetScrollState(bar, 2, &s), 1);
  EXPECT_EQ(s.min, -5);
  EXPECT_EQ(s.max, 10);
  EXPECT_EQ(s.pos, 10);
}

TEST_F(WindowHelpersTest, EnablingShowingAndHidingBars) {
  // Both bars get a range first, so that there are bars to disable, hide and show. In the calls
  // below, type 3 means both bars at once.
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(0, 100), 0), 1);
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(frame_, Range(0, 100), 1), 1);
  ASSERT_EQ(ZAVDISABLESCROLL_C(frame_, 3), 1);
  for (int bar : {0, 1}) {
    const desk::BarFacts f = Bar(frame_, bar);
    EXPECT_TRUE(f.first_arrow_disabled) << bar;
    EXPECT_TRUE(f.second_arrow_disabled) << bar;
  }
  ZavScrollState s{};
  ASSERT_EQ(ZavGetScrollState(frame_, 0, &s), 1);
  // The value 3 means that both arrows are disabled, one bit for each.
  EXPECT_EQ(s.arrows, 3);
  ASSERT_EQ(ZAVENABLESCROLL_C(frame_, 0), 1);
  EXPECT_FALSE(Bar(frame_, 0).first_arrow_disabled);
  EXPECT_FALSE(Bar(frame_, 0).second_arrow_disabled);
  EXPECT_TRUE(Bar(frame_, 1).first_arrow_disabled) << "only the horizontal bar was enabled";

  ASSERT_EQ(ZAVHIDESCROLL_C(frame_, 3), 1);
  EXPECT_EQ(desk::RealStyle(frame_) & (kWsHScroll | kWsVScroll), 0u);
  EXPECT_FALSE(Bar(frame_, 0).visible);
  EXPECT_FALSE(Bar(frame_, 1).visible);
  ASSERT_EQ(ZavGetScrollState(frame_, 1, &s), 1);
  EXPECT_EQ(s.visible, 0);
  // Showing one bar after hiding both proves that the two are handled separately.
  ASSERT_EQ(ZAVSHOWSCROLL_C(frame_, 1), 1);
  EXPECT_TRUE(Bar(frame_, 1).visible);
  EXPECT_FALSE(Bar(frame_, 0).visible);
  EXPECT_NE(desk::RealStyle(frame_) & kWsVScroll, 0u);
}

TEST_F(WindowHelpersTest, EditWordWrapHidesTheHorizontalBar) {
  const ZavHwnd edit = ZavCreateEdit(frame_, 3, "some text");
  ASSERT_NE(edit, nullptr);
  // The bar is given a range and shown first, since otherwise the checks after the word wrap call
  // would pass on an edit that had no bar to hide.
  ASSERT_EQ(ZAVSETSCROLLRANGE_C(edit, Range(0, 50), 0), 1);
  ASSERT_EQ(ZAVSHOWSCROLL_C(edit, 0), 1);
  ASSERT_TRUE(Bar(edit, 0).visible);
  ASSERT_EQ(ZAVEDITWORDWRAP_C(edit), 1);
  EXPECT_EQ(desk::RealStyle(edit) & kWsHScroll, 0u);
  const desk::BarFacts f = Bar(edit, 0);
  EXPECT_FALSE(f.visible);
  // Word wrap also empties the range, from 0..50 to 0..0, rather than just hiding the bar.
  EXPECT_EQ(f.min, 0);
  EXPECT_EQ(f.max, 0);
}

TEST_F(WindowHelpersTest, EditProtectSetsTheSystemsReadOnlyFlag) {
  const ZavHwnd edit = ZavCreateEdit(frame_, 3, "text");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(desk::RealStyle(edit) & kEsReadOnly, 0u);
  const struct {
    int32_t val;
    bool readonly;
  } cases[] = {{1, true}, {0, false}, {0x7FFF, true}, {65536, false}, {65537, true}};
  // The low 16 bits of the value decide: 65536 is 0x10000 with a low word of 0 and clears the
  // flag, while 65537 leaves 1 and sets it. Each case reverses the state left by the one before,
  // so a call that did nothing would be noticed.
  for (const auto &c : cases) {
    EXPECT_EQ(ZAVEDITPROTECT_C(edit, c.val), 1);
    EXPECT_EQ((desk::RealStyle(edit) & kEsReadOnly) != 0, c.readonly) << c.val;
    ZavWindowState st{};
    ASSERT_EQ(ZavGetWindowState(edit, &st), 1);
    EXPECT_EQ(st.readonly != 0, c.readonly) << c.val;
  }
}

TEST_F(WindowHelpersTest, ButtonStyles) {
  const ZavHwnd button = ZavCreateButton(frame_, 4, "Go", 0);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(desk::RealStyle(button) & kBsTypeMask, 0u);
  ASSERT_EQ(ZAVDEFPUSHBUTTON_C(button), 1);
  EXPECT_EQ(desk::RealStyle(button) & kBsTypeMask, kBsDefPushButton);
  ASSERT_EQ(ZAV3STATECHKBOX_C(button), 1);
  EXPECT_EQ(desk::RealStyle(button) & kBsTypeMask, kBsAuto3State);
  // A three-state box cycles through its states when clicked.
  ZavSendMessage(button, 0x00F5, 0, 0);  // BM_CLICK
  EXPECT_EQ(ZavSendMessage(button, 0x00F0, 0, 0), 1);  // BM_GETCHECK: checked
  ZavSendMessage(button, 0x00F5, 0, 0);
  // The second click tells a three-state box from a two-state one, which would have gone back to
  // 0.
  EXPECT_EQ(ZavSendMessage(button, 0x00F0, 0, 0), 2);  // indeterminate
}

TEST_F(WindowHelpersTest, FindWindowByClassAndTitle) {
  // Windows are seen by every process on the desktop and the tests run side
  // by side, so this window's class and title are this process's own.
  const std::string id = std::to_string(desk::ProcessId());
  const std::string cls = "ZavFindTest" + id, title = "find under test " + id;
  ZavHwnd own = ZavCreateWindow(cls.c_str(), title.c_str(), nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  // The system is asked first, so that a failure further down points at the export and not at the
  // window's creation.
  ASSERT_EQ(desk::RealFind(cls.c_str(), title.c_str()), own) << "the system sees the window";
  EXPECT_EQ(ZAVFINDWINDOW_C(cls.c_str(), title.c_str()), own);
  std::string lower = cls;
  // The cast to unsigned char is required because tolower is undefined for negative char values.
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A null title or class leaves that part out of the match, so the unique name in the other
  // argument has to identify the window.
  EXPECT_EQ(ZAVFINDWINDOW_C(lower.c_str(), nullptr), own) << "the class without case";
  EXPECT_EQ(ZAVFINDWINDOW_C(nullptr, title.c_str()), own);
  std::string upper_title = title;
  // Changes nothing but the case of the first letter, from 'f' to 'F'.
  upper_title[0] = 'F';
  EXPECT_EQ(ZAVFINDWINDOW_C(cls.c_str(), upper_title.c_str()), nullptr) << "the title exactly";
  EXPECT_EQ(ZAVFINDWINDOW_C("NoSuchClassAnywhere", nullptr), nullptr);
  ZavDestroyWindow(own);
}

TEST_F(WindowHelpersTest, ShowStatesAndIsIconic) {
  // The states are then taken in a chain, minimized to maximized to normal, so each call must also
  // undo the one before it.
  EXPECT_FALSE(desk::RealVisible(frame_));
  ASSERT_EQ(ZAVMINWINDOW_C(frame_), 1);
  EXPECT_TRUE(desk::RealIconic(frame_));
  // A minimized window still counts as visible, so the call has shown the hidden frame as well.
  EXPECT_TRUE(desk::RealVisible(frame_));
  EXPECT_NE(ZAVISWINDOWICON_C(frame_), 0);

  ASSERT_EQ(ZAVMAXWINDOW_C(frame_), 1);
  EXPECT_FALSE(desk::RealIconic(frame_));
  EXPECT_TRUE(desk::RealZoomed(frame_));
  EXPECT_EQ(ZAVISWINDOWICON_C(frame_), 0);

  ASSERT_EQ(ZAVNORMALWINDOW_C(frame_), 1);
  EXPECT_FALSE(desk::RealIconic(frame_));
  EXPECT_FALSE(desk::RealZoomed(frame_));
  EXPECT_TRUE(desk::RealVisible(frame_));
  ZavWindowState st{};
  ASSERT_EQ(ZavGetWindowState(frame_, &st), 1);
  EXPECT_EQ(st.visible, 1);
  EXPECT_EQ(st.iconic, 0);
  EXPECT_EQ(st.zoomed, 0);
}

TEST_F(WindowHelpersTest, AlwaysOnTopKeepsPlaceAndSize) {
  // The frame is brought to its normal state before it is measured, so that the two rectangles
  // differ just by what the topmost call does.
  ZAVNORMALWINDOW_C(frame_);
  EXPECT_FALSE(desk::RealTopmost(frame_));
  const desk::Rect before = desk::RealRect(frame_);
  ASSERT_EQ(ZAVWINALWAYSTOP_C(frame_), 1);
  EXPECT_TRUE(desk::RealTopmost(frame_));
  const desk::Rect after = desk::RealRect(frame_);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  ZavWindowState st{};
  ASSERT_EQ(ZavGetWindowState(frame_, &st), 1);
  EXPECT_EQ(st.topmost, 1);
  // Twice is still topmost (never the reverse).
  ZAVWINALWAYSTOP_C(frame_);
  EXPECT_TRUE(desk::RealTopmost(frame_));
}

TEST(WindowResourcesTest, FreeResourcesAndSpaceFromTheSystem) {
  // The real figures depend on the machine, so the test checks bounds that hold anywhere: above 0
  // and at most 100 percent, and for free space more than 1 MiB.
  for (int16_t kind : {0, 1, 2}) {
    const int32_t percent = ZAVFREESYSRESOURCE_C(kind);
    EXPECT_GT(percent, 0) << kind;
    EXPECT_LE(percent, 100) << kind;
  }
  EXPECT_GT(ZAVFREESPACE_C(0), 1u << 20) << "some memory is free";
}

}  // namespace
}  // namespace zav::win32_window_helpers_test
