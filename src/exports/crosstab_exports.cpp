// Cross-tab and result hand-off exports.
#include "crosstab.h"
#include "guard.h"
#include "handoff.h"
#include "zavlib.h"

extern "C" {

ZAVAPI uint16_t ZAVCROSSTAB_C(char *lpData, int32_t size, int16_t row,
                              const char *lpRow, int16_t title,
                              const char *lpTitle, int16_t ValCol,
                              const char *lpSep) {
  return zav::Guarded<uint16_t>(0, [&] {
    return zav::ZavCrossTab_C(lpData, size, row, lpRow, title, lpTitle, ValCol, lpSep);
  });
}

ZAVAPI void ZAVFILTERGETDATA_C(char *p, int32_t size, uint16_t hData) {
  zav::Guarded(0, [&] {
    zav::ZavFilterGetData_C(p, size, hData);
    return 0;
  });
}

ZAVAPI int32_t ZAVFILTERGETDATASIZE_C(uint16_t hData) {
  return zav::Guarded<int32_t>(0, [&] { return zav::ZavFilterGetDataSize_C(hData); });
}

}  // extern "C"
