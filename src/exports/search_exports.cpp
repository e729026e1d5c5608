// String search export.
#include "call.h"
#include "search.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVSEARCHSTRING_C(char *lpData, int32_t size, const char *SearStr,
                                 int32_t row, int32_t col, int16_t option,
                                 const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavSearchString_C(lpData, size, SearStr, row, col, option, lpSep);
  });
}

}  // extern "C"
