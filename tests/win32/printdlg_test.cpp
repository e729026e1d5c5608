// The printer dialog on Windows: printers of a WIN.INI the test writes into
// the Wine prefix, a test thread that finds the dialog, selects a printer
// (moving the caret), presses Setup and OK or Cancel as a user would, and
// the test's stand-in driver ZAVDRV.DRV whose setup the user hook answers
// with portrait, landscape or cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop.h"
#include "zavlib.h"

namespace zav::win32_printdlg_test {
namespace {

namespace desk = test::desktop;

constexpr int kOk = 1, kCancel = 2, kSetup = 3, kList = 4;

struct Script {
  std::string pick;  // the list text to select
  bool setup = false;
  int finish = kOk;  // 0: leave the dialog open
  std::vector<std::string> items;  // what the list showed
};

void Play(void *dialog, void *ctx) {
  auto *script = static_cast<Script *>(ctx);
  for (int i = 0; i < desk::ItemCount(dialog, kList); ++i) {
    script->items.push_back(desk::ItemText(dialog, kList, i));
    if (script->items.back() == script->pick) desk::SelectItem(dialog, kList, i);
  }
  if (script->setup) desk::Click(dialog, kSetup);
  if (script->finish != 0) desk::Click(dialog, script->finish);
}

struct DriverUser {
  int32_t answer = 0;
  int calls = 0;
  std::string device, port;
};

int32_t AnswerSetup(void *ctx, ZavUserEvent *event) {
  auto *user = static_cast<DriverUser *>(ctx);
  if (event->kind != ZAV_USER_DRIVER_SETUP) return 0;
  ++user->calls;
  user->device = event->name != nullptr ? event->name : "";
  user->port = event->detail != nullptr ? event->detail : "";
  return user->answer;
}

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_device_ = desk::RealProfile("windows", "device");
    desk::WriteRealProfile("devices", "Zav Laser", "ZAVDRV,LPT1:");
    desk::WriteRealProfile("devices", "Zav Plotter", "ZAVDRV,COM2:");
    desk::WriteRealProfile("windows", "device", "Zav Plotter,ZAVDRV,COM2:");
    const char *old = std::getenv("ZAVLIB_MODULE_PATH");
    saved_path_ = old != nullptr ? old : "";
    had_path_ = old != nullptr;
    setenv("ZAVLIB_MODULE_PATH", ZAV_DRIVER_DIR, 1);
    owner_ = ZavCreateWindow("ZavTestPrintOwner", "print owner", nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    ZavSetUserHook(AnswerSetup, &user_);
  }
  void TearDown() override {
    ZavSetUserHook(nullptr, nullptr);
    ZavDestroyWindow(owner_);
    desk::WriteRealProfile("devices", "Zav Laser", nullptr);
    desk::WriteRealProfile("devices", "Zav Plotter", nullptr);
    desk::WriteRealProfile("devices", "Zav Spooled", nullptr);
    desk::WriteRealProfile("windows", "device",
                           saved_device_.empty() ? nullptr : saved_device_.c_str());
    if (had_path_)
      setenv("ZAVLIB_MODULE_PATH", saved_path_.c_str(), 1);
    else
      unsetenv("ZAVLIB_MODULE_PATH");
  }
  int32_t Run(Script *script, void (*play)(void *, void *) = Play) {
    desk::DialogPlayer player("Print", play, script);
    const int32_t result = ZAVPRINTSETUPDLG_C(owner_, 0);
    EXPECT_TRUE(player.Played()) << "the dialog was never seen";
    return result;
  }
  // The printers and the default printer are the prefix's: one test at a time.
  desk::SharedLock lock_{"ZavPrintDialogTest"};
  ZavHwnd owner_ = nullptr;
  DriverUser user_;
  std::string saved_device_, saved_path_;
  bool had_path_ = false;
};

// The dialog is a resource of ZAVLIB.DLL, found by its name in any case,
// with the layout the dialog procedure expects.
TEST(PrintDialogResource, TheDllHoldsTheDialog) {
  const HMODULE dll = LoadLibraryExA(ZAV_SHARED_LIBRARY, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(dll, nullptr);
  for (const char *name : {"ZAVPRINTDLG", "ZavPrintDlg", "zavprintdlg"})
    EXPECT_NE(FindResourceA(dll, name, RT_DIALOG), nullptr) << name;
  HRSRC res = FindResourceA(dll, "ZavPrintDlg", RT_DIALOG);
  ASSERT_NE(res, nullptr);
  const auto *words = static_cast<const WORD *>(LockResource(LoadResource(dll, res)));
  ASSERT_NE(words, nullptr);
  DLGTEMPLATE head;
  std::memcpy(&head, words, sizeof head);
  EXPECT_EQ(head.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                                           DS_SETFONT));
  EXPECT_EQ(head.cdit, 5);
  EXPECT_EQ(head.x, 0);
  EXPECT_EQ(head.y, 0);
  EXPECT_EQ(head.cx, 185);
  EXPECT_EQ(head.cy, 117);
  // Then no menu, the dialog class, the caption, the font's size and name.
  const WORD *p = words + sizeof head / sizeof(WORD);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0);
  p += 2;
  auto text = [&p] {
    std::string s;
    for (; *p != 0; ++p) s += static_cast<char>(*p);
    ++p;
    return s;
  };
  EXPECT_EQ(text(), "Print");
  EXPECT_EQ(*p++, 8);
  EXPECT_EQ(text(), "MS Sans Serif");
  FreeLibrary(dll);
}

TEST_F(PrintDialogTest, SetupOrientationIsTheResult) {
  const struct {
    int32_t answer;  // the driver's setup: 1 portrait, 2 landscape, 0 cancel
    int32_t result;
  } cases[] = {{1, 1}, {2, 2}, {0, 0}};
  for (const auto &c : cases) {
    user_ = DriverUser{c.answer, 0, "", ""};
    Script script{"Zav Laser on LPT1", true, kOk, {}};
    EXPECT_EQ(Run(&script), c.result) << c.answer;
    EXPECT_EQ(user_.calls, 1) << c.answer;
    EXPECT_EQ(user_.device, "Zav Laser");
    EXPECT_EQ(user_.port, "LPT1") << "the port without its last character";
    EXPECT_EQ(desk::RealProfile("windows", "device"), "Zav Laser,ZAVDRV,LPT1:");
    desk::WriteRealProfile("windows", "device", "Zav Plotter,ZAVDRV,COM2:");
  }
}

TEST_F(PrintDialogTest, ListsThePrintersAndOkWritesTheDefault) {
  Script script{"Zav Plotter on COM2", false, kOk, {}};
  desk::WriteRealProfile("windows", "device", "Zav Laser,ZAVDRV,LPT1:");
  EXPECT_EQ(Run(&script), 0) << "no setup was confirmed";
  EXPECT_EQ(user_.calls, 0);
  bool laser = false, plotter = false;
  for (const std::string &item : script.items) {
    laser = laser || item == "Zav Laser on LPT1";
    plotter = plotter || item == "Zav Plotter on COM2";
  }
  EXPECT_TRUE(laser && plotter) << "listed: " << script.items.size();
  EXPECT_EQ(desk::RealProfile("windows", "device"), "Zav Plotter,ZAVDRV,COM2:");
}

TEST_F(PrintDialogTest, CancelWritesNothingButKeepsAConfirmedSetup) {
  user_ = DriverUser{2, 0, "", ""};
  Script script{"Zav Laser on LPT1", true, kCancel, {}};
  EXPECT_EQ(Run(&script), 2);
  EXPECT_EQ(user_.calls, 1);
  EXPECT_EQ(desk::RealProfile("windows", "device"), "Zav Plotter,ZAVDRV,COM2:");
}

// A printer without a driver module goes to the system's driver setup; this
// prefix has no such printer, so that setup fails and leaves the confirmed
// landscape of the first printer as it was.
TEST_F(PrintDialogTest, PrinterWithoutDriverModuleKeepsTheConfirmedSetup) {
  desk::WriteRealProfile("devices", "Zav Spooled", "NODRIVER,LPT2:");
  user_ = DriverUser{2, 0, "", ""};
  Script script{"Zav Laser on LPT1", true, kOk, {}};
  // Setup on the first printer, then on the second, then OK.
  auto play = [](void *dialog, void *ctx) {
    auto *first = static_cast<Script *>(ctx);
    Script second{"Zav Spooled on LPT2", true, kOk, {}};
    first->finish = 0;
    Play(dialog, first);
    Play(dialog, &second);
  };
  EXPECT_EQ(Run(&script, play), 2);
  EXPECT_EQ(user_.calls, 1) << "no driver module answered the second setup";
  EXPECT_EQ(desk::RealProfile("windows", "device"), "Zav Spooled,NODRIVER,LPT2:");
}

}  // namespace
}  // namespace zav::win32_printdlg_test
