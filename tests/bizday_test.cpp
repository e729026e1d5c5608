// Business days against the day-by-day count: walk calendar days from day 1
// at week position BizDay and stop at the IncDay-th day at positions 1..5.
#include "bizday.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "zav.h"
#include "zavlib.h"

namespace bizday_test {
namespace {

int64_t DayByDay(int BizDay, int64_t n, int64_t first_day = 1, int64_t counted = 0) {
  for (int64_t d = first_day;; ++d) {
    const int64_t position = (BizDay - 1 + d - 1) % 7 + 1;
    if (position <= 5 && ++counted == n) return d;
  }
}

TEST(BizDay, TableOfValues) {
  const int32_t n[] = {1, 2, 3, 4, 5, 6, 10};
  const int32_t want[7][7] = {
      {1, 2, 3, 4, 5, 8, 12}, {1, 2, 3, 4, 7, 8, 14}, {1, 2, 3, 6, 7, 8, 14},
      {1, 2, 5, 6, 7, 8, 14}, {1, 4, 5, 6, 7, 8, 14}, {3, 4, 5, 6, 7, 10, 14},
      {2, 3, 4, 5, 6, 9, 13},
  };
  for (int16_t b = 1; b <= 7; ++b)
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, n[i]), want[b - 1][i]) << "BizDay " << b << " n " << n[i];
}

TEST(BizDay, SweepMatchesTheDayByDayCount) {
  for (int16_t b = 1; b <= 7; ++b)
    for (int32_t n = 1; n <= 400; ++n)
      ASSERT_EQ(zav::ZavBizToNormalDay_C(b, n), DayByDay(b, n)) << "BizDay " << b << " n " << n;
}

TEST(BizDay, BadArgumentsGiveZero) {
  const int16_t days[] = {-32768, -1, 0, 1, 5, 7, 8, 32767};
  for (int16_t b : days) {
    EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, 0), 0) << b;
    EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, -1), 0) << b;
    EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, INT32_MIN), 0) << b;
    if (b < 1 || b > 7) {
      EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, 10), 0) << b;
    }
  }
}

// Near the top of the range: the count that still fits, checked by skipping
// whole weeks (5 business days, 7 calendar days) and walking the rest, and
// the next count, whose day would not fit, gives 0 rather than a wrapped
// number.
TEST(BizDay, LargeCountsFitOrGiveZero) {
  for (int16_t b = 1; b <= 7; ++b) {
    for (int32_t n : {1000000007, 1533916885, 1533916889}) {
      const int64_t weeks = (n - 1) / 5 - 1;
      EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, n), DayByDay(b, n, weeks * 7 + 1, weeks * 5))
          << b << " " << n;
    }
    int32_t last = 1533916885;
    while (ZAVBIZTONORMALDAY_C(b, last + 1) != 0) ++last;
    const int64_t weeks = (last - 1) / 5 - 1;
    EXPECT_EQ(DayByDay(b, last, weeks * 7 + 1, weeks * 5), ZAVBIZTONORMALDAY_C(b, last)) << b;
    EXPECT_GT(DayByDay(b, last + 1, weeks * 7 + 1, weeks * 5), INT32_MAX) << b;
    EXPECT_EQ(ZAVBIZTONORMALDAY_C(b, INT32_MAX), 0) << b;
  }
}

// The modern form counts the same days and tells a refusal by its status,
// leaving the day untouched; a position of 65537 must not pass as 1.
TEST(BizDay, ModernFormAgreesAndRefusesByStatus) {
  for (int32_t b = 1; b <= 7; ++b)
    for (int32_t n = 1; n <= 60; ++n) {
      int32_t day = -1;
      ASSERT_EQ(zav_business_day(b, n, &day), ZAV_OK);
      ASSERT_EQ(day, DayByDay(static_cast<int16_t>(b), n)) << b << " " << n;
    }
  const struct {
    int32_t position, days;
  } refused[] = {{0, 5}, {8, 5}, {65537, 5}, {-1, 5}, {1, 0}, {1, -3}, {1, INT32_MAX}};
  for (const auto &c : refused) {
    int32_t day = -1;
    EXPECT_EQ(zav_business_day(c.position, c.days, &day), ZAV_BAD_ARGUMENT)
        << c.position << " " << c.days;
    EXPECT_EQ(day, -1);
  }
  EXPECT_EQ(zav_business_day(1, 1, nullptr), ZAV_BAD_ARGUMENT);
}

}  // namespace
}  // namespace bizday_test
