// The tool's system services on Linux: mmap, madvise, setenv, mkdtemp.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "system.h"

namespace zav::cli {

MappedFile::MappedFile(const std::string &path, uint64_t max_size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<uint64_t>(st.st_size) <= max_size) {
    void *p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                   MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) data_ = static_cast<const char *>(p), size_ = static_cast<size_t>(st.st_size);
  }
  close(fd);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(const_cast<char *>(data_), size_);
}

void PreferHugePages(std::string &s) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(s.data()) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(s.data()) + s.capacity()) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

void SetEnvironment(const char *name, const char *value) { setenv(name, value, 1); }

void UseBinaryStdio() {}  // there is no text mode

std::string MakeTempFolder(const std::string &pattern) {
  std::string path = pattern;
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

}  // namespace zav::cli
