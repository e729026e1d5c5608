// String search export: an adapter over zav_search.
#include <cstring>

#include "call.h"
#include "search.h"
#include "zav.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVSEARCHSTRING_C(char *lpData, int32_t size, const char *SearStr,
                                 int32_t row, int32_t col, int16_t option,
                                 const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    if (!zav::ValidBlock(lpData, size)) return 0;
    const zav_options options = zav::LegacyOptions(lpSep);
    int32_t hits = 0;
    const zav_status status =
        zav_search(lpData, std::strlen(lpData), static_cast<size_t>(size), SearStr, row, col,
                   static_cast<uint16_t>(option), &options, &hits, nullptr);
    return status == ZAV_OK ? hits : 0;
  });
}

}  // extern "C"
