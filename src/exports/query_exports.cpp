// Query filter exports.
#include "call.h"
#include "sqlfilter.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVSQLFILTER_C(char *lpData, int32_t size, const char *Select, char *Order,
                              const char *Where, const char *Sep, const char *Columns) {
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavSqlFilter_C(lpData, size, Select, Order, Where, Sep, Columns);
  });
}

}  // extern "C"
