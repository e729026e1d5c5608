// The modern statistics, filter and search (zav.h).
#include <cstring>
#include <string>

#include "aggregates.h"
#include "call.h"
#include "cellwalk.h"
#include "search.h"
#include "scan.h"
#include "sqlfilter.h"
#include "zav.h"

using zav::ModernCall;

using zav::SeparatorText;

extern "C" {

zav_status zav_table_shape(const char *table, size_t length, const zav_options *options,
                           zav_shape *shape) {
  if (shape == nullptr || !zav::KnownFlags(options)) return ZAV_BAD_ARGUMENT;
  if ((table == nullptr && length > 0) || length >= static_cast<size_t>(INT32_MAX))
    return ZAV_BAD_INPUT;
  if (length == 0) {
    *shape = zav_shape{0, 0, 0, 0};
    return ZAV_OK;
  }
  const SeparatorText sep_text(options);
  zav::SeparatorScope keep_separator;
  zav::ThreadsScope threads(options != nullptr ? options->threads : 1);
  zav::FilterInit(sep_text.text);
  zav::RowShape found;
  if (!zav::ScanRowShape(table, length, &found, !zav::TextChecked(options))) return ZAV_BAD_INPUT;
  *shape = zav_shape{found.rows, found.columns, found.ragged_rows, found.first_ragged_row};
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
      ModernCall(
          table, length, capacity, options, result,
          [&](char *buffer, int32_t size) {
            // The length is known: the end repair and the shape take no
            // pass of their own to find it.
            const int32_t repaired = zav::RepairEnd(buffer, size, static_cast<int32_t>(length));
            if (repaired < 0) return zav::NoFitMsg();
            zav::FilterInit(sep.text);
            if (!zav::CheckRowCol(r.first_row, r.first_col, r.last_row, r.last_col)) return;
            found = zav::GetStats(buffer, r.first_row, r.first_col, r.last_row, r.last_col,
                                  repaired, start != nullptr ? &before : nullptr);
          },
          /*kept=*/length);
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
        // The length is known: the filter takes no pass of its own to find it.
        found = zav::ZavSqlFilter_C(buffer, size, select, order_text.data(), where, sep.text,
                                    "", static_cast<int32_t>(length));
      });
  if (status == ZAV_OK && columns != nullptr) *columns = found;
  return status;
}

zav_status zav_filter_into(const char *source, size_t length, char *out, size_t capacity,
                           const char *select, const char *order, const char *where,
                           const zav_options *options, int32_t *columns, zav_result *result) {
  if (!zav::KnownFlags(options)) return ZAV_BAD_ARGUMENT;
  if (out == nullptr || (source == nullptr && length > 0) || length >= capacity ||
      length >= static_cast<size_t>(INT32_MAX))
    return ZAV_BAD_INPUT;
  // The in-place filter on a copy in `out`: for a source whose end the
  // repair would change, and for any failure of the reading form, whose
  // text, status and needed capacity are then the in-place form's.
  const auto in_place = [&] {
    if (length > 0) std::memcpy(out, source, length);
    return zav_filter(out, length, capacity, select, order, where, options, columns, result);
  };
  if (length < 2 || source[length - 2] != '\r' || source[length - 1] != '\n')
    return in_place();
  if (!zav::TextChecked(options) && zav::HasZeroByte(source, length)) return ZAV_BAD_INPUT;
  const SeparatorText sep(options);
  int32_t found = 0;
  // No result record: a result that does not fit is the in-place form's
  // to measure.
  const zav_status status =
      ModernCall(out, 0, capacity, options, nullptr, [&](char *buffer, int32_t size) {
        std::string order_text(order != nullptr ? order : "");
        found = zav::ZavSqlFilter_C(buffer, size, select, order_text.data(), where, sep.text,
                                    "", static_cast<int32_t>(length), source);
      });
  if (status != ZAV_OK || found == 0) return in_place();
  if (columns != nullptr) *columns = found;
  if (result != nullptr) {
    const int32_t size =
        capacity > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(capacity);
    *result = zav_result{zav::TextLength(out, size), 0};
  }
  return status;
}

zav_status zav_search(char *table, size_t length, size_t capacity, const char *text,
                      int32_t row, int32_t col, uint32_t flags, const zav_options *options,
                      int32_t *hits, zav_result *result) {
  const SeparatorText sep(options);
  const auto option = static_cast<int16_t>(
      flags & (ZAV_SEARCH_BY_COLUMN | ZAV_SEARCH_CASE | ZAV_SEARCH_PART));
  int32_t found = 0;
  // The search reads the whole text in one pass, and checks it for zero
  // bytes in the same pass.
  const bool check_zero = !zav::TextChecked(options);
  const zav_status status = ModernCall(
      table, length, capacity, options, result,
      [&](char *buffer, int32_t size) {
        found = zav::ZavSearchString_C(buffer, size, static_cast<int32_t>(length), text, row, col,
                                       option, sep.text, check_zero);
      },
      /*kept=*/0, zav::ZeroCheck::kByOperation);
  if (status == ZAV_OK && hits != nullptr) *hits = found;
  return status;
}

}  // extern "C"
