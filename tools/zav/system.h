// What the tool needs of the operating system beyond the C++ library: a
// file read whole, a hint for large buffers, the environment, and a
// private temporary folder. tools/zav/platform/posix.cpp and win32.cpp
// implement it; CMake picks the file.
#ifndef ZAV_TOOLS_SYSTEM_H
#define ZAV_TOOLS_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zav::cli {

// A file opened for reading (an empty path: standard input). Files are
// read, not mapped: a file that another process truncates while the tool
// reads it then gives a shorter table, never a crash.
class InputFile {
 public:
  explicit InputFile(const std::string &path);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;
  // 0 when open, else the errno of the failure.
  int error() const { return error_; }
  bool directory() const { return directory_; }
  // The size of a regular file, -1 for anything else (pipes, terminals).
  int64_t regular_size() const { return regular_size_; }
  // Reads up to n bytes: the count, 0 at the end, -1 with errno set.
  int64_t Read(char *p, size_t n);

 private:
  int fd_ = -1;
  bool own_ = false;
  int error_ = 0;
  bool directory_ = false;
  int64_t regular_size_ = -1;
};

// The last byte `c` in p[0, n), or nullptr.
const char *FindLastByte(const char *p, char c, size_t n);

// Asks for huge pages for the string's storage where the system has them: a
// table of many megabytes is then made present in a few page faults.
void PreferHugePages(std::string &s);

void SetEnvironment(const char *name, const char *value);

// Standard input and output carry the table's bytes as they are: no line
// end is added or taken away on the way (Windows' text mode would).
void UseBinaryStdio();

// A closed pipe is a write error reported like any other, not a signal.
void IgnoreClosedPipes();

// Makes a new folder named after `pattern` (ending in XXXXXX) and returns
// its path; empty on failure.
std::string MakeTempFolder(const std::string &pattern);

}  // namespace zav::cli

#endif  // ZAV_TOOLS_SYSTEM_H
