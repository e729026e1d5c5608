// Run-time modules over dlopen.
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
//
// Handles are 16-bit numbers from 32 on, as the Windows loader hands out;
// failures are the loader's values below 32. A module loaded twice keeps its
// handle and counts its uses, as Windows does.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform.h"
#include "testing.h"

namespace {

constexpr HINSTANCE kOutOfMemory = 0;
constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kInvalidModule = 11;
constexpr HINSTANCE kFirstHandle = 32;
constexpr int kSlots = 64;

struct Slot {
  void *dl = nullptr;
  int uses = 0;
};

struct Modules {
  std::mutex mutex;
  Slot slots[kSlots];
};

Modules &modules() {
  static Modules m;
  return m;
}

Slot *Find(Modules &m, HINSTANCE h) {
  if (h < kFirstHandle || h >= kFirstHandle + kSlots) return nullptr;
  Slot &s = m.slots[h - kFirstHandle];
  return s.dl != nullptr ? &s : nullptr;
}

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
  if (dladdr(reinterpret_cast<void *>(&LoadLibrary), &info) == 0 ||
      info.dli_fname == nullptr)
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

HINSTANCE LoadLibrary(const char *name) {
  const std::string file = FileName(name);
  if (file.empty()) return kFileNotFound;
  std::string path;
  for (const std::string &folder : Folders()) {
    std::string candidate = folder == "/" ? "/" + file : folder + "/" + file;
    if (IsFile(candidate)) {
      path = std::move(candidate);
      break;
    }
  }
  if (path.empty()) return kFileNotFound;
  void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) return kInvalidModule;
  Modules &m = modules();
  std::lock_guard<std::mutex> guard(m.mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (m.slots[i].dl == dl) {
      // dlopen counted this load as well; FreeLibrary closes once per use.
      ++m.slots[i].uses;
      return static_cast<HINSTANCE>(kFirstHandle + i);
    }
  }
  for (int i = 0; i < kSlots; ++i) {
    if (m.slots[i].dl == nullptr) {
      m.slots[i] = Slot{dl, 1};
      return static_cast<HINSTANCE>(kFirstHandle + i);
    }
  }
  dlclose(dl);
  return kOutOfMemory;
}

FARPROC GetProcAddress(HINSTANCE module, const char *name) {
  if (name == nullptr) return nullptr;
  Modules &m = modules();
  void *dl;
  {
    std::lock_guard<std::mutex> guard(m.mutex);
    Slot *s = Find(m, module);
    if (s == nullptr) return nullptr;
    dl = s->dl;
  }
  void *sym = dlsym(dl, name);
  // dlsym also finds what the module's own dependencies define (the C
  // library's functions); an entry point is only what the module itself
  // exports, as on Windows.
  link_map *own = nullptr, *where = nullptr;
  Dl_info info{};
  if (sym == nullptr || dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(sym, &info, reinterpret_cast<void **>(&where), RTLD_DL_LINKMAP) == 0 ||
      where != own)
    return nullptr;
  FARPROC proc = nullptr;
  static_assert(sizeof proc == sizeof sym, "code and data pointers differ in size");
  std::memcpy(&proc, &sym, sizeof proc);
  return proc;
}

BOOL FreeLibrary(HINSTANCE module) {
  Modules &m = modules();
  void *dl;
  {
    std::lock_guard<std::mutex> guard(m.mutex);
    Slot *s = Find(m, module);
    if (s == nullptr) return 0;
    dl = s->dl;
    if (--s->uses == 0) *s = Slot{};
  }
  dlclose(dl);
  return 1;
}

namespace zav::testing {

int LoadedModules() {
  Modules &m = modules();
  std::lock_guard<std::mutex> guard(m.mutex);
  int n = 0;
  for (const Slot &s : m.slots) n += s.uses;
  return n;
}

}  // namespace zav::testing
