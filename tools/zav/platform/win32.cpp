// The tool's system services on Windows: a file mapping, the environment,
// a temporary folder. Windows has no huge-page hint for ordinary memory.
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "system.h"

namespace zav::cli {

MappedFile::MappedFile(const std::string &path, uint64_t max_size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER length{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length) && length.QuadPart > 0 &&
      static_cast<uint64_t>(length.QuadPart) <= max_size &&
      static_cast<uint64_t>(length.QuadPart) <= SIZE_MAX) {
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping != nullptr) {
      void *p = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      if (p != nullptr) data_ = static_cast<const char *>(p), size_ = static_cast<size_t>(length.QuadPart);
      CloseHandle(mapping);  // the view keeps the mapping
    }
  }
  CloseHandle(file);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
}

void PreferHugePages(std::string & /*s*/) {}

void SetEnvironment(const char *name, const char *value) {
  // Both the C library's copy and the process's own, which the library reads.
  _putenv_s(name, value);
  SetEnvironmentVariableA(name, value);
}

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

std::string MakeTempFolder(const std::string &pattern) {
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back(0);
  if (_mktemp_s(path.data(), path.size()) != 0 || _mkdir(path.data()) != 0) return {};
  return path.data();
}

}  // namespace zav::cli
