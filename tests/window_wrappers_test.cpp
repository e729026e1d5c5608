// The window, resource, colour and help wrappers against the headless
// layer: show states, the topmost flag and the z-order read back, the
// colour dialog and help through the user hook, and the memory figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "window_support.h"

namespace zav::test::window_wrappers_test {
namespace {

TEST(WindowWrappersTest, ShowStatesAndIconic) {
  OwnedWindow w{ZavCreateWindow("ShowHost", "show me", nullptr, nullptr)};
  // Kept for the last check: the window's own width has to survive being minimized and maximized
  // in between.
  const ZavWindowState start = State(w);
  EXPECT_EQ(start.visible, 0);
  EXPECT_EQ(ZAVISWINDOWICON_C(w), 0);

  EXPECT_EQ(ZAVMINWINDOW_C(w), 1);
  // A minimized window counts as visible and iconic at once, so minimizing also shows a window
  // that was created hidden.
  EXPECT_EQ(State(w).visible, 1);
  EXPECT_EQ(State(w).iconic, 1);
  EXPECT_NE(ZAVISWINDOWICON_C(w), 0);

  EXPECT_EQ(ZAVMAXWINDOW_C(w), 1);
  ZavWindowState s = State(w);
  // Maximizing a minimized window clears the iconic state; the two states do not add up.
  EXPECT_EQ(s.iconic, 0);
  EXPECT_EQ(s.zoomed, 1);
  EXPECT_EQ(ZAVISWINDOWICON_C(w), 0);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 0);
  EXPECT_EQ(s.right, 1024) << "the whole screen";
  EXPECT_EQ(s.bottom, 768);

  EXPECT_EQ(ZAVNORMALWINDOW_C(w), 1);
  s = State(w);
  EXPECT_EQ(s.zoomed, 0);
  EXPECT_EQ(s.iconic, 0);
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(s.right - s.left, start.right - start.left) << "back to its own size";
}

TEST(WindowWrappersTest, ScreenSizeIsTheHostsToSet) {
  ZavSetScreenSize(640, 480);
  OwnedWindow w{ZavCreateWindow("ShowHost", "small screen", nullptr, nullptr)};
  ZAVMAXWINDOW_C(w);
  EXPECT_EQ(State(w).right, 640);
  EXPECT_EQ(State(w).bottom, 480);
  // Back to the default for later tests. The window is still maximized and its right edge becomes
  // 1024 without another call, so a maximized window follows the current screen size.
  ZavSetScreenSize(0, 0);
  EXPECT_EQ(State(w).right, 1024);
}

TEST(WindowWrappersTest, TopmostIsNeverTakenAwayAndRaisingKeepsTheBands) {
  OwnedWindow a{ZavCreateWindow("ZHost", "a", nullptr, nullptr)};
  OwnedWindow b{ZavCreateWindow("ZHost", "b", nullptr, nullptr)};
  OwnedWindow c{ZavCreateWindow("ZHost", "c", nullptr, nullptr)};
  // A lower zorder is nearer to the top and 0 is the topmost place. Creating a, b and c in turn
  // therefore leaves c in front.
  EXPECT_LT(State(c).zorder, State(b).zorder) << "a new window comes on top";
  EXPECT_LT(State(b).zorder, State(a).zorder);

  const ZavWindowState before = State(a);
  EXPECT_EQ(ZAVWINALWAYSTOP_C(a), 1);
  const ZavWindowState after = State(a);
  EXPECT_EQ(after.topmost, 1);
  EXPECT_EQ(after.zorder, 0);
  EXPECT_EQ(after.left, before.left) << "neither moved";
  EXPECT_EQ(after.right, before.right) << "nor sized";

  // Raising b lifts it to the top of the ordinary windows only: the order becomes a, b, c, with a
  // kept in front by its topmost flag. b gains no flag from being raised.
  EXPECT_EQ(ZAVBRINGWINDOWTOP_C(b), 1);
  EXPECT_LT(State(a).zorder, State(b).zorder) << "the topmost window stays above";
  EXPECT_LT(State(b).zorder, State(c).zorder);
  EXPECT_EQ(State(b).topmost, 0);

  // Each wrapper that could plausibly clear the flag runs on a window that already has it,
  // including a second request for topmost.
  EXPECT_EQ(ZAVWINALWAYSTOP_C(a), 1);
  EXPECT_EQ(ZAVBRINGWINDOWTOP_C(a), 1);
  EXPECT_EQ(ZAVNORMALWINDOW_C(a), 1);
  EXPECT_EQ(State(a).topmost, 1) << "no wrapper removes the flag";
}

TEST(WindowWrappersTest, FindWindowByClassAndTitle) {
  OwnedWindow a{ZavCreateWindow("FindHost", "first", nullptr, nullptr)};
  OwnedWindow b{ZavCreateWindow("FindHost", "second", nullptr, nullptr)};
  EXPECT_EQ(ZAVFINDWINDOW_C("FindHost", "first"), a.get());
  EXPECT_EQ(ZAVFINDWINDOW_C("findhost", "second"), b.get()) << "class without case";
  EXPECT_EQ(ZAVFINDWINDOW_C("FindHost", "FIRST"), nullptr) << "title exactly";
  // With no title given, both windows match the class and the one higher in the z-order wins, here
  // b as the newer.
  EXPECT_EQ(ZAVFINDWINDOW_C("FindHost", nullptr), b.get()) << "the top one";
  EXPECT_EQ(ZAVFINDWINDOW_C(nullptr, "first"), a.get());
  EXPECT_EQ(ZAVFINDWINDOW_C("NoSuchClass", nullptr), nullptr);
  // The window is destroyed early through its raw handle. The destructor of `b` will try again,
  // which the layer answers with 0, as handles are not reused.
  const ZavHwnd gone = b.get();
  ZavDestroyWindow(gone);
  EXPECT_EQ(ZAVFINDWINDOW_C("FindHost", "second"), nullptr);
}

TEST(WindowWrappersTest, HandleThatIsNoWindowStillAnswersOne) {
  const ZavHwnd gone = ZavCreateWindow("ShowHost", "", nullptr, nullptr);
  ZavDestroyWindow(gone);
  // These wrappers answer 1 even for a dead handle, so their result says nothing about success. A
  // caller that has to know must ask ZavGetWindowState, which returns 0 below.
  EXPECT_EQ(ZAVNORMALWINDOW_C(gone), 1);
  EXPECT_EQ(ZAVMAXWINDOW_C(gone), 1);
  EXPECT_EQ(ZAVMINWINDOW_C(gone), 1);
  EXPECT_EQ(ZAVWINALWAYSTOP_C(gone), 1);
  EXPECT_EQ(ZAVBRINGWINDOWTOP_C(gone), 1);
  EXPECT_EQ(ZAVISWINDOWICON_C(gone), 0);
  ZavWindowState s{};
  EXPECT_EQ(ZavGetWindowState(gone, &s), 0);
}

TEST(ColorDialogTest, ConfirmedCancelledAndWithoutUser) {
  OwnedWindow owner{ZavCreateWindow("PaintHost", "", nullptr, nullptr)};
  {
    ScriptedUser user;
    // Confirms with a colour whose top byte is set. The wrapper must mask it off: 0xFF123456 comes
    // back as 0x00123456, which keeps a chosen colour from ever being negative.
    user.act = [](ZavUserEvent &e) -> int32_t {
      if (e.kind != ZAV_USER_COLOR) return 0;
      e.color = 0xFF123456;  // the top byte is no part of a colour
      return 1;
    };
    EXPECT_EQ(ZAVCOLORDLG_C(owner, 0x00ABCDEF), 0x00123456);
    ASSERT_EQ(user.asked.size(), 1u);
    EXPECT_EQ(user.asked[0].kind, ZAV_USER_COLOR);
    EXPECT_EQ(user.asked[0].window, owner.get());
    EXPECT_EQ(user.asked[0].color, 0x00ABCDEFu) << "starts at the host's colour";

    user.act = [](ZavUserEvent &) { return 0; };
    EXPECT_EQ(ZAVCOLORDLG_C(owner, 0x00FFFFFF), -1);
    // Confirms without touching the colour, so the starting one is returned. White with its top
    // byte clear is 16777215; unmasked as 0xFFFFFFFF it would be read as -1, the sign of a
    // cancelled dialog.
    user.act = [](ZavUserEvent &e) -> int32_t { return e.kind == ZAV_USER_COLOR; };
    EXPECT_EQ(ZAVCOLORDLG_C(owner, 0x00FFFFFF), 0x00FFFFFF) << "white is a colour, not -1";
  }
  EXPECT_EQ(ZAVCOLORDLG_C(owner, 0x0000FF00), -1) << "no user: cancelled";
}

TEST(HelpTest, CommandsReachTheUserAndFailWithoutOne) {
  OwnedWindow w{ZavCreateWindow("HelpHost", "", nullptr, nullptr)};
  {
    ScriptedUser user;
    std::string key;
    user.act = [&key](ZavUserEvent &e) -> int32_t {
      // The data of command 0x105 is a pointer to text. It is copied during the call because the
      // record in `asked` keeps only the number, and nothing here promises that the text outlives
      // the call.
      if (e.command == 0x105) key = reinterpret_cast<const char *>(e.data);
      return e.kind == ZAV_USER_HELP ? 1 : 0;
    };
    EXPECT_EQ(ZAVWINHELPONSEARCH_C(w, "app.hlp"), 1);
    EXPECT_EQ(ZAVWINHELPONHELP_C(w), 1);
    EXPECT_EQ(ZAVWINHELPCONTENT_C(w, "app.hlp"), 1);
    EXPECT_EQ(ZAVWINHELPCLOSE_C(w, "app.hlp"), 1);
    // In the order of the four calls above, as entry i is compared with question i.
    const struct {
      std::string file;
      uint32_t command;
    } want[] = {{"app.hlp", 0x105}, {"", 4}, {"app.hlp", 3}, {"app.hlp", 2}};
    ASSERT_EQ(user.asked.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(user.asked[i].kind, ZAV_USER_HELP);
      EXPECT_EQ(user.asked[i].window, w.get());
      EXPECT_EQ(user.asked[i].name, want[i].file);
      EXPECT_EQ(user.asked[i].command, want[i].command);
      // Command 0x105 carries a pointer, whose value cannot be predicted; the other three carry no
      // data at all.
      if (want[i].command != 0x105) {
        EXPECT_EQ(user.asked[i].data, 0u);
      }
    }
    EXPECT_EQ(key, "") << "the search starts from an empty key";
    // A user who answers 0 makes the wrapper report failure, the same result as having no user at
    // all.
    user.act = [](ZavUserEvent &) { return 0; };
    EXPECT_EQ(ZAVWINHELPCONTENT_C(w, "missing.hlp"), 0);
  }
  EXPECT_EQ(ZAVWINHELPCONTENT_C(w, "app.hlp"), 0);
  EXPECT_EQ(ZAVWINHELPONHELP_C(w), 0);
}

TEST(ResourcesTest, FiguresComeFromTheKernel) {
  for (int16_t kind : {0, 1, 2}) {
    const int32_t pct = ZAVFREESYSRESOURCE_C(kind);
    EXPECT_GT(pct, 0) << "a running machine has memory available";
    EXPECT_LE(pct, 100);
  }
  const uint32_t bytes = ZAVFREESPACE_C(0);
  EXPECT_GT(bytes, 1024u * 1024u);
  // Against the kernel's own figure (capped at 32 bits), within what a
  // running system frees or takes meanwhile.
  FILE *f = std::fopen("/proc/meminfo", "r");
  ASSERT_NE(f, nullptr);
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, "MemAvailable:", 13) == 0) kb = std::strtoull(line + 13, nullptr, 10);
  std::fclose(f);
  // The wrapper's result has 32 bits, so the expected figure is capped likewise: 8388608 kB
  // available is 8589934592 bytes and becomes 4294967295.
  const unsigned long long want = std::min(kb * 1024, 0xFFFFFFFFull);
  const unsigned long long slack = 256ull * 1024 * 1024;
  // The slack is added on either side rather than subtracted, because unsigned values would wrap
  // on a machine with less than 256 MiB available. It is 64 bits wide, so `bytes + slack` cannot
  // overflow either.
  EXPECT_LE(bytes, want + slack);
  EXPECT_GE(bytes + slack, want);
}

}  // namespace
}  // namespace zav::test::window_wrappers_test
