// Run-time module loading: the name mapping, the folders searched, the
// failure values, and the use counts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "chart_support.h"
#include "testing.h"

namespace zav::test::chart_module_test {
namespace {

namespace fs = std::filesystem;

// Loads modules at run time by their Windows names and checks the handles, error codes and entry
// points that come back. Most tests point ZAVLIB_MODULE_PATH at a folder, call LoadLibrary, look
// up entries with GetProcAddress and give the use back with FreeLibrary. The fixture notes the use
// count before each test and expects the same count afterwards, so a test must release every use
// it takes. The variable belongs to the whole process, hence TearDown unsets it.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { uses_ = zav::testing::LoadedModules(); }
  void TearDown() override {
    unsetenv("ZAVLIB_MODULE_PATH");
    EXPECT_EQ(zav::testing::LoadedModules(), uses_);
  }
  // A fresh empty folder, removed with the test.
  fs::path TempDir() {
    // mkdtemp writes the chosen name over the six X's, so the pattern must be a writable string
    // and holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "zavmodXXXXXX").string();
    const char *made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    dirs_.emplace_back(pattern);
    return dirs_.back();
  }
  // Runs after TearDown, so the folders outlive the use count check.
  ~ModuleTest() override {
    for (const fs::path &d : dirs_) fs::remove_all(d);
  }

 private:
  int uses_ = 0;
  std::vector<fs::path> dirs_;
};

TEST_F(ModuleTest, WindowsNamesMapToLowerCaseSharedObjects) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  for (const char *name : {"GSWDLL.DLL", "gswdll.dll", "GSWDLL", "GswDll.Drv"}) {
    const HINSTANCE h = LoadLibrary(name);
    // Handles start at 32 and smaller values are error codes, so the test stops before using one
    // as a handle.
    ASSERT_GE(h, 32) << name;
    EXPECT_NE(GetProcAddress(h, "AGShow"), nullptr) << name;
    EXPECT_EQ(FreeLibrary(h), 1);
  }
}

TEST_F(ModuleTest, NamesWithAPathAreRefused) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  // This names a file that exists, so its refusal comes from the path in the name and not from a
  // missing module.
  const std::string absolute = std::string(ZAV_STANDIN_DIR) + "/libgswdll.so";
  for (const char *name : {"../standin/GSWDLL.DLL", "standin\\GSWDLL.DLL", absolute.c_str(),
                           "./GSWDLL.DLL", "", ".DLL"})
    EXPECT_LT(LoadLibrary(name), 32) << name;
  EXPECT_LT(LoadLibrary(nullptr), 32);
}

TEST_F(ModuleTest, MissingModuleGivesFileNotFound) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  // 2 is the Windows code for a file not found.
  EXPECT_EQ(LoadLibrary("NOSUCH.DLL"), 2);
}

TEST_F(ModuleTest, OnlyTheAbsoluteFoldersOfTheListAreSearched) {
  const std::string standin = ZAV_STANDIN_DIR;
  struct Case {
    std::string list;
    bool found;
  };
  const Case cases[] = {
      {"/nonexistent/zav:" + standin, true},
      {"::" + standin + ":", true},
      {"", false},                // set but empty: no folder at all
      {".", false},               // relative entries would name the current folder
      {"standin:lib", false},
  };
  const fs::path cwd = fs::current_path();
  // The current folder is process-wide. Moving into the module's folder means a search that
  // honoured "." or an empty entry would succeed and fail the case.
  fs::current_path(standin);  // the module lies in the current folder
  for (const Case &c : cases) {
    setenv("ZAVLIB_MODULE_PATH", c.list.c_str(), 1);
    const HINSTANCE h = LoadLibrary("GSWDLL.DLL");
    // An EXPECT, not an ASSERT, so that a failing case still reaches the line restoring the
    // current folder.
    EXPECT_EQ(h >= 32, c.found) << "'" << c.list << "'";
    if (h >= 32) FreeLibrary(h);
  }
  fs::current_path(cwd);
}

TEST_F(ModuleTest, AFileThatIsNoLibraryGivesInvalidModule) {
  const fs::path dir = TempDir();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load.
  std::ofstream(dir / "libgswdll.so") << "not a shared object\n";
  setenv("ZAVLIB_MODULE_PATH", dir.c_str(), 1);
  EXPECT_EQ(LoadLibrary("GSWDLL.DLL"), 11);
}

TEST_F(ModuleTest, ALoadedModuleKeepsItsHandleAndCountsUses) {
  setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
  const int before = zav::testing::LoadedModules();
  const HINSTANCE a = LoadLibrary("GSWDLL.DLL");
  const HINSTANCE b = LoadLibrary("GSWDLL.DLL");
  ASSERT_GE(a, 32);
  EXPECT_EQ(a, b);
  // Uses are counted, not modules: one module loaded twice adds 2.
  EXPECT_EQ(zav::testing::LoadedModules(), before + 2);
  EXPECT_EQ(GetProcAddress(a, "agshow"), nullptr) << "names are exact";
  EXPECT_EQ(GetProcAddress(a, "NoSuchEntry"), nullptr);
  // A plain dlsym on the handle would also search the libraries the module depends on, and so find
  // malloc.
  EXPECT_EQ(GetProcAddress(a, "malloc"), nullptr) << "only the module's own entry points";
  EXPECT_EQ(FreeLibrary(a), 1);
  EXPECT_NE(GetProcAddress(b, "AGShow"), nullptr) << "one use is left";
  EXPECT_EQ(FreeLibrary(b), 1);
  EXPECT_EQ(FreeLibrary(b), 0) << "no use is left";
  EXPECT_EQ(GetProcAddress(b, "AGShow"), nullptr);
  EXPECT_EQ(FreeLibrary(1000), 0);
}

// Without ZAVLIB_MODULE_PATH the module is looked for beside the library:
// a copy of the shared library in a folder of its own finds the component
// there and nowhere else.
TEST_F(ModuleTest, WithoutThePathTheLibrarysOwnFolderIsSearched) {
  const fs::path dir = TempDir();
  fs::copy_file(ZAV_SHARED_LIBRARY, dir / "libzavlib.so");
  setenv("ZAVLIB_MODULE_PATH", dir.c_str(), 1);
  const HINSTANCE lib = LoadLibrary("ZAVLIB.DLL");
  ASSERT_GE(lib, 32);
  using Fn = int16_t (*)();
  Fn init = nullptr, close = nullptr;
  const FARPROC pi = GetProcAddress(lib, "FILTERINITGSW"), pc = GetProcAddress(lib, "FILTERGSWCLOSE");
  // The generic pointer is copied bytewise into the typed one, which needs both to have the same
  // size.
  std::memcpy(&init, &pi, sizeof init);
  std::memcpy(&close, &pc, sizeof close);
  ASSERT_NE(init, nullptr);
  ASSERT_NE(close, nullptr);

  unsetenv("ZAVLIB_MODULE_PATH");
  const fs::path cwd = fs::current_path();
  fs::current_path(ZAV_STANDIN_DIR);  // never from the current folder
  // The component lies in the current folder but not yet beside the library copy, so opening
  // fails.
  EXPECT_EQ(init(), 0);
  fs::current_path(cwd);

  fs::copy_file(fs::path(ZAV_STANDIN_DIR) / "libgswdll.so", dir / "libgswdll.so");
  Standin copy(dir.c_str());  // holds the copy, to read what the library did with it
  ASSERT_TRUE(copy.loaded());
  unsetenv("ZAVLIB_MODULE_PATH");
  // The same call now succeeds, so the earlier failure was not remembered.
  EXPECT_EQ(init(), 1);
  EXPECT_EQ(copy.Calls(), (std::vector<std::string>{"GSOpenServer(\"\", \"C\")", "AGOpen()"}));
  // Must precede FreeLibrary, since close points into the library's code.
  EXPECT_EQ(close(), 1);
  FreeLibrary(lib);
}

}  // namespace
}  // namespace zav::test::chart_module_test
