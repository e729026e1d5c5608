// The binding to the chart component: open, close, re-open, and every way
// an open can fail, each leaving nothing loaded and showing nothing.
#include "chart_support.h"

namespace zav::test::chart_binding_test {
namespace {

using Lines = std::vector<std::string>;

const char kOpenServer[] = "GSOpenServer(\"\", \"C\")";

class BindingTest : public ChartTest {};

TEST_F(BindingTest, CloseWithoutOpenDoesNothing) {
  EXPECT_EQ(FILTERGSWCLOSE(), 1);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(BindingTest, OpenAndClose) {
  const int uses = zav::testing::LoadedModules();
  ASSERT_EQ(FILTERINITGSW(), 1);
  EXPECT_EQ(zav::GSWOpen, 1);
  EXPECT_GE(zav::hGSWDLL, 32);
  EXPECT_NE(zav::lpGSClipWrite, nullptr);
  EXPECT_EQ(zav::testing::LoadedModules(), uses + 1);
  EXPECT_EQ(Calls(), (Lines{kOpenServer, "AGOpen()"}));
  EXPECT_EQ(FILTERGSWCLOSE(), 1);
  EXPECT_EQ(zav::GSWOpen, 0);
  EXPECT_EQ(zav::hGSWDLL, 0);
  EXPECT_EQ(zav::lpAGShow, nullptr);
  EXPECT_EQ(Calls(), (Lines{kOpenServer, "AGOpen()", "AGClose()", "GSCloseServer()"}));
  EXPECT_EQ(FILTERGSWCLOSE(), 1);
  EXPECT_EQ(Calls().size(), 4u) << "a second close does nothing";
  EXPECT_TRUE(log_.all().empty());
}

// Opening while open closes the open binding first: the component sees a
// balanced close and open, and one use of the module is held.
TEST_F(BindingTest, ReopenWhileOpenClosesFirst) {
  const int uses = zav::testing::LoadedModules();
  ASSERT_EQ(FILTERINITGSW(), 1);
  ASSERT_EQ(FILTERINITGSW(), 1);
  EXPECT_EQ(zav::testing::LoadedModules(), uses + 1);
  EXPECT_EQ(Calls(), (Lines{kOpenServer, "AGOpen()", "AGClose()", "GSCloseServer()",
                            kOpenServer, "AGOpen()"}));
  FILTERGSWCLOSE();
  EXPECT_EQ(zav::testing::LoadedModules(), uses);
}

// A chart call opens and closes the component itself, also when the host
// opened it before: afterwards it is closed and no use is left behind.
TEST_F(BindingTest, ChartAfterTheHostOpenedLeavesItClosed) {
  ASSERT_EQ(FILTERINITGSW(), 1);
  std::string block = Block("1{CR}{LF}2{CR}{LF}");
  char range[] = "A1:A2";
  EXPECT_EQ(ZAV2DBARCHART_C(block.data(), static_cast<int32_t>(block.size() + 1), range, "", "",
                            0, "", "", "", 0, nullptr, ""),
            1);
  EXPECT_EQ(zav::GSWOpen, 0);
  EXPECT_EQ(FILTERGSWCLOSE(), 1);
  const Lines calls = Calls();
  EXPECT_EQ(CallsOf(calls, "GSOpenServer").size(), 2u);
  EXPECT_EQ(CallsOf(calls, "GSCloseServer").size(), 2u);
}

struct OpenFailure {
  const char *name;
  const char *folder;   // ZAVLIB_MODULE_PATH
  const char *failing;  // the stand-in entry made to fail
  Lines calls;          // what the stand-in sees
};

TEST_F(BindingTest, FailedOpenReleasesEverythingSilently) {
  const OpenFailure cases[] = {
      {"component absent", "/nonexistent/zavlib", nullptr, {}},
      {"an entry point missing", ZAV_STANDIN_PARTIAL_DIR, nullptr, {}},
      {"GSOpenServer fails", ZAV_STANDIN_DIR, "GSOpenServer", {kOpenServer}},
      {"AGOpen fails", ZAV_STANDIN_DIR, "AGOpen", {kOpenServer, "AGOpen()", "GSCloseServer()"}},
  };
  const int uses = zav::testing::LoadedModules();
  for (const OpenFailure &c : cases) {
    SCOPED_TRACE(c.name);
    standin_.Clear();
    if (c.failing != nullptr) standin_.Fail(c.failing);
    setenv("ZAVLIB_MODULE_PATH", c.folder, 1);
    EXPECT_EQ(FILTERINITGSW(), 0);
    EXPECT_EQ(zav::GSWOpen, 0);
    EXPECT_EQ(zav::hGSWDLL, 0);
    EXPECT_EQ(zav::lpGSOpenServer, nullptr);
    EXPECT_EQ(zav::testing::LoadedModules(), uses);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(FILTERGSWCLOSE(), 1);
    EXPECT_EQ(Calls(), c.calls) << "close after a failed open does nothing";
  }
  EXPECT_TRUE(log_.all().empty());
}

// The stand-in that lacks GSClipWrite is a loadable module: the open fails
// on the missing entry point, not on the load.
TEST_F(BindingTest, PartialComponentLoadsButIsRefused) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_PARTIAL_DIR, 1);
  const HINSTANCE h = LoadLibrary("GSWDLL.DLL");
  ASSERT_GE(h, 32);
  EXPECT_NE(GetProcAddress(h, "GSCloseWin"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "GSClipWrite"), nullptr);
  FreeLibrary(h);
}

}  // namespace
}  // namespace zav::test::chart_binding_test
