// A stand-in printer driver, ZAVDRV.DRV (libzavdrv.so), so that the printer
// dialog's Setup works end to end without a printer. Its ExtDeviceMode
// keeps one setting, the orientation (portrait at load):
//   - with DM_PROMPT it shows its setup by asking the host's user hook
//     (ZAV_USER_DRIVER_SETUP, the device as name, the port as detail, the
//     current orientation); an answer of 0 cancels (IDCANCEL), any other is
//     the orientation chosen;
//   - with DM_UPDATE a chosen orientation becomes its setting;
//   - with DM_COPY the output DEVMODE receives the device name, its size
//     and the orientation; the result is then IDOK.
// The user hook is reached through ZavAskUser, looked up in the process at
// the call (the library is loaded already: it is the one calling), so the
// driver links against nothing of the library. On Windows that is an export
// of ZAVLIB.DLL, or of the program that holds the library itself.
//
// Extra exports let a test read the arguments of the last call and reset
// the setting. Built with STANDIN_WITHOUT_EXTDEVICEMODE it lacks
// ExtDeviceMode, to prove that such a driver is left alone.
#if defined(_WIN32)
#define ExtDeviceMode SystemExtDeviceMode  // the header's own, not this driver's
#include <windows.h>
#undef ExtDeviceMode
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "standin_export.h"
#include "zavlib.h"

namespace {

// Several threads may run their setups at once.
std::mutex g_mutex;
int16_t g_orientation = 1;
std::string g_last;  // the arguments of the last call

}  // namespace

#if !defined(STANDIN_WITHOUT_EXTDEVICEMODE)
namespace {

constexpr uint16_t kDmUpdate = 1, kDmCopy = 2, kDmPrompt = 4;
constexpr int16_t kIdOk = 1, kIdCancel = 2;

bool AllZero(const ZavDevMode *dm) {
  if (dm == nullptr) return false;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(dm);
  for (size_t i = 0; i < sizeof *dm; ++i)
    if (p[i] != 0) return false;
  return true;
}

int32_t AskUser(ZavUserEvent *event) {
  using Ask = int32_t (*)(ZavUserEvent *);
#if defined(_WIN32)
  HMODULE module = GetModuleHandleA("ZAVLIB.DLL");
  FARPROC sym = module != nullptr ? GetProcAddress(module, "ZavAskUser") : nullptr;
  if (sym == nullptr) sym = GetProcAddress(GetModuleHandleA(nullptr), "ZavAskUser");
#else
  void *sym = dlsym(RTLD_DEFAULT, "ZavAskUser");
#endif
  if (sym == nullptr) return 0;
  Ask ask;
  std::memcpy(&ask, &sym, sizeof ask);
  return ask(event);
}

}  // namespace

STANDIN_EXPORT int16_t ZAVAPI ExtDeviceMode(ZavHwnd hWnd, uint16_t hDriver, ZavDevMode *out,
                                            const char *device, const char *port, ZavDevMode *in,
                                            const char *profile, uint16_t mode) {
  char line[512];
  std::snprintf(line, sizeof line,
                "window=%s driver=%s device=%s port=%s mode=%u in=%s out=%s profile=%s",
                hWnd != nullptr ? "yes" : "null", hDriver >= 32 ? "yes" : "bad",
                device != nullptr ? device : "(null)", port != nullptr ? port : "(null)", mode,
                AllZero(in) ? "zero" : "set", AllZero(out) ? "zero" : "set",
                profile != nullptr ? profile : "(null)");
  int16_t chosen;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_last = line;
    chosen = g_orientation;
  }
  if ((mode & kDmPrompt) != 0) {
    ZavUserEvent event{};
    event.kind = ZAV_USER_DRIVER_SETUP;
    event.window = hWnd;
    event.name = device;
    event.detail = port;
    event.orientation = chosen;
    const int32_t answer = AskUser(&event);  // no lock held: the user takes its time
    if (answer == 0) return kIdCancel;
    chosen = static_cast<int16_t>(answer);
  }
  if ((mode & kDmUpdate) != 0) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_orientation = chosen;
  }
  if ((mode & kDmCopy) != 0 && out != nullptr) {
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->dmDeviceName, sizeof out->dmDeviceName, "%s",
                  device != nullptr ? device : "");
    out->dmSize = sizeof *out;
    out->dmFields = 1;  // DM_ORIENTATION
    out->dmOrientation = chosen;
  }
  return kIdOk;
}
#endif

STANDIN_EXPORT const char *StandinLastCall() {
  std::lock_guard<std::mutex> guard(g_mutex);
  return g_last.c_str();
}

STANDIN_EXPORT void StandinReset() {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_orientation = 1;
  g_last.clear();
}
