// Files in the tests: a file's whole contents as bytes.
#ifndef ZAV_TESTS_FILEUTIL_H
#define ZAV_TESTS_FILEUTIL_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zav::test {

inline std::string Slurp(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zav::test

#endif  // ZAV_TESTS_FILEUTIL_H
