// Gathers of rows, shared by the call's threads: the copy of a whole block
// costs as much as a scan, and its fresh pages are made present by the
// threads that write them (CopyInParts, threads.h, copies one run so).
#ifndef ZAV_QUERY_PARTCOPY_H
#define ZAV_QUERY_PARTCOPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "threads.h"

namespace zav {

// Writes the extents `rows` ((offset, length) in src) one after the other
// at dst; returns the bytes written.
inline int64_t GatherInParts(char *dst, const char *src,
                             const std::vector<std::pair<int32_t, int32_t>> &rows,
                             size_t text_bytes) {
  const size_t parts = rows.size() < 2 ? 1 : PartsFor(text_bytes);
  if (parts <= 1) {
    int64_t n = 0;
    for (const auto &[offset, length] : rows) {
      std::memcpy(dst + n, src + offset, static_cast<size_t>(length));
      n += length;
    }
    return n;
  }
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
    int64_t n = at[i];
    for (size_t r = first(i); r < first(i + 1); ++r) {
      std::memcpy(dst + n, src + rows[r].first, static_cast<size_t>(rows[r].second));
      n += rows[r].second;
    }
  });
  return at[parts];
}

}  // namespace zav

#endif  // ZAV_QUERY_PARTCOPY_H
