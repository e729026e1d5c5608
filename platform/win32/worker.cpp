// Worker threads on Win32.
//
// Each worker holds a reference to the module that holds this code, taken
// by address (GetModuleHandleExW) before the thread starts and dropped by
// FreeLibraryAndExitThread as the thread's last step, in kernel32: a host's
// FreeLibrary while workers idle only lowers the count, and the module goes
// away when the last worker ends. Nothing is ever joined, so DllMain never
// waits for a thread (which the loader lock would turn into a deadlock).
#include <windows.h>

#include <new>

#include "os.h"

namespace zav::os {
namespace {

struct Start {
  void (*entry)(void *);
  void *arg;
  HMODULE module;
};

DWORD WINAPI Run(void *p) {
  const Start s = *static_cast<Start *>(p);
  delete static_cast<Start *>(p);
  s.entry(s.arg);
  FreeLibraryAndExitThread(s.module, 0);
}

}  // namespace

bool StartWorker(void (*entry)(void *), void *arg) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(reinterpret_cast<const void *>(&Run)),
                          &module))
    return false;
  Start *s = new (std::nothrow) Start{entry, arg, module};
  if (s == nullptr) {
    FreeLibrary(module);
    return false;
  }
  HANDLE thread = CreateThread(nullptr, 0, Run, s, 0, nullptr);
  if (thread == nullptr) {
    delete s;
    FreeLibrary(module);
    return false;
  }
  CloseHandle(thread);
  return true;
}

bool WorkersHoldModule() { return true; }

void JoinWorkers() {}

void AtForkChild(void (*)()) {}

}  // namespace zav::os
