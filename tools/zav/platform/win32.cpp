// The tool's system services on Windows: file reading, the environment,
// a temporary folder. Windows has no huge-page hint for ordinary memory.
#include <windows.h>

#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "system.h"

namespace zav::cli {

InputFile::InputFile(const std::string &path) {
  own_ = !path.empty();
  if (!own_) {
    fd_ = _fileno(stdin);
  } else {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      directory_ = true;  // the C library cannot open a folder to say so
      return;
    }
    fd_ = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
  }
  struct _stat64 st;
  if (_fstat64(fd_, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG)
    regular_size_ = static_cast<int64_t>(st.st_size);
}

InputFile::~InputFile() {
  if (own_ && fd_ >= 0) _close(fd_);
}

int64_t InputFile::Read(char *p, size_t n) {
  // _read counts in unsigned int.
  const unsigned chunk = static_cast<unsigned>(std::min<size_t>(n, size_t{1} << 30));
  return _read(fd_, p, chunk);
}

const char *FindLastByte(const char *p, char c, size_t n) {
  while (n > 0)
    if (p[--n] == c) return p + n;
  return nullptr;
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

// A write to a closed pipe fails with an error here; there is no signal.
void IgnoreClosedPipes() {}

std::string MakeTempFolder(const std::string &pattern) {
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back(0);
  if (_mktemp_s(path.data(), path.size()) != 0 || _mkdir(path.data()) != 0) return {};
  return path.data();
}

}  // namespace zav::cli
