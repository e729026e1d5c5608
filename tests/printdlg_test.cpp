// The printer dialog driven through the user hook: a WIN.INI written by the
// test (ZAVLIB_WININI in a temp folder), the stand-in driver ZAVDRV.DRV
// (ZAVLIB_MODULE_PATH), and a script of what the user does in each dialog.
#include "printdlg.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "testing.h"
#include "zavlib.h"

namespace printdlg_test {
namespace {

namespace fs = std::filesystem;

constexpr int kOk = 1, kCancel = 2, kSetup = 3, kList = 4;

const char kThreePrinters[] =
    "; printers of the test\r\n"
    "[devices]\r\n"
    "Laser=ZAVDRV,LPT1:\r\n"
    "Plotter=ZAVDRV,COM1:,COM2:\r\n"
    "Odd=ZAVDRV\r\n"
    "\r\n"
    "[windows]\r\n"
    "device=Plotter,ZAVDRV,COM1:,COM2:\r\n";

// What the user saw when a dialog came up.
struct Seen {
  std::string caption, name;
  std::vector<std::string> items;
  int cursel = -2;
  ZavWindowState state{};
};

// The user: for each dialog, in order, what it sees is kept and its actions
// run; each driver setup is answered from `answers` (0 cancels) and what the
// driver showed is kept.
struct User {
  std::mutex mutex;
  std::vector<std::function<void(ZavHwnd)>> dialogs;  // one per dialog, in order
  size_t next_dialog = 0;
  std::vector<Seen> seen;
  std::vector<int32_t> answers;
  size_t next_answer = 0;
  std::vector<std::string> setups;  // "device|port|current orientation"

  static int32_t Hook(void *ctx, ZavUserEvent *e) {
    User &u = *static_cast<User *>(ctx);
    if (e->kind == ZAV_USER_DIALOG) {
      Seen s;
      s.name = e->name != nullptr ? e->name : "";
      ZavGetWindowState(e->window, &s.state);
      s.caption = s.state.title;
      const ZavHwnd list = ZavGetDlgItem(e->window, kList);
      for (int32_t i = 0; i < ZavListBoxCount(list); ++i) {
        char text[512];
        ZavListBoxText(list, i, text, sizeof text);
        s.items.push_back(text);
      }
      s.cursel = ZavListBoxCurSel(list);
      std::function<void(ZavHwnd)> act;
      {
        std::lock_guard<std::mutex> guard(u.mutex);
        u.seen.push_back(s);
        if (u.next_dialog < u.dialogs.size()) act = u.dialogs[u.next_dialog++];
      }
      if (act) act(e->window);
      return 0;
    }
    if (e->kind == ZAV_USER_DRIVER_SETUP) {
      std::lock_guard<std::mutex> guard(u.mutex);
      u.setups.push_back(std::string(e->name ? e->name : "(null)") + "|" +
                         (e->detail ? e->detail : "(null)") + "|" + std::to_string(e->orientation));
      return u.next_answer < u.answers.size() ? u.answers[u.next_answer++] : 0;
    }
    return 0;
  }
};

// The driver's own record of its last call.
class Driver {
 public:
  Driver() : module_(LoadLibrary("ZAVDRV.DRV")) {
    if (module_ < 32) return;
    Take(GetProcAddress(module_, "StandinLastCall"), &last_);
    Take(GetProcAddress(module_, "StandinReset"), &reset_);
    if (reset_ != nullptr) reset_();
  }
  ~Driver() {
    if (module_ >= 32) FreeLibrary(module_);
  }
  bool loaded() const { return last_ != nullptr && reset_ != nullptr; }
  std::string LastCall() const { return last_(); }

 private:
  template <class Fn>
  static void Take(FARPROC proc, Fn *slot) {
    std::memcpy(slot, &proc, sizeof proc);
  }
  HINSTANCE module_;
  const char *(*last_)() = nullptr;
  void (*reset_)() = nullptr;
};

class PrintDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("zav_printdlg_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    win_ini_ = dir_ / "win.ini";
    setenv("ZAVLIB_WININI", win_ini_.c_str(), 1);
    setenv("ZAVLIB_MODULE_PATH", (std::string(ZAV_DRIVER_DIR) + ":" + dir_.string()).c_str(), 1);
    driver_ = std::make_unique<Driver>();
    ASSERT_TRUE(driver_->loaded()) << "no stand-in driver in " << ZAV_DRIVER_DIR;
    modules_ = zav::testing::LoadedModules();
    blocks_ = zav::testing::LiveBlocks();
    owner_ = ZavCreateWindow("HostFrame", "Host", nullptr, nullptr);
    ZavSetUserHook(&User::Hook, &user_);
  }
  void TearDown() override {
    ZavSetUserHook(nullptr, nullptr);
    ZavDestroyWindow(owner_);
    EXPECT_EQ(zav::testing::LoadedModules(), modules_) << "a driver was left loaded";
    EXPECT_EQ(zav::testing::LiveBlocks(), blocks_) << "a block was left alive";
    driver_.reset();
    unsetenv("ZAVLIB_MODULE_PATH");
    unsetenv("ZAVLIB_WININI");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void WriteIni(const std::string &text) { std::ofstream(win_ini_, std::ios::binary) << text; }
  std::string Ini() {
    std::ifstream in(win_ini_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Device() {
    char buf[400];
    ZAVGETPROFILESTR_C("windows", "device", "(none)", buf, sizeof buf);
    return buf;
  }
  // A dialog in which the user moves to item `index` (-1: stays), presses
  // Setup `setups` times, then `last` (OK or Cancel).
  static std::function<void(ZavHwnd)> Act(int index, int setups, int last) {
    return [=](ZavHwnd dlg) {
      if (index >= 0) ZavListBoxSetCurSel(ZavGetDlgItem(dlg, kList), index);
      for (int i = 0; i < setups; ++i) ZavPressButton(dlg, kSetup);
      ZavPressButton(dlg, last);
    };
  }

  fs::path dir_, win_ini_;
  std::unique_ptr<Driver> driver_;
  int modules_ = 0;
  int blocks_ = 0;
  ZavHwnd owner_ = nullptr;
  User user_;
};

TEST_F(PrintDlgTest, ListsThePrintersAndSelectsTheDefault) {
  WriteIni(kThreePrinters);
  user_.dialogs = {Act(-1, 0, kOk)};
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0);  // OK without Setup
  ASSERT_EQ(user_.seen.size(), 1u);
  const Seen &s = user_.seen[0];
  EXPECT_EQ(s.name, "ZavPrintDlg");
  EXPECT_EQ(s.caption, "Print");
  EXPECT_EQ(s.items,
            (std::vector<std::string>{"Laser on LPT1", "Plotter on COM1:,COM2", "Odd on "}));
  EXPECT_EQ(s.cursel, 1);
  // OK rewrote the default with both ports and nothing else in the file.
  EXPECT_EQ(Device(), "Plotter,ZAVDRV,COM1:,COM2:");
  EXPECT_EQ(Ini(), kThreePrinters);
}

TEST_F(PrintDlgTest, TheDialogsControlsAndPlace) {
  WriteIni(kThreePrinters);
  ZavHwnd controls[5] = {};
  ZavWindowState states[5] = {};
  user_.dialogs = {[&](ZavHwnd dlg) {
    for (int id = 1; id <= 4; ++id) {
      controls[id] = ZavGetDlgItem(dlg, id);
      ZavGetWindowState(controls[id], &states[id]);
    }
  }};
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0);
  // Dialog units to pixels: 6/4 across, 13/8 down.
  const struct {
    int id;
    const char *cls, *text;
    int x, y, cx, cy;
  } want[] = {{kOk, "BUTTON", "&OK", 143, 21, 38, 14},
              {kCancel, "BUTTON", "&Cancel", 143, 38, 38, 14},
              {kSetup, "BUTTON", "&Setup...", 143, 79, 38, 14},
              {kList, "LISTBOX", "", 11, 21, 116, 77}};
  const ZavWindowState &dlg = user_.seen.at(0).state;
  for (const auto &w : want) {
    const ZavWindowState &s = states[w.id];
    EXPECT_STRCASEEQ(s.class_name, w.cls) << w.id;
    EXPECT_STREQ(s.title, w.text) << w.id;
    EXPECT_EQ(s.left - dlg.left, w.x * 6 / 4) << w.id;
    EXPECT_EQ(s.top - dlg.top, w.y * 13 / 8) << w.id;
    EXPECT_EQ(s.right - s.left, w.cx * 6 / 4) << w.id;
    EXPECT_EQ(s.bottom - s.top, w.cy * 13 / 8) << w.id;
  }
  EXPECT_EQ(states[kOk].style & 0xF, 1u);  // the default push button
  EXPECT_EQ(states[kCancel].style & 0xF, 0u);
  // 185 x 117 units, centred over the owner (0,0, three quarters of the
  // 1024 x 768 screen).
  EXPECT_EQ(dlg.right - dlg.left, 185 * 6 / 4);
  EXPECT_EQ(dlg.bottom - dlg.top, 117 * 13 / 8);
  EXPECT_EQ(dlg.left, (768 - 185 * 6 / 4) / 2);
  EXPECT_EQ(dlg.top, (576 - 117 * 13 / 8) / 2);
}

TEST_F(PrintDlgTest, TheLastConfirmedSetupCounts) {
  WriteIni(kThreePrinters);
  struct Case {
    const char *what;
    std::vector<int32_t> answers;
    int last;
    int32_t result;
  } cases[] = {
      {"portrait", {1}, kOk, 1},
      {"landscape", {2}, kOk, 2},
      {"portrait, landscape, then cancelled", {1, 2, 0}, kOk, 2},
      {"landscape then portrait", {2, 1}, kOk, 1},
      {"cancelled only", {0}, kOk, 0},
      {"Cancel after a confirmed setup", {2}, kCancel, 2},
  };
  for (const Case &c : cases) {
    WriteIni(kThreePrinters);
    user_.dialogs = {Act(0, static_cast<int>(c.answers.size()), c.last)};
    user_.next_dialog = 0;
    user_.answers = c.answers;
    user_.next_answer = 0;
    user_.setups.clear();
    EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), c.result) << c.what;
    EXPECT_EQ(user_.setups.size(), c.answers.size()) << c.what;
    // Setup acted on the item at the caret (the first printer), the port
    // without its last character; OK made it the default, Cancel did not.
    EXPECT_EQ(user_.setups.at(0).substr(0, 11), "Laser|LPT1|") << c.what;
    EXPECT_EQ(Device(), c.last == kOk ? "Laser,ZAVDRV,LPT1:" : "Plotter,ZAVDRV,COM1:,COM2:")
        << c.what;
  }
  EXPECT_EQ(driver_->LastCall(),
            "window=yes driver=yes device=Laser port=LPT1 mode=7 in=zero out=zero profile=(null)");
}

TEST_F(PrintDlgTest, SetupAndOkActOnTheCaretNotTheSelection) {
  WriteIni(kThreePrinters);
  user_.answers = {2, 1};
  user_.dialogs = {[](ZavHwnd dlg) {
    // The selection stays on the default (item 1); only the caret moves.
    ZavSendMessage(ZavGetDlgItem(dlg, kList), LB_SETCARETINDEX, 2, 0);
    ZavPressButton(dlg, kSetup);  // "Odd": no driver to load
    ZavSendMessage(ZavGetDlgItem(dlg, kList), LB_SETCARETINDEX, 1, 0);
    ZavPressButton(dlg, kSetup);
    ZavSendMessage(ZavGetDlgItem(dlg, kList), LB_SETCARETINDEX, 0, 0);
    ZavPressButton(dlg, kSetup);
    ZavPressButton(dlg, kOk);
  }};
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 1);
  // The driver kept the first confirmed orientation as its setting.
  EXPECT_EQ(user_.setups, (std::vector<std::string>{"Plotter|COM1:,COM2|1", "Laser|LPT1|2"}));
  EXPECT_EQ(user_.seen.at(0).cursel, 1);
  EXPECT_EQ(Device(), "Laser,ZAVDRV,LPT1:");
}

TEST_F(PrintDlgTest, WithoutADefaultTheCaretIsOnTheFirstPrinter) {
  WriteIni("[devices]\nLaser=ZAVDRV,LPT1:\nPlotter=ZAVDRV,COM1:\n[windows]\ndevice=Gone,X,LPT9:\n");
  user_.dialogs = {Act(-1, 0, kOk)};
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0);
  EXPECT_EQ(user_.seen.at(0).cursel, -1);
  EXPECT_EQ(Device(), "Laser,ZAVDRV,LPT1:");
}

TEST_F(PrintDlgTest, NoPrinters) {
  const std::string ini = "[windows]\r\ndevice=Laser,ZAVDRV,LPT1:\r\n";
  WriteIni(ini);
  user_.answers = {1};
  user_.dialogs = {Act(-1, 1, kOk)};
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0);
  EXPECT_TRUE(user_.seen.at(0).items.empty());
  EXPECT_TRUE(user_.setups.empty());
  EXPECT_EQ(Ini(), ini);
}

TEST_F(PrintDlgTest, DriversThatCannotBeUsedAreLeftAlone) {
  std::ofstream(dir_ / "libbroken.so") << "not a shared library";
  WriteIni(
      "[devices]\nGone=MISSING,LPT1:\nBroken=BROKEN,LPT1:\nNoExt=NOEXT,LPT1:\nOdd=ZAVDRV\n"
      "Path=../ZAVDRV,LPT1:\n");
  for (int item = 0; item < 5; ++item) {
    user_.dialogs = {Act(item, 1, kCancel)};
    user_.next_dialog = 0;
    user_.answers = {1};
    user_.next_answer = 0;
    EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0) << item;
    EXPECT_TRUE(user_.setups.empty()) << item;
  }
  EXPECT_EQ(user_.seen.at(3).items.at(3), "Odd on ");
}

TEST_F(PrintDlgTest, WithoutAHookTheDialogIsCancelled) {
  WriteIni(kThreePrinters);
  ZavSetUserHook(nullptr, nullptr);
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0);
  EXPECT_EQ(Ini(), kThreePrinters);
}

// Names and values longer than the dialog's buffers are cut to them: the
// list item to 299 bytes, the printer name passed to the driver to 299, the
// "device" entry to 399.
TEST_F(PrintDlgTest, LongNamesAndValuesAreCutToTheBuffers) {
  const std::string name(350, 'N'), ports(340, 'P');
  WriteIni("[devices]\n" + name + "=ZAVDRV," + ports + "\n");
  user_.answers = {1};
  user_.dialogs = {Act(-1, 1, kOk)};
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 1);
  ASSERT_EQ(user_.seen.at(0).items.size(), 1u);
  EXPECT_EQ(user_.seen[0].items[0], name.substr(0, 299));
  ASSERT_EQ(user_.setups.size(), 1u);
  EXPECT_EQ(user_.setups[0], name.substr(0, 299) + "|" + ports.substr(0, 298) + "|1");
  EXPECT_EQ(Device(), (name.substr(0, 299) + ",ZAVDRV," + ports).substr(0, 399));
}

TEST_F(PrintDlgTest, NoMemoryForTheListLeavesItEmpty) {
  WriteIni(kThreePrinters);
  user_.answers = {1};
  user_.dialogs = {Act(-1, 1, kCancel)};
  zav::testing::FailAllocation(1);
  EXPECT_EQ(ZAVPRINTSETUPDLG_C(owner_, 0), 0);
  zav::testing::FailAllocation(0);
  EXPECT_TRUE(user_.seen.at(0).items.empty());
  EXPECT_TRUE(user_.setups.empty());  // no record was claimed
  EXPECT_EQ(zav::testing::LiveBlocks(), blocks_);
}

// Ten threads hold the dialog open; an eleventh gets a working dialog whose
// Setup has nowhere to record a result. Then the ten confirm theirs.
TEST_F(PrintDlgTest, AnEleventhTaskWhileTenAreOpen) {
  WriteIni(kThreePrinters);
  constexpr int kTen = 10;
  std::barrier all_open(kTen + 1), eleventh_done(kTen + 1);
  thread_local int role = 0;  // 1: one of the ten, 2: the eleventh
  user_.answers = std::vector<int32_t>(kTen + 1, 2);
  user_.dialogs = std::vector<std::function<void(ZavHwnd)>>(kTen + 1, [&](ZavHwnd dlg) {
    if (role == 1) {
      all_open.arrive_and_wait();
      eleventh_done.arrive_and_wait();
      ZavPressButton(dlg, kSetup);
      ZavPressButton(dlg, kCancel);
    } else {
      ZavListBoxSetCurSel(ZavGetDlgItem(dlg, kList), 0);
      ZavPressButton(dlg, kSetup);
      ZavPressButton(dlg, kOk);
    }
  });
  std::vector<int32_t> results(kTen, -1);
  std::vector<std::thread> ten;
  for (int i = 0; i < kTen; ++i)
    ten.emplace_back([&, i] {
      role = 1;
      results[i] = ZAVPRINTSETUPDLG_C(nullptr, 0);
    });
  all_open.arrive_and_wait();
  int32_t eleventh = -1;
  std::thread([&] {
    role = 2;
    eleventh = ZAVPRINTSETUPDLG_C(nullptr, 0);
  }).join();
  // Its dialog listed the printers and its OK wrote the default; its Setup
  // had no record to report to and did not reach the driver.
  EXPECT_EQ(eleventh, 0);
  EXPECT_EQ(user_.seen.back().items.size(), 3u);
  EXPECT_EQ(Device(), "Laser,ZAVDRV,LPT1:");
  EXPECT_TRUE(user_.setups.empty());
  eleventh_done.arrive_and_wait();
  for (std::thread &t : ten) t.join();
  EXPECT_EQ(results, std::vector<int32_t>(kTen, 2));
  EXPECT_EQ(user_.setups.size(), static_cast<size_t>(kTen));
}

// CenterPopup on a 300 x 200 window over parents near the screen's edges.
TEST(CenterPopup, StaysOnTheScreen) {
  const struct Case {
    const char *what;
    int px, py, pw, ph;  // parent rectangle; pw 0: no parent
    int x, y;
  } cases[] = {
      {"over the parent", 100, 100, 500, 400, 200, 200},
      {"parent narrower: the half truncates toward 0", 100, 100, 199, 99, 50, 50},
      {"no parent: over the screen", 0, 0, 0, 0, 362, 284},
      {"right edge", 900, 100, 300, 200, 724, 100},
      {"bottom edge", 100, 700, 300, 200, 100, 568},
      {"off the top left", -400, -300, 300, 200, 0, 0},
      {"bigger than the screen", 0, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    const bool big = std::string(c.what) == "bigger than the screen";
    const HWND w = CreateWindow("STATIC", "popup", WS_POPUP, 5, 5, big ? 1100 : 300,
                                big ? 900 : 200, nullptr, nullptr, 0, nullptr);
    const HWND p = c.pw == 0 ? nullptr
                             : CreateWindow("STATIC", "parent", WS_POPUP, c.px, c.py, c.pw, c.ph,
                                            nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(zav::CenterPopup(w, p), 1);
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.x) << c.what;
    EXPECT_EQ(r.top, c.y) << c.what;
    EXPECT_EQ(r.right - r.left, big ? 1100 : 300) << c.what;
    EXPECT_EQ(r.bottom - r.top, big ? 900 : 200) << c.what;
    DestroyWindow(w);
    if (p != nullptr) DestroyWindow(p);
  }
}

}  // namespace
}  // namespace printdlg_test
