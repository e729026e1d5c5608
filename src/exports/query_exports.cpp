// Query filter export: an adapter over zav_filter. The order-by text is
// trimmed of spaces in the host's buffer, as the legacy contract has it.
#include "call.h"
#include "datablock.h"
#include "zav.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVSQLFILTER_C(char *lpData, int32_t size, const char *Select, char *Order,
                              const char *Where, const char *Sep, const char * /*Columns*/) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    zav_options options = zav::LegacyOptions(Sep);
    size_t length = 0;
    if (!zav::LegacyText(lpData, size, &options, &length)) return 0;
    if (Order != nullptr) {
      zav::DeleteLeadingBlank(Order);
      zav::DeleteTrailBlank(Order);
    }
    int32_t columns = 0;
    return zav_filter(lpData, length, static_cast<size_t>(size), Select, Order,
                      Where, &options, &columns, nullptr) == ZAV_OK
               ? columns
               : 0;
  });
}

}  // extern "C"
