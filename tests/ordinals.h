// The ordinal table (src/exports/ordinals.tsv) as the tests read it.
#ifndef ZAV_TESTS_ORDINALS_H
#define ZAV_TESTS_ORDINALS_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zav {

// Reads the table named by ZAV_ORDINALS_FILE into a list in file order, skipping empty lines and
// those starting with #; a file that can't be opened fails the calling test.
struct Ordinal {
  int ordinal;
  std::string name, resident;
};

inline std::vector<Ordinal> ReadOrdinals() {
  std::vector<Ordinal> out;
  std::ifstream in(ZAV_ORDINALS_FILE);
  EXPECT_TRUE(in.good()) << ZAV_ORDINALS_FILE;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Ordinal o{};
    // Fields split at whitespace; a missing third one leaves resident empty.
    fields >> o.ordinal >> o.name >> o.resident;
    out.push_back(o);
  }
  return out;
}

}  // namespace zav

#endif  // ZAV_TESTS_ORDINALS_H
