// Range statistics exports.
#include "aggregates.h"
#include "call.h"
#include "zavlib.h"

namespace {

double Run(zav::Aggregate kind, char *lpData, int32_t size, int32_t SRow,
           int32_t SCol, int32_t ERow, int32_t ECol, const char *lpSep) {
  return zav::LegacyCall(0.0, [&] {
    return zav::ZavAggregate_C(kind, lpData, size, SRow, SCol, ERow, ECol, lpSep);
  });
}

}  // namespace

extern "C" {

ZAVAPI double ZAVGETSUM_C(char *lpData, int32_t size, int32_t SRow, int32_t SCol,
                          int32_t ERow, int32_t ECol, const char *lpSep) {
  return Run(zav::Aggregate::kSum, lpData, size, SRow, SCol, ERow, ECol, lpSep);
}

ZAVAPI double ZAVGETAVERAGE_C(char *lpData, int32_t size, int32_t SRow,
                              int32_t SCol, int32_t ERow, int32_t ECol,
                              const char *lpSep) {
  return Run(zav::Aggregate::kAverage, lpData, size, SRow, SCol, ERow, ECol, lpSep);
}

ZAVAPI double ZAVGETMAX_C(char *lpData, int32_t size, int32_t SRow, int32_t SCol,
                          int32_t ERow, int32_t ECol, const char *lpSep) {
  return Run(zav::Aggregate::kMax, lpData, size, SRow, SCol, ERow, ECol, lpSep);
}

ZAVAPI double ZAVGETMIN_C(char *lpData, int32_t size, int32_t SRow, int32_t SCol,
                          int32_t ERow, int32_t ECol, const char *lpSep) {
  return Run(zav::Aggregate::kMin, lpData, size, SRow, SCol, ERow, ECol, lpSep);
}

}  // extern "C"
