// What the tool needs of the operating system beyond the C++ library: a
// read-only view of a file, a hint for large buffers, the environment, and a
// private temporary folder. tools/zav/platform/posix.cpp and win32.cpp
// implement it; CMake picks the file.
#ifndef ZAV_TOOLS_SYSTEM_H
#define ZAV_TOOLS_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zav::cli {

// A regular file of 1 to `max_size` bytes mapped into memory, read-only;
// data() is null when it cannot be (the caller then reads the file).
class MappedFile {
 public:
  MappedFile(const std::string &path, uint64_t max_size);
  ~MappedFile();
  MappedFile(const MappedFile &) = delete;
  MappedFile &operator=(const MappedFile &) = delete;
  const char *data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const char *data_ = nullptr;
  size_t size_ = 0;
};

// Asks for huge pages for the string's storage where the system has them: a
// table of many megabytes is then made present in a few page faults.
void PreferHugePages(std::string &s);

void SetEnvironment(const char *name, const char *value);

// Standard input and output carry the table's bytes as they are: no line
// end is added or taken away on the way (Windows' text mode would).
void UseBinaryStdio();

// Makes a new folder named after `pattern` (ending in XXXXXX) and returns
// its path; empty on failure.
std::string MakeTempFolder(const std::string &pattern);

}  // namespace zav::cli

#endif  // ZAV_TOOLS_SYSTEM_H
