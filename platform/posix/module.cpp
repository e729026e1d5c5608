// Finding and loading run-time modules with dlopen.
//
// A Windows module name NAME.EXT (or NAME) maps to the file libNAME.so, NAME
// in lower case: GSWDLL.DLL is libgswdll.so. The file is looked for
//   - in each folder of ZAVLIB_MODULE_PATH (':'-separated) when the variable
//     is set, and only there; empty and relative entries are skipped, since
//     they would name the current directory;
//   - otherwise in the folder that holds the library itself (dladdr on one
//     of its functions).
// The first folder that holds the file is the one used. Names holding a
// path separator are refused, so a caller cannot point the loader anywhere
// else.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "os.h"

namespace zav::os {
namespace {

// "GSWDLL.DLL" -> "libgswdll.so"; empty when the name is refused.
std::string FileName(const char *name) {
  if (name == nullptr || *name == 0) return {};
  if (std::strpbrk(name, "/\\") != nullptr) return {};
  std::string base(name);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  if (base.empty()) return {};
  for (char &c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return "lib" + base + ".so";
}

// The folder of the file that holds this code.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&LoadModule), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::string path(info.dli_fname);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> Folders() {
  std::vector<std::string> out;
  const char *list = std::getenv("ZAVLIB_MODULE_PATH");
  if (list == nullptr) {
    std::string own = OwnFolder();
    if (!own.empty() && own[0] == '/') out.push_back(std::move(own));
    return out;
  }
  const char *p = list;
  for (;;) {
    const char *end = std::strchr(p, ':');
    std::string folder(p, end == nullptr ? std::strlen(p) : static_cast<size_t>(end - p));
    if (!folder.empty() && folder[0] == '/') out.push_back(std::move(folder));
    if (end == nullptr) break;
    p = end + 1;
  }
  return out;
}

bool IsFile(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

LoadResult LoadModule(const char *name, void **module) {
  const std::string file = FileName(name);
  if (file.empty()) return LoadResult::kNotFound;
  for (const std::string &folder : Folders()) {
    const std::string candidate = folder == "/" ? "/" + file : folder + "/" + file;
    if (!IsFile(candidate)) continue;
    *module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    return *module != nullptr ? LoadResult::kLoaded : LoadResult::kNotLoadable;
  }
  return LoadResult::kNotFound;
}

void *ModuleEntry(void *module, const char *name) {
  void *sym = dlsym(module, name);
  // dlsym also finds what the module's own dependencies define (the C
  // library's functions); an entry point is only what the module itself
  // exports, as on Windows.
  link_map *own = nullptr, *where = nullptr;
  Dl_info info{};
  if (sym == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(sym, &info, reinterpret_cast<void **>(&where), RTLD_DL_LINKMAP) == 0 ||
      where != own)
    return nullptr;
  return sym;
}

void UnloadModule(void *module) { dlclose(module); }

}  // namespace zav::os
