// Copies of large runs of text, shared by the call's threads: the copy of a
// whole block costs as much as a scan, and its fresh pages are made present
// by the threads that write them.
#ifndef ZAV_QUERY_PARTCOPY_H
#define ZAV_QUERY_PARTCOPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "threads.h"

namespace zav {

// memcpy(dst, src, bytes), the ranges not overlapping.
inline void CopyInParts(char *dst, const char *src, size_t bytes) {
  const size_t parts = PartsFor(bytes);
  if (parts <= 1) {
    std::memcpy(dst, src, bytes);
    return;
  }
  RunParts(parts, [&](size_t i) {
    const size_t a = bytes * i / parts, b = bytes * (i + 1) / parts;
    std::memcpy(dst + a, src + a, b - a);
  });
}

// Writes the extents rows[0, count) ((offset, length) in src) one after
// the other at dst; returns the bytes written. The rows come from anywhere
// in src: the start of a row some rows ahead is fetched while this one is
// copied, so that the misses overlap.
inline int64_t GatherRows(char *dst, const char *src, const std::pair<int32_t, int32_t> *rows,
                          size_t count) {
  constexpr size_t kAhead = 16;
  int64_t n = 0;
  for (size_t r = 0; r < count; ++r) {
#if defined(__GNUC__) || defined(__clang__)
    if (r + kAhead < count) {
      const char *ahead = src + rows[r + kAhead].first;
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + rows[r + kAhead].second - 1);
    }
#endif
    std::memcpy(dst + n, src + rows[r].first, static_cast<size_t>(rows[r].second));
    n += rows[r].second;
  }
  return n;
}

// Writes the extents `rows` ((offset, length) in src) one after the other
// at dst; returns the bytes written.
inline int64_t GatherInParts(char *dst, const char *src,
                             const std::vector<std::pair<int32_t, int32_t>> &rows,
                             size_t text_bytes) {
  const size_t parts = rows.size() < 2 ? 1 : PartsFor(text_bytes);
  if (parts <= 1) return GatherRows(dst, src, rows.data(), rows.size());
  // Each part's bytes first, then its rows at the sum of those before.
  std::vector<int64_t> at(parts + 1, 0);
  const auto first = [&](size_t i) { return rows.size() * i / parts; };
  RunParts(parts, [&](size_t i) {
    int64_t n = 0;
    for (size_t r = first(i); r < first(i + 1); ++r) n += rows[r].second;
    at[i + 1] = n;
  });
  for (size_t i = 0; i < parts; ++i) at[i + 1] += at[i];
  RunParts(parts, [&](size_t i) {
    GatherRows(dst + at[i], src, rows.data() + first(i), first(i + 1) - first(i));
  });
  return at[parts];
}

}  // namespace zav

#endif  // ZAV_QUERY_PARTCOPY_H
