// Run-time modules on Windows: the folders searched (this library's own,
// then ZAVLIB_MODULE_PATH, then the system folder; never the current
// directory), the names refused, the failure values and the use counts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "chart_support.h"
#include "desktop.h"
#include "testing.h"

namespace zav::test::win32_module_test {
namespace {

namespace fs = std::filesystem;

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { uses_ = zav::testing::LoadedModules(); }
  void TearDown() override {
    unsetenv("ZAVLIB_MODULE_PATH");
    EXPECT_EQ(zav::testing::LoadedModules(), uses_);
  }
  fs::path TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zavmodXXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    dirs_.emplace_back(pattern);
    return dirs_.back();
  }
  ~ModuleTest() override {
    std::error_code ec;
    for (const fs::path &d : dirs_) fs::remove_all(d, ec);
  }

 private:
  int uses_ = 0;
  std::vector<fs::path> dirs_;
};

TEST_F(ModuleTest, NamesAreFileNamesWithDllByDefault) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  for (const char *name : {"GSWDLL.DLL", "gswdll.dll", "GSWDLL", "GswDll"}) {
    const HINSTANCE h = LoadLibrary(name);
    ASSERT_GE(h, 32) << name;
    EXPECT_NE(GetProcAddress(h, "AGShow"), nullptr) << name;
    EXPECT_EQ(FreeLibrary(h), 1);
  }
  EXPECT_EQ(LoadLibrary("GSWDLL.DRV"), 2) << "the extension is part of the name";
}

TEST_F(ModuleTest, NamesWithAPathAreRefused) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  const std::string absolute = std::string(ZAV_STANDIN_DIR) + "\\GSWDLL.DLL";
  for (const char *name : {"..\\standin\\GSWDLL.DLL", "standin/GSWDLL.DLL", absolute.c_str(),
                           ".\\GSWDLL.DLL", "Z:GSWDLL.DLL", "", ".DLL"})
    EXPECT_LT(LoadLibrary(name), 32) << name;
  EXPECT_LT(LoadLibrary(nullptr), 32);
}

TEST_F(ModuleTest, MissingModuleGivesFileNotFound) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  EXPECT_EQ(LoadLibrary("NOSUCH.DLL"), 2);
}

TEST_F(ModuleTest, OnlyTheAbsoluteFoldersOfTheListAreSearched) {
  const std::string standin = ZAV_STANDIN_DIR;
  struct Case {
    std::string list;
    bool found;
  };
  const Case cases[] = {
      {"Z:\\nonexistent\\zav;" + standin, true},
      {";;" + standin + ";", true},
      {"", false},
      {".", false},  // relative entries would name the current folder
      {"standin;bin", false},
      {"\\standin", false},  // rooted on the current drive: not absolute
  };
  const fs::path cwd = fs::current_path();
  fs::current_path(standin);  // the module lies in the current folder
  for (const Case &c : cases) {
    setenv("ZAVLIB_MODULE_PATH", c.list.c_str(), 1);
    const HINSTANCE h = LoadLibrary("GSWDLL.DLL");
    EXPECT_EQ(h >= 32, c.found) << "'" << c.list << "'";
    if (h >= 32) FreeLibrary(h);
  }
  unsetenv("ZAVLIB_MODULE_PATH");
  EXPECT_EQ(LoadLibrary("GSWDLL.DLL"), 2) << "never from the current folder";
  fs::current_path(cwd);
}

TEST_F(ModuleTest, TheSystemFolderIsSearchedLast) {
  const HINSTANCE h = LoadLibrary("KERNEL32.DLL");
  ASSERT_GE(h, 32);
  EXPECT_NE(GetProcAddress(h, "GetTickCount"), nullptr);
  EXPECT_EQ(FreeLibrary(h), 1);
}

TEST_F(ModuleTest, AFileThatIsNoLibraryGivesInvalidModule) {
  const fs::path dir = TempDir();
  std::ofstream(dir / "GSWDLL.DLL") << "not a library\n";
  setenv("ZAVLIB_MODULE_PATH", dir.string().c_str(), 1);
  EXPECT_EQ(LoadLibrary("GSWDLL.DLL"), 11);
}

TEST_F(ModuleTest, ALoadedModuleKeepsItsHandleAndCountsUses) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  const int before = zav::testing::LoadedModules();
  const HINSTANCE a = LoadLibrary("GSWDLL.DLL");
  const HINSTANCE b = LoadLibrary("gswdll.dll");
  ASSERT_GE(a, 32);
  EXPECT_EQ(a, b);
  EXPECT_EQ(zav::testing::LoadedModules(), before + 2);
  EXPECT_EQ(GetProcAddress(a, "agshow"), nullptr) << "names are exact";
  EXPECT_EQ(GetProcAddress(a, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetProcAddress(a, "malloc"), nullptr) << "only the module's own entry points";
  EXPECT_EQ(FreeLibrary(a), 1);
  EXPECT_NE(GetProcAddress(b, "AGShow"), nullptr) << "one use is left";
  EXPECT_EQ(FreeLibrary(b), 1);
  EXPECT_EQ(FreeLibrary(b), 0) << "no use is left";
  EXPECT_EQ(GetProcAddress(b, "AGShow"), nullptr);
  EXPECT_EQ(FreeLibrary(1000), 0);
}

// A copy of ZAVLIB.DLL in a folder of its own finds the chart component
// beside itself before any folder of ZAVLIB_MODULE_PATH, and never in the
// current folder.
TEST_F(ModuleTest, TheLibrarysOwnFolderComesFirst) {
  const fs::path dir = TempDir();
  fs::copy_file(fs::path(ZAV_SHARED_LIBRARY), dir / "ZAVLIB.DLL");
  void *lib = desktop::LoadExact((dir / "ZAVLIB.DLL").string());
  ASSERT_NE(lib, nullptr);
  using Fn = int16_t(ZAVAPI *)();
  Fn init = nullptr, close = nullptr;
  void *pi = desktop::Entry(lib, "FILTERINITGSW"), *pc = desktop::Entry(lib, "FILTERGSWCLOSE");
  std::memcpy(&init, &pi, sizeof init);
  std::memcpy(&close, &pc, sizeof close);
  ASSERT_NE(init, nullptr);
  ASSERT_NE(close, nullptr);

  const fs::path cwd = fs::current_path();
  fs::current_path(ZAV_STANDIN_DIR);
  EXPECT_EQ(init(), 0) << "nothing beside the copy, nothing from the current folder";
  fs::current_path(cwd);

  fs::copy_file(fs::path(ZAV_STANDIN_DIR) / "GSWDLL.DLL", dir / "GSWDLL.DLL");
  // The component that lacks an entry point is on the path: the one beside
  // the library is taken first, so the open succeeds.
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_PARTIAL_DIR, 1);
  {
    Standin copy(dir.string().c_str());  // the same module, to read its log
    ASSERT_TRUE(copy.loaded());
    setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_PARTIAL_DIR, 1);
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(copy.Calls(), (std::vector<std::string>{"GSOpenServer(\"\", \"C\")", "AGOpen()"}));
    EXPECT_EQ(close(), 1);
  }
  desktop::Unload(lib);
}

}  // namespace
}  // namespace zav::test::win32_module_test
