// The scroll-bar wrappers by type code, read back from the window layer's
// state: 0 and 1 the bars of a host window, 2 a scroll-bar control, 3 both
// bars where a wrapper accepts it, anything else nothing at all.
#include <gtest/gtest.h>

#include "window_support.h"

namespace zav::test::scroll_wrappers_test {
namespace {

// Drives the scroll-bar wrappers against a real host window and a scroll-bar control, then checks
// their effect through the window layer's own state rather than through the wrappers alone. Range,
// show and enable calls, and positions on the control, show up in that state. A position set on a
// window bar instead shows up as a message in the shared Recorder. That recorder is global, so it
// is emptied around each test, while both windows are built afresh with the fixture.
class ScrollWrappersTest : public ::testing::Test {
 protected:
  // The members are built before SetUp and destroyed after TearDown, so this reset also drops any
  // message recorded while windows were being created or destroyed.
  void SetUp() override { Recorder::Get().Reset(); }
  void TearDown() override { Recorder::Get().Reset(); }

  // A failed read is reported but does not stop the test; the caller then gets an all-zero state,
  // so later mismatches may only be a consequence of it.
  ZavScrollState Bar(ZavHwnd h, int bar) {
    ZavScrollState s{};
    EXPECT_EQ(ZavGetScrollState(h, bar, &s), 1) << "bar " << bar;
    return s;
  }
  // Everything a wrapper may change, for "nothing changed" checks.
  std::vector<int32_t> Snapshot() {
    // Five values for each of three bars, 15 in all, always in the same order, so two snapshots
    // can be compared directly.
    std::vector<int32_t> out;
    for (int bar : {0, 1}) {
      const ZavScrollState s = Bar(window, bar);
      out.insert(out.end(), {s.min, s.max, s.pos, s.visible, s.arrows});
    }
    const ZavScrollState c = Bar(control, 2);
    out.insert(out.end(), {c.min, c.max, c.pos, c.visible, c.arrows});
    return out;
  }

  // Must stay declared before the control, whose initializer uses it as parent; members are
  // destroyed in reverse, so the control goes first.
  OwnedWindow window{ZavCreateWindow("ScrollHost", "scrolling", RecordingProc, nullptr)};
  OwnedWindow control{ZavCreateScrollBar(window, 7)};
};

// Puts max in the high word and min in the low word. The cast through uint16_t matters for
// negative values: -5 must become 0xFFFB, as a sign-extended 0xFFFFFFFB would overwrite max in the
// OR.
int32_t Pack(int16_t min, int16_t max) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(max)) << 16) |
                              static_cast<uint16_t>(min));
}

TEST_F(ScrollWrappersTest, RangeIsUnpackedAndPackedPerType) {
  ASSERT_NE(window.get(), nullptr);
  ASSERT_NE(control.get(), nullptr);
  for (int16_t type : {0, 1, 2}) {
    const ZavHwnd h = type == 2 ? control.get() : window.get();
    EXPECT_EQ(ZAVSETSCROLLRANGE_C(h, Pack(-5, 10), type), 1) << type;
    const ZavScrollState s = Bar(h, type);
    EXPECT_EQ(s.min, -5) << type;
    EXPECT_EQ(s.max, 10) << type;
    EXPECT_EQ(ZAVGETSCROLLRANGE_C(h, type), 0x000AFFFB) << "max high, min low, not sign-extended";
    EXPECT_EQ(ZAVSETSCROLLRANGE_C(h, Pack(3, 30000), type), 1);
    EXPECT_EQ(ZAVGETSCROLLRANGE_C(h, type), Pack(3, 30000));
    EXPECT_EQ(Bar(h, type).pos, 3) << "the position stays inside the range";
  }
  // The two bars of the window are kept apart.
  EXPECT_EQ(ZAVSETSCROLLRANGE_C(window, Pack(0, 50), 1), 1);
  // Still the maximum from the loop's last call for type 0; the call on bar 1 must not touch it.
  EXPECT_EQ(Bar(window, 0).max, 30000);
  EXPECT_EQ(Bar(window, 1).max, 50);
}

TEST_F(ScrollWrappersTest, BadTypesDoNothingAndReturnZero) {
  // Ranges that differ from the 1 to 2 tried below, so a wrongly accepted call would alter the
  // snapshot.
  ZAVSETSCROLLRANGE_C(window, Pack(0, 40), 0);
  ZAVSETSCROLLRANGE_C(control, Pack(0, 40), 2);
  const std::vector<int32_t> before = Snapshot();
  for (int16_t type : {int16_t{4}, int16_t{-1}, int16_t{100}, int16_t{-32768}}) {
    for (ZavHwnd h : {window.get(), control.get()}) {
      EXPECT_EQ(ZAVSETSCROLLRANGE_C(h, Pack(1, 2), type), 0) << type;
      EXPECT_EQ(ZAVGETSCROLLRANGE_C(h, type), 0) << type;
      EXPECT_EQ(ZAVSETSCROLLPOS_C(h, 5, type), 0) << type;
      EXPECT_EQ(ZAVGETSCROLLPOS_C(h, type), 0) << type;
      EXPECT_EQ(ZAVENABLESCROLL_C(h, type), 0) << type;
      EXPECT_EQ(ZAVDISABLESCROLL_C(h, type), 0) << type;
      EXPECT_EQ(ZAVSHOWSCROLL_C(h, type), 0) << type;
      EXPECT_EQ(ZAVHIDESCROLL_C(h, type), 0) << type;
    }
  }
  // Type 3 (both bars) is refused by the range and position wrappers.
  EXPECT_EQ(ZAVSETSCROLLRANGE_C(window, Pack(1, 2), 3), 0);
  EXPECT_EQ(ZAVGETSCROLLRANGE_C(window, 3), 0);
  EXPECT_EQ(ZAVSETSCROLLPOS_C(window, 5, 3), 0);
  EXPECT_EQ(ZAVGETSCROLLPOS_C(window, 3), 0);
  EXPECT_EQ(Snapshot(), before);
  // The snapshot cannot show a position request sent as a message, so the recorder is checked as
  // well.
  EXPECT_TRUE(Recorder::Get().Of(kWM_HSCROLL).empty());
  EXPECT_TRUE(Recorder::Get().Of(kWM_VSCROLL).empty());
}

TEST_F(ScrollWrappersTest, SetPosReachesTheWindowProcedureAsAThumbDrop) {
  ZAVSETSCROLLRANGE_C(window, Pack(0, 100), 0);
  ZAVSETSCROLLRANGE_C(window, Pack(0, 100), 1);
  const struct {
    int16_t type;
    int32_t pos;
    uint32_t msg;
    intptr_t lParam;
  } cases[] = {
      {0, 42, kWM_HSCROLL, 42},
      {1, 7, kWM_VSCROLL, 7},
      {0, 0x12345, kWM_HSCROLL, 0x2345},  // the low 16 bits only
      {1, -1, kWM_VSCROLL, 0xFFFF},       // high word 0, not sign-extended
  };
  for (const auto &c : cases) {
    // Leaves only this case's message, so the count of exactly one holds for each case.
    Recorder::Get().messages.clear();
    EXPECT_EQ(ZAVSETSCROLLPOS_C(window, c.pos, c.type), 1);
    const std::vector<Received> got = Recorder::Get().Of(c.msg);
    // Fatal, because indexing got[0] below needs an element.
    ASSERT_EQ(got.size(), 1u) << c.pos;
    EXPECT_EQ(got[0].hwnd, window.get());
    EXPECT_EQ(got[0].wParam, 4u) << "SB_THUMBPOSITION";
    EXPECT_EQ(got[0].lParam, c.lParam);
  }
  // The position itself is the procedure's business: nothing set it.
  EXPECT_EQ(ZAVGETSCROLLPOS_C(window, 0), 0);
  EXPECT_EQ(ZAVGETSCROLLPOS_C(window, 1), 0);
}

TEST_F(ScrollWrappersTest, ControlPositionIsSetDirectlyAndReadSignExtended) {
  ZAVSETSCROLLRANGE_C(control, Pack(-100, 100), 2);
  EXPECT_EQ(ZAVSETSCROLLPOS_C(control, 60, 2), 1);
  EXPECT_EQ(Bar(control, 2).pos, 60);
  EXPECT_EQ(ZAVGETSCROLLPOS_C(control, 2), 60);
  // 0xFFB5 is 65461, and 65461 - 65536 = -75. That lies within -100 to 100, so the range limit
  // does not disguise the conversion.
  EXPECT_EQ(ZAVSETSCROLLPOS_C(control, 0x1FFB5, 2), 1);  // low 16 bits: -75
  EXPECT_EQ(ZAVGETSCROLLPOS_C(control, 2), -75);
  EXPECT_EQ(ZAVSETSCROLLPOS_C(control, 500, 2), 1);
  EXPECT_EQ(ZAVGETSCROLLPOS_C(control, 2), 100) << "kept inside the range";
  EXPECT_TRUE(Recorder::Get().Of(kWM_HSCROLL).empty());
  // A window that is no scroll-bar control has no bar of type 2.
  EXPECT_EQ(ZAVSETSCROLLPOS_C(window, 5, 2), 1);
  // The setter's 1 means that the type code was accepted, not that a bar was changed.
  EXPECT_EQ(ZAVGETSCROLLPOS_C(window, 2), 0);
}

TEST_F(ScrollWrappersTest, ShowHideEnableDisableByType) {
  ZAVSETSCROLLRANGE_C(window, Pack(0, 10), 0);
  ZAVSETSCROLLRANGE_C(window, Pack(0, 10), 1);
  // The flags name the bars a type must affect. Type 3 means both bars of the window and leaves
  // the control alone.
  const struct {
    int16_t type;
    bool horz, vert, ctl;
  } cases[] = {{0, true, false, false}, {1, false, true, false},
               {2, false, false, true}, {3, true, true, false}};
  for (const auto &c : cases) {
    // All cases share one fixture, so every bar is first made visible and enabled again; otherwise
    // the previous case's hidden bars would spoil the checks.
    EXPECT_EQ(ZAVSHOWSCROLL_C(window, 0), 1);
    EXPECT_EQ(ZAVSHOWSCROLL_C(window, 1), 1);
    EXPECT_EQ(ZAVSHOWSCROLL_C(control, 2), 1);
    EXPECT_EQ(ZAVENABLESCROLL_C(window, 3), 1);
    EXPECT_EQ(ZAVENABLESCROLL_C(control, 2), 1);
    const ZavHwnd h = c.type == 2 ? control.get() : window.get();
    EXPECT_EQ(ZAVHIDESCROLL_C(h, c.type), 1);
    EXPECT_EQ(ZAVDISABLESCROLL_C(h, c.type), 1);
    EXPECT_EQ(Bar(window, 0).visible, c.horz ? 0 : 1) << c.type;
    EXPECT_EQ(Bar(window, 1).visible, c.vert ? 0 : 1) << c.type;
    EXPECT_EQ(Bar(control, 2).visible, c.ctl ? 0 : 1) << c.type;
    // The state reads 3 after disabling and 0 after enabling.
    EXPECT_EQ(Bar(window, 0).arrows, c.horz ? 3 : 0) << c.type;
    EXPECT_EQ(Bar(window, 1).arrows, c.vert ? 3 : 0) << c.type;
    EXPECT_EQ(Bar(control, 2).arrows, c.ctl ? 3 : 0) << c.type;
  }
  // The last case, type 3, left both window bars hidden, so this single call has to bring both
  // back.
  EXPECT_EQ(ZAVSHOWSCROLL_C(window, 3), 1);
  EXPECT_EQ(Bar(window, 0).visible, 1);
  EXPECT_EQ(Bar(window, 1).visible, 1);
}

TEST_F(ScrollWrappersTest, HandleThatIsNoWindowChangesNothing) {
  // Held as a plain handle because the test destroys the window itself and then goes on using the
  // stale value.
  const ZavHwnd gone = ZavCreateWindow("ScrollHost", "gone", nullptr, nullptr);
  ASSERT_EQ(ZavDestroyWindow(gone), 1);
  EXPECT_EQ(ZavIsWindow(gone), 0);
  ZavScrollState s{};
  EXPECT_EQ(ZavGetScrollState(gone, 0, &s), 0);
  // Setters still return 1 for a valid type on a dead handle, while getters return 0, so a caller
  // cannot detect a missing window from a setter's result.
  EXPECT_EQ(ZAVSETSCROLLRANGE_C(gone, Pack(0, 5), 0), 1);
  EXPECT_EQ(ZAVGETSCROLLRANGE_C(gone, 0), 0);
  EXPECT_EQ(ZAVSETSCROLLPOS_C(gone, 3, 1), 1);
  EXPECT_EQ(ZAVGETSCROLLPOS_C(gone, 1), 0);
  EXPECT_EQ(ZAVHIDESCROLL_C(nullptr, 3), 1);
}

}  // namespace
}  // namespace zav::test::scroll_wrappers_test
