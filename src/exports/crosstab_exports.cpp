// Cross-tab and result hand-off exports.
#include "crosstab.h"
#include <mutex>

#include "call.h"
#include "handoff.h"
#include "shared_state.h"
#include "zavlib.h"

extern "C" {

ZAVAPI uint16_t ZAVCROSSTAB_C(char *lpData, int32_t size, int16_t row,
                              const char *lpRow, int16_t title,
                              const char *lpTitle, int16_t ValCol,
                              const char *lpSep) {
  return zav::LegacyCall(uint16_t{0}, [&]() -> uint16_t {
    zav::GlobalBlock title_line =
        zav::CrossTab(lpData, size, row, lpRow, title, lpTitle, ValCol, lpSep);
    std::lock_guard<std::mutex> handles(zav::HandleMutex());
    return zav::IssueResultHandle(title_line.Release());
  });
}

ZAVAPI void ZAVFILTERGETDATA_C(char *p, int32_t size, uint16_t hData) {
  zav::LegacyCall(0, [&] {
    std::lock_guard<std::mutex> handles(zav::HandleMutex());
    zav::ZavFilterGetData_C(p, size, hData);
    return 0;
  });
}

ZAVAPI int32_t ZAVFILTERGETDATASIZE_C(uint16_t hData) {
  return zav::LegacyCall(int32_t{0}, [&] {
    std::lock_guard<std::mutex> handles(zav::HandleMutex());
    return zav::ZavFilterGetDataSize_C(hData);
  });
}

}  // extern "C"
