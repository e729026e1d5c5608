// Load and unload entries, and the version check.
#include "datablock.h"
#include "call.h"
#include "zavlib.h"

namespace zav {

// Saves the instance handle; the data-segment unlock of the original loader
// has no meaning here.
int16_t LibMain(HINSTANCE hInstance, uint16_t /*wDataSeg*/, uint16_t /*cbHeap*/,
                const char * /*lpszCmdLine*/) {
  ZavLib_hInst = hInstance;
  return 1;
}

int32_t ZavLibVer_C(int32_t ver) {
  if (ver == VER) return 1;
  return ver < VER ? -1 : -2;
}

}  // namespace zav

extern "C" {

ZAVAPI int32_t ZAVLIBVER_C(int32_t ver) {
  return zav::LegacyCall(int32_t{0}, [&] { return zav::ZavLibVer_C(ver); });
}

ZAVAPI int16_t WEP(int16_t /*bSystemExit*/) { return 1; }

}  // extern "C"

#if defined(__GNUC__)
// The shared library's load runs LibMain and its unload WEP (which has
// nothing to release).
__attribute__((constructor)) static void ZavOnLoad() { zav::LibMain(1, 0, 0, ""); }
__attribute__((destructor)) static void ZavOnUnload() { WEP(0); }
#endif
