// String search export: an adapter over zav_search.
#include "call.h"
#include "search.h"
#include "zav.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVSEARCHSTRING_C(char *lpData, int32_t size, const char *SearStr,
                                 int32_t row, int32_t col, int16_t option,
                                 const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    zav_options options = zav::LegacyOptions(lpSep);
    size_t length = 0;
    if (!zav::LegacyText(lpData, size, &options, &length)) return 0;
    int32_t hits = 0;
    // The option bits widen through uint16_t so that a negative int16_t does not sign-extend into
    // the upper flag bits: -1 arrives as 0x0000FFFF, not 0xFFFFFFFF.
    const zav_status status =
        zav_search(lpData, length, static_cast<size_t>(size), SearStr, row,
                   col, static_cast<uint16_t>(option), &options, &hits, nullptr);
    // A failed search and one without hits both come back as 0.
    return status == ZAV_OK ? hits : 0;
  });
}

}  // extern "C"
