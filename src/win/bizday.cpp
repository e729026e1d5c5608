// Business days by arithmetic: week(m) = (m - 1) / 5 full weeks lie before
// the m-th business day of a count that starts on a Monday, each adding two
// weekend days. A count that starts at week position p (2..5) reaches the
// first weekend after 6 - p business days; one that starts on the weekend
// first crosses 2 (position 6) or 1 (position 7) weekend days. The sums are
// formed in 64 bits so that an ordinal beyond the 32-bit range is seen and
// answered with 0 rather than wrapping.
#include "bizday.h"

#include <cstdint>

namespace zav {

namespace {

int64_t Weeks(int64_t m) { return (m - 1) / 5; }

}  // namespace

int32_t ZavBizToNormalDay_C(int16_t BizDay, int32_t IncDay) {
  const int64_t n = IncDay;
  if (n < 1) return 0;
  int64_t day;
  switch (BizDay) {
    case 1:
      day = n + 2 * Weeks(n);
      break;
    case 2:
    case 3:
    case 4:
    case 5: {
      const int64_t before_weekend = 6 - BizDay;  // business days up to the first weekend
      day = n <= before_weekend ? n : n + 2 * (Weeks(n - before_weekend) + 1);
      break;
    }
    case 6:
      day = n + 2 * (Weeks(n) + 1);
      break;
    case 7:
      day = n + 2 * Weeks(n) + 1;
      break;
    default:
      return 0;
  }
  return day > INT32_MAX ? 0 : static_cast<int32_t>(day);
}

}  // namespace zav
