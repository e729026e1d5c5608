// Business-day export.
#include "bizday.h"
#include "guard.h"
#include "zavlib.h"

extern "C" {

// Converts under the process-wide export lock; a thrown exception gives the result 0.
ZAVAPI int32_t ZAVBIZTONORMALDAY_C(int16_t BizDay, int32_t IncDay) {
  return zav::Guarded<int32_t>(0, [&] { return zav::ZavBizToNormalDay_C(BizDay, IncDay); });
}

}  // extern "C"
