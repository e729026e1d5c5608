// Printer dialog exports. The dialog runs without the export lock: the user
// (the host's hook) and the driver may call back into the library, and the
// dialog's shared state has its own lock.
#include "guard.h"
#include "printdlg.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVPRINTSETUPDLG_C(ZavHwnd hWnd, int32_t mode) {
  return zav::Unlocked<int32_t>(0, [&] { return zav::ZavPrintSetupDlg_C(hWnd, mode); });
}

ZAVAPI uint32_t ZAVPRINT(ZavHwnd hWnd, uint32_t Msg, uint16_t wParam, int32_t lParam) {
  return zav::Unlocked<uint32_t>(0, [&] { return zav::ZavPrint(hWnd, Msg, wParam, lParam); });
}

}  // extern "C"
