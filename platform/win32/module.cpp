// Finding and loading run-time modules with LoadLibraryExA.
//
// A module name is a Windows file name, NAME.EXT or NAME (then NAME.DLL, as
// the Windows loader has it). The file is looked for, in this order,
//   - in the folder that holds the code of this library (ZAVLIB.DLL, or the
//     program it is linked into);
//   - in each folder of ZAVLIB_MODULE_PATH (';'-separated); entries that are
//     not absolute (X:\... or \\server\...) are skipped, since they would
//     name the current directory;
//   - in the system folder.
// The first folder that holds the file is the one used; the current
// directory is never searched, neither for the module nor for the DLLs it
// imports (LOAD_LIBRARY_SEARCH_*). Names holding '/', '\\' or ':' are
// refused, so a caller cannot point the loader anywhere else.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "os.h"

namespace zav::os {
namespace {

// The file name to look for; empty when the name is refused.
std::string FileName(const char *name) {
  if (name == nullptr || *name == 0) return {};
  if (std::strpbrk(name, "/\\:") != nullptr) return {};
  std::string file(name);
  const size_t dot = file.rfind('.');
  if (dot == 0) return {};
  if (dot == std::string::npos) file += ".DLL";
  return file;
}

bool IsAbsolute(const std::string &folder) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (folder.size() >= 3 && folder[1] == ':' && slash(folder[2]))
    return (folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z');
  return folder.size() >= 3 && slash(folder[0]) && slash(folder[1]) && !slash(folder[2]);
}

std::string FolderOf(const std::string &path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string OwnFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&LoadModule), &self))
    return {};
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(self, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return FolderOf(std::string(path.data(), n));
    path.resize(path.size() * 2);
  }
}

std::string Environment(const char *name, bool *set) {
  std::vector<char> value(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);  // a value set but empty leaves it as it was
    const DWORD n = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    *set = n != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (n < value.size()) return std::string(value.data(), n);
    value.resize(n);
  }
}

std::string SystemFolder() {
  char path[MAX_PATH];
  const UINT n = GetSystemDirectoryA(path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::vector<std::string> Folders() {
  std::vector<std::string> out;
  if (std::string own = OwnFolder(); IsAbsolute(own)) out.push_back(std::move(own));
  bool set = false;
  const std::string list = Environment("ZAVLIB_MODULE_PATH", &set);
  for (size_t start = 0; set && start <= list.size();) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    if (IsAbsolute(folder)) out.push_back(std::move(folder));
    start = end + 1;
  }
  if (std::string system = SystemFolder(); IsAbsolute(system)) out.push_back(std::move(system));
  return out;
}

bool IsFile(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

LoadResult LoadModule(const char *name, void **module) {
  const std::string file = FileName(name);
  if (file.empty()) return LoadResult::kNotFound;
  for (const std::string &folder : Folders()) {
    const char last = folder.back();
    const std::string candidate = folder + (last == '\\' || last == '/' ? "" : "\\") + file;
    if (!IsFile(candidate)) continue;
    // No "cannot load" box from the system: the caller reports the failure.
    DWORD old_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
    HMODULE h = LoadLibraryExA(candidate.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetThreadErrorMode(old_mode, nullptr);
    *module = reinterpret_cast<void *>(h);
    return h != nullptr ? LoadResult::kLoaded : LoadResult::kNotLoadable;
  }
  return LoadResult::kNotFound;
}

void *ModuleEntry(void *module, const char *name) {
  // GetProcAddress takes a number below 65536 as an ordinal: entries are
  // looked up by name only.
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) return nullptr;
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace zav::os
