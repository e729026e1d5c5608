// The tool's system services on Linux: read, madvise, setenv, SIGPIPE,
// mkdtemp.
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "system.h"

namespace zav::cli {

InputFile::InputFile(const std::string &path) {
  own_ = !path.empty();
  fd_ = own_ ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : 0;
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st;
  if (fstat(fd_, &st) == 0) {
    directory_ = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) regular_size_ = static_cast<int64_t>(st.st_size);
  }
}

InputFile::~InputFile() {
  if (own_ && fd_ >= 0) close(fd_);
}

int64_t InputFile::Read(char *p, size_t n) {
  for (;;) {
    const ssize_t got = read(fd_, p, n);
    if (got >= 0 || errno != EINTR) return static_cast<int64_t>(got);
  }
}

const char *FindLastByte(const char *p, char c, size_t n) {
  return static_cast<const char *>(memrchr(p, c, n));
}

void PreferHugePages(std::string &s) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(s.data()) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(s.data()) + s.capacity()) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

void SetEnvironment(const char *name, const char *value) { setenv(name, value, 1); }

void UseBinaryStdio() {}  // there is no text mode

void IgnoreClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

std::string MakeTempFolder(const std::string &pattern) {
  std::string path = pattern;
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

}  // namespace zav::cli
