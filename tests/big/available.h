// The memory the system can give without swapping, for the large cases
// that skip themselves without it.
#ifndef ZAV_TESTS_BIG_AVAILABLE_H
#define ZAV_TESTS_BIG_AVAILABLE_H

#include <cstdint>
#include <fstream>
#include <string>

inline int64_t AvailableBytes() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  int64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  return 0;
}

#endif  // ZAV_TESTS_BIG_AVAILABLE_H
