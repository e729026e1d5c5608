// Gathers of rows, shared by the call's threads: the copy of a whole block
// costs as much as a scan, and its fresh pages are made present by the
// threads that write them (CopyInParts, threads.h, copies one run so).
#ifndef ZAV_QUERY_PARTCOPY_H
#define ZAV_QUERY_PARTCOPY_H

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "threads.h"

namespace zav {

// A hint that the bytes at p will be read soon.
inline void PrefetchRead(const void *p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The extent of each output row, (offset, length) in the source text, as a
// list.
struct RowList {
  const std::pair<int32_t, int32_t> *rows;
  std::pair<int32_t, int32_t> Row(size_t r) const { return rows[r]; }
  void Ahead(size_t) const {}  // Row(r) reads nothing worth fetching early
};

// Writes the rows [begin, end) of `rows` (a source like RowList: Row(r)
// gives row r's extent in src, Ahead(r) fetches what Row(r) will read) one
// after the other at dst; returns the bytes written. The rows come from
// anywhere in src: a row some rows ahead is fetched while this one is
// copied, so that the misses overlap. dst has room for `room` bytes and src
// holds `src_bytes` (0: unknown): where both have room, a short row is
// copied as a fixed block of kWide bytes, whose bytes past the row the
// rows after it overwrite (those past the last row are the caller's to
// clear).
template <class Rows>
int64_t GatherRows(char *dst, size_t room, const char *src, size_t src_bytes, const Rows &rows,
                   size_t begin, size_t end) {
  constexpr size_t kAhead = 16;
  constexpr size_t kWide = 64;
  size_t n = 0;
  for (size_t r = begin; r < end; ++r) {
    if (r + 2 * kAhead < end) rows.Ahead(r + 2 * kAhead);
    if (r + kAhead < end) {
      const std::pair<int32_t, int32_t> ahead = rows.Row(r + kAhead);
      // The lines of the row, or of the fixed block that may copy it.
      PrefetchRead(src + ahead.first);
      PrefetchRead(src + ahead.first + std::max(static_cast<size_t>(ahead.second), kWide) - 1);
    }
    const std::pair<int32_t, int32_t> row = rows.Row(r);
    const auto from = static_cast<size_t>(row.first), length = static_cast<size_t>(row.second);
    if (length <= kWide && n + kWide <= room && from + kWide <= src_bytes)
      std::memcpy(dst + n, src + from, kWide);
    else
      std::memcpy(dst + n, src + from, length);
    n += length;
  }
  return static_cast<int64_t>(n);
}

// Writes the `count` rows of `rows` (see GatherRows) one after the other at
// dst (room for `room` bytes, which the rows fit), shared by the call's
// threads; returns the bytes written. The bytes after them up to `room`
// are left undefined.
template <class Rows>
int64_t GatherInParts(char *dst, size_t room, const char *src, size_t src_bytes,
                      const Rows &rows, size_t count) {
  const size_t parts = count < 2 ? 1 : PartsFor(room);
  if (parts <= 1) return GatherRows(dst, room, src, src_bytes, rows, 0, count);
  // Each part's bytes first, then its rows at the sum of those before.
  std::vector<int64_t> at(parts + 1, 0);
  const auto first = [&](size_t i) { return count * i / parts; };
  RunParts(parts, [&](size_t i) {
    int64_t n = 0;
    for (size_t r = first(i); r < first(i + 1); ++r) n += rows.Row(r).second;
    at[i + 1] = n;
  });
  for (size_t i = 0; i < parts; ++i) at[i + 1] += at[i];
  // A part may write up to where the next begins.
  RunParts(parts, [&](size_t i) {
    const int64_t limit = i + 1 < parts ? at[i + 1] : static_cast<int64_t>(room);
    GatherRows(dst + at[i], static_cast<size_t>(limit - at[i]), src, src_bytes, rows, first(i),
               first(i + 1));
  });
  return at[parts];
}

}  // namespace zav

#endif  // ZAV_QUERY_PARTCOPY_H
