// Run-time module handles, on every backend.
//
// The backend finds and loads a module (os::LoadModule: its search rules are
// there); this file hands out the 16-bit handles that the library works
// with. Handles are numbers from 32 on, as the Windows loader hands out;
// failures are the loader's values below 32. A module loaded twice keeps its
// handle and counts its uses, as Windows does; the system's own count is
// taken once per use too, so every FreeLibrary gives one back.
#include <cstring>
#include <mutex>

#include "os.h"
#include "platform.h"
#include "testing.h"

namespace {

constexpr HINSTANCE kOutOfMemory = 0;
constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kInvalidModule = 11;
constexpr HINSTANCE kFirstHandle = 32;
constexpr int kSlots = 64;

struct Slot {
  void *module = nullptr;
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
  return s.module != nullptr ? &s : nullptr;
}

}  // namespace

HINSTANCE LoadLibrary(const char *name) {
  void *module = nullptr;
  switch (zav::os::LoadModule(name, &module)) {
    case zav::os::LoadResult::kNotFound: return kFileNotFound;
    case zav::os::LoadResult::kNotLoadable: return kInvalidModule;
    case zav::os::LoadResult::kLoaded: break;
  }
  Modules &m = modules();
  std::lock_guard<std::mutex> guard(m.mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (m.slots[i].module == module) {
      ++m.slots[i].uses;
      return static_cast<HINSTANCE>(kFirstHandle + i);
    }
  }
  for (int i = 0; i < kSlots; ++i) {
    if (m.slots[i].module == nullptr) {
      m.slots[i] = Slot{module, 1};
      return static_cast<HINSTANCE>(kFirstHandle + i);
    }
  }
  zav::os::UnloadModule(module);
  return kOutOfMemory;
}

FARPROC GetProcAddress(HINSTANCE module, const char *name) {
  if (name == nullptr) return nullptr;
  Modules &m = modules();
  void *system_module;
  {
    std::lock_guard<std::mutex> guard(m.mutex);
    Slot *s = Find(m, module);
    if (s == nullptr) return nullptr;
    system_module = s->module;
  }
  void *entry = zav::os::ModuleEntry(system_module, name);
  FARPROC proc = nullptr;
  static_assert(sizeof proc == sizeof entry, "code and data pointers differ in size");
  std::memcpy(&proc, &entry, sizeof proc);
  return proc;
}

BOOL FreeLibrary(HINSTANCE module) {
  Modules &m = modules();
  void *system_module;
  {
    std::lock_guard<std::mutex> guard(m.mutex);
    Slot *s = Find(m, module);
    if (s == nullptr) return 0;
    system_module = s->module;
    if (--s->uses == 0) *s = Slot{};
  }
  zav::os::UnloadModule(system_module);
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
