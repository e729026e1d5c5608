// The call the unload tests make through a library they loaded themselves:
// the sum of column 3 of a table large enough to be shared among threads.
#ifndef ZAV_TESTS_THREADED_SUM_H
#define ZAV_TESTS_THREADED_SUM_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "zav.h"

using StatsFn = zav_status (*)(char *, size_t, size_t, const zav_rect *, const zav_options *,
                               zav_stats_result *, zav_result *);

// A table of about 5 MiB: more than one part of the default size per thread.
inline const std::string &ThreadedSumTable() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; s.size() < (size_t{5} << 20); ++i)
      s += std::to_string(i % 977) + "\tname " + std::to_string(i) + "\t" +
           std::to_string(i % 13) + ".25\r\n";
    return s;
  }();
  return t;
}

// Sums column 3 of the table through `stats` on `threads` threads.
inline zav_status ThreadedSum(StatsFn stats, int32_t threads, double *sum) {
  std::string buffer = ThreadedSumTable() + std::string(64, 0);
  zav_options o{};
  o.threads = threads;
  const zav_rect column{0, 3, 0, 3};
  zav_stats_result s{};
  const zav_status status = stats(buffer.data(), ThreadedSumTable().size(), buffer.size(),
                                  &column, &o, &s, nullptr);
  *sum = s.sum;
  return status;
}

#endif  // ZAV_TESTS_THREADED_SUM_H
