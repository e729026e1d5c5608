// zav.exe chart with the real chart component: the picture it writes is the
// PNG that the component put on the clipboard, 800 x 600 in the colours
// asked for; a picture format the Windows component does not draw (SVG) is
// an error, not an empty file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "clipboard_support.h"
#include "gsw_cases.h"

namespace gsw::win32_chart_cli_test {
namespace {

namespace fs = std::filesystem;

class WinChartCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = fs::path(temp) / (L"zav_chart_cli_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                             std::to_wstring(GetTickCount()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / L"t.tsv", std::ios::binary)
        << "Name\tQ1\tQ2\r\nNorth\t10\t20\r\nSouth\t30\t40\r\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs zav.exe with `args` in the temp folder, the component found through
  // ZAVLIB_MODULE_PATH; its exit status.
  DWORD Zav(const std::wstring &args) {
    std::wstring command = L"\"" + fs::path(ZAV_TOOL).wstring() + L"\" " + args;
    SetEnvironmentVariableW(L"ZAVLIB_MODULE_PATH", fs::path(GSW_DLL_DIR).wstring().c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, dir_.c_str(), &si, &pi);
    SetEnvironmentVariableW(L"ZAVLIB_MODULE_PATH", nullptr);
    if (!started) return 0xFFFFFFFF;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD status = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return status;
  }
  std::string Read(const wchar_t *name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ClipboardLock lock_;  // zav's chart goes over the clipboard
  fs::path dir_;
};

TEST_F(WinChartCliTest, WritesThePngOfTheComponent) {
  ASSERT_EQ(Zav(L"chart bar --range B2:C3 --labels A --legend 1 --title Sales --colors 12,10 "
                L"-o chart.png t.tsv"),
            0u);
  Pixels file, clip;
  ASSERT_TRUE(DecodePng(Read(L"chart.png"), &file));
  EXPECT_EQ(file.width, kWidth);
  EXPECT_EQ(file.height, kHeight);
  EXPECT_GT(Count(file, Rgb24(12)), 1000);
  EXPECT_GT(Count(file, Rgb24(10)), 1000);
  // The same chart is what a Windows program pastes.
  ASSERT_TRUE(DibPixels(ReadClipboard().dib, &clip));
  EXPECT_EQ(Differing(file, clip), 0);
}

TEST_F(WinChartCliTest, AnSvgIsAnErrorOnWindows) {
  EXPECT_EQ(Zav(L"chart bar --range B2:C3 -o chart.svg t.tsv"), 1u);
  EXPECT_FALSE(fs::exists(dir_ / L"chart.svg"));
}

}  // namespace
}  // namespace gsw::win32_chart_cli_test
