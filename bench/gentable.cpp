// Writes the benchmarks' generated table (table.h) to standard output, with
// LF line ends, for the peer comparisons in bench/peers/.
//
//   zav_gentable ROWS > FILE
#include <cstdio>
#include <cstdlib>

#include "table.h"

int main(int argc, char **argv) {
  const long long rows = argc == 2 ? std::atoll(argv[1]) : 0;
  if (rows <= 0) {
    std::fprintf(stderr, "usage: zav_gentable ROWS > FILE\n");
    return 2;
  }
  const std::string t = zav::bench::MakeTable(rows, "\n");
  return std::fwrite(t.data(), 1, t.size(), stdout) == t.size() ? 0 : 1;
}
