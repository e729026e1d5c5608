// Sum, average, maximum and minimum over a rectangle of cells.
#ifndef ZAV_STATS_AGGREGATES_H
#define ZAV_STATS_AGGREGATES_H

#include <cstdint>

namespace zav {

enum class Aggregate { kSum, kAverage, kMax, kMin };

// 1 when the rectangle is acceptable, else 0 after its message.
int16_t CheckRowCol(int32_t SRow, int32_t SCol, int32_t ERow, int32_t ECol);

// Everything the four aggregates read, from one pass: the cells that count,
// their sum and average, and the first value replaced only by a strictly
// greater (max) or smaller (min) one. All 0.0 when no cell counts.
struct RangeStats {
  int64_t count = 0;
  double sum = 0.0, average = 0.0, min = 0.0, max = 0.0;
};
// `length`, when known (not -1), is the offset of the block's zero. With
// `start`, the cells are added to those statistics (count, sum, min and max
// of cells that came before), as one pass over both would add them.
RangeStats GetStats(const char *lpData, int32_t SRow, int32_t SCol, int32_t ERow,
                    int32_t ECol, int32_t length = -1, const RangeStats *start = nullptr);

// The worker over the cells of the block (rows and columns of 0 mean all).
double GetAggregate(Aggregate kind, const char *lpData, int32_t SRow, int32_t SCol,
                    int32_t ERow, int32_t ECol);

// The whole export: frame, check, worker, and the "%f" text written
// over the buffer. 0.0 on every failure.
double ZavAggregate_C(Aggregate kind, char *lpData, int32_t size, int32_t SRow,
                      int32_t SCol, int32_t ERow, int32_t ECol, const char *lpSep);

}  // namespace zav

#endif  // ZAV_STATS_AGGREGATES_H
