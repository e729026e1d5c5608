// Range statistics exports: adapters over zav_stats that write the value's
// "%f" text over the buffer.
#include <cstring>

#include "aggregates.h"
#include "call.h"
#include "number.h"
#include "zav.h"
#include "zavlib.h"

namespace {

// Runs the full statistics pass and keeps the one figure that kind names. Success writes that
// figure's text over the start of the buffer, so a second figure needs a fresh copy of the table.
// A result of 0.0 can be a genuine value or a failure.
double Run(zav::Aggregate kind, char *lpData, int32_t size, int32_t SRow, int32_t SCol,
           int32_t ERow, int32_t ECol, const char *lpSep) {
  return zav::LegacyCall(0.0, [&]() -> double {
    zav::WaitCursor wait;
    zav_options options = zav::LegacyOptions(lpSep);
    size_t length = 0;
    if (!zav::LegacyText(lpData, size, &options, &length)) return 0.0;
    const zav_rect range{SRow, SCol, ERow, ECol};
    zav_stats_result s;
    if (zav_stats(lpData, length, static_cast<size_t>(size), &range, &options, &s,
                  nullptr) != ZAV_OK)
      return 0.0;
    // Whatever is not sum, average or max falls through to min, so a new Aggregate member needs
    // its own branch here.
    const double value = kind == zav::Aggregate::kSum       ? s.sum
                         : kind == zav::Aggregate::kAverage ? s.average
                         : kind == zav::Aggregate::kMax     ? s.max
                                                            : s.min;
    char text[zav::kFixedMax + 3];
    const int n = zav::FormatFixed(value, text);
    // The third byte is the literal's own zero, which ends the text.
    std::memcpy(text + n, "\r\n", 3);
    // The number is formatted aside first, so a text that does not fit is not partly written. For
    // 12.5, n is 9 and 12 bytes are needed; with size 11 the host gets the message and 0.0.
    if (n + 3 > size) {
      zav::NoFitMsg();
      return 0.0;
    }
    std::memcpy(lpData, text, static_cast<size_t>(n) + 3);
    return value;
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
