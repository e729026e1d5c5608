// The modern statistics, filter and search (zav.h).
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>

#include "aggregates.h"
#include "call.h"
#include "search.h"
#include "sqlfilter.h"
#include "zav.h"

using zav::ModernCall;

namespace {

// Set bits of a 16-bit mask by table: the baseline instruction set has no
// population count, and the library call it falls back to costs more.
struct BitCounts {
  uint8_t n[256];
  constexpr BitCounts() : n{} {
    for (int i = 0; i < 256; ++i) n[i] = static_cast<uint8_t>((i & 1) + n[i / 2]);
  }
};
constexpr BitCounts kBitCounts;
inline int Bits16(unsigned m) { return kBitCounts.n[m & 0xff] + kBitCounts.n[(m >> 8) & 0xff]; }

}  // namespace
using zav::SeparatorText;

extern "C" {

zav_status zav_table_shape(const char *table, size_t length, const zav_options *options,
                           zav_shape *shape) {
  if (shape == nullptr || (options != nullptr && options->flags != 0)) return ZAV_BAD_ARGUMENT;
  if ((table == nullptr && length > 0) || length >= static_cast<size_t>(INT32_MAX) ||
      (length > 0 && std::memchr(table, 0, length) != nullptr))
    return ZAV_BAD_INPUT;
  *shape = zav_shape{0, 0, 0, 0};
  if (length == 0) return ZAV_OK;
  const SeparatorText sep_text(options);
  zav::SeparatorScope keep_separator;
  zav::FilterInit(sep_text.text);
  const int32_t end = zav::RowsLength(table, static_cast<int32_t>(length));
  const auto *p = reinterpret_cast<const unsigned char *>(table);
  const unsigned char sep = zav::Separator();
  int64_t fields = 1;
  auto row_end = [&] {
    if (++shape->rows == 1)
      shape->columns = static_cast<int32_t>(fields);
    else if (fields != shape->columns && shape->ragged_rows++ == 0)
      shape->first_ragged_row = shape->rows;
    fields = 1;
  };
  int32_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: separators are counted, line ends taken in
  // order. With LF as separator the LF of a line end would count as one:
  // that case goes byte by byte.
  if (sep != '\n') {
    const __m128i vsep = _mm_set1_epi8(static_cast<char>(sep));
    const __m128i vcr = _mm_set1_epi8('\r'), vlf = _mm_set1_epi8('\n');
    for (; i + 17 <= end; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
      unsigned seps = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vsep)));
      unsigned eols = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(v, vcr), _mm_cmpeq_epi8(next, vlf))));
      for (; eols != 0; eols &= eols - 1) {
        const unsigned below = (eols & -eols) - 1;  // the bits before this CR
        fields += Bits16(seps & below);
        seps &= ~below;
        row_end();
      }
      fields += Bits16(seps);
    }
  }
#endif
  for (; i < end; ++i) {
    if (p[i] == sep) {
      ++fields;
    } else if (p[i] == '\r' && i + 1 < end && p[i + 1] == '\n') {
      row_end();
      ++i;
    }
  }
  return ZAV_OK;
}

namespace {

zav_status Stats(char *table, size_t length, size_t capacity, const zav_rect *range,
                 const zav_options *options, const zav_stats_result *start,
                 zav_stats_result *stats, zav_result *result) {
  if (stats == nullptr) return ZAV_BAD_ARGUMENT;
  zav::RangeStats before;
  if (start != nullptr) before = zav::RangeStats{start->count, start->sum, 0.0, start->min, start->max};
  const SeparatorText sep(options);
  const zav_rect r = range != nullptr ? *range : zav_rect{0, 0, 0, 0};
  zav::RangeStats found;
  const zav_status status =
      ModernCall(table, length, capacity, options, result, [&](char *buffer, int32_t size) {
        if (!zav::CheckEndOfFile(buffer, size)) return zav::NoFitMsg();
        zav::FilterInit(sep.text);
        if (!zav::CheckRowCol(r.first_row, r.first_col, r.last_row, r.last_col)) return;
        found = zav::GetStats(buffer, r.first_row, r.first_col, r.last_row, r.last_col,
                              start != nullptr ? &before : nullptr);
      });
  if (status == ZAV_OK)
    *stats = zav_stats_result{found.count, found.sum, found.average, found.min, found.max};
  return status;
}

}  // namespace

zav_status zav_stats(char *table, size_t length, size_t capacity, const zav_rect *range,
                     const zav_options *options, zav_stats_result *stats, zav_result *result) {
  return Stats(table, length, capacity, range, options, nullptr, stats, result);
}

zav_status zav_stats_continue(char *table, size_t length, size_t capacity,
                              const zav_rect *range, const zav_options *options,
                              zav_stats_result *stats, zav_result *result) {
  if (stats == nullptr) return ZAV_BAD_ARGUMENT;
  const zav_stats_result start = *stats;
  return Stats(table, length, capacity, range, options, &start, stats, result);
}

zav_status zav_filter(char *table, size_t length, size_t capacity, const char *select,
                      const char *order, const char *where, const zav_options *options,
                      int32_t *columns, zav_result *result) {
  const SeparatorText sep(options);
  int32_t found = 0;
  const zav_status status =
      ModernCall(table, length, capacity, options, result, [&](char *buffer, int32_t size) {
        // The filter trims its order-by text in place: the host's stays as it is.
        std::string order_text(order != nullptr ? order : "");
        found = zav::ZavSqlFilter_C(buffer, size, select, order_text.data(), where, sep.text,
                                    "");
      });
  if (status == ZAV_OK && columns != nullptr) *columns = found;
  return status;
}

zav_status zav_search(char *table, size_t length, size_t capacity, const char *text,
                      int32_t row, int32_t col, uint32_t flags, const zav_options *options,
                      int32_t *hits, zav_result *result) {
  const SeparatorText sep(options);
  const auto option = static_cast<int16_t>(
      flags & (ZAV_SEARCH_BY_COLUMN | ZAV_SEARCH_CASE | ZAV_SEARCH_PART));
  int32_t found = 0;
  const zav_status status =
      ModernCall(table, length, capacity, options, result, [&](char *buffer, int32_t size) {
        found = zav::ZavSearchString_C(buffer, size, text, row, col, option, sep.text);
      });
  if (status == ZAV_OK && hits != nullptr) *hits = found;
  return status;
}

}  // extern "C"
