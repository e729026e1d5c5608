// Business days to calendar days.
#ifndef ZAV_WIN_BIZDAY_H
#define ZAV_WIN_BIZDAY_H

#include <cstdint>

namespace zav {

// The calendar-day ordinal (day 1 = 1) on which the IncDay-th business day
// falls when day 1 lies at week position BizDay (1..5 business days, 6 and 7
// not). 0 when IncDay < 1, BizDay is outside 1..7, or the ordinal does not
// fit in 32 signed bits.
int32_t ZavBizToNormalDay_C(int16_t BizDay, int32_t IncDay);

}  // namespace zav

#endif  // ZAV_WIN_BIZDAY_H
