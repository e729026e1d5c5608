// The generated table of the benchmarks and the peer comparisons: rows of
// 6 tab-separated columns, the same bytes on every run (fixed seed).
//
//   id  name  qty  price  delta  code
//   7   bolt  412  17.25  -3.5   K17
// an integer row number, a word, an integer 0-999, a price with two
// decimals, a signed number with one decimal, and a short code. Rows end with
// CR LF, or LF for the files that the peers read.
#ifndef ZAV_BENCH_TABLE_H
#define ZAV_BENCH_TABLE_H

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace zav::bench {

inline std::string MakeTable(int64_t rows, const char *eol = "\r\n") {
  static const char *const kWords[] = {"bolt", "nut", "washer", "gear", "spring",
                                       "valve", "hinge", "rivet"};
  std::mt19937 rng(12345);
  std::string t;
  t.reserve(static_cast<size_t>(rows) * 40);
  char line[128];
  for (int64_t r = 1; r <= rows; ++r) {
    const unsigned v = rng();
    const int n = std::snprintf(line, sizeof line, "%lld\t%s\t%u\t%u.%02u\t%s%u.%u\tK%u%s",
                                static_cast<long long>(r), kWords[v % 8], v % 1000,
                                (v >> 3) % 500, (v >> 12) % 100, (v >> 20) % 2 ? "-" : "",
                                (v >> 21) % 100, (v >> 28) % 10, (v >> 9) % 90 + 10, eol);
    t.append(line, static_cast<size_t>(n));
  }
  return t;
}

}  // namespace zav::bench

#endif  // ZAV_BENCH_TABLE_H
