// The tool's system services on Windows: file reading and mapping, memory
// pages, the environment, a temporary folder. Windows has no huge-page hint
// for ordinary memory.
#include <windows.h>

#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <utility>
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

namespace {

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void Pages::Release() {
  if (kind_ == Kind::kMapped) {
    UnmapViewOfFile(region_);
    CloseHandle(static_cast<HANDLE>(handle_));
  } else if (kind_ == Kind::kAnonymous) {
    VirtualFree(region_, 0, MEM_RELEASE);
  }
  data_ = nullptr;
  region_ = handle_ = nullptr;
  size_ = region_size_ = 0;
  kind_ = Kind::kNone;
}

Pages Pages::Allocate(size_t bytes) {
  Pages p;
  const size_t size = RoundUp(bytes == 0 ? 1 : bytes, PageSize());
  p.region_ = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p.region_ == nullptr) throw std::bad_alloc();
  p.data_ = static_cast<char *>(p.region_);
  p.size_ = p.region_size_ = size;
  p.kind_ = Kind::kAnonymous;
  return p;
}

// The system trims a process's pages itself when memory runs short.
void Pages::ForgetReadPages() {}
void Pages::Discard(size_t, size_t) {}

// The view ends with the file's last page: the bytes after the file are
// those that page leaves. `room` is the caller's to check against size().
Pages Pages::Map(const InputFile &file, size_t length, size_t /*room*/,
                 const std::string & /*changed_message*/) {
  Pages p;
  if (length == 0 || file.descriptor() < 0) return p;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor()));
  if (h == INVALID_HANDLE_VALUE) return p;
  const auto size64 = static_cast<uint64_t>(length);
  // The file's size when it was opened: a file that has shrunk since cannot
  // be mapped to it, and is read instead.
  const HANDLE mapping = CreateFileMappingA(h, nullptr, PAGE_WRITECOPY,
                                            static_cast<DWORD>(size64 >> 32),
                                            static_cast<DWORD>(size64 & 0xffffffffu), nullptr);
  if (mapping == nullptr) return p;
  void *view = MapViewOfFile(mapping, FILE_MAP_COPY, 0, 0, length);
  const size_t size = RoundUp(length, PageSize());
  if (view == nullptr || size <= length) {
    if (view != nullptr) UnmapViewOfFile(view);
    CloseHandle(mapping);
    return p;
  }
  p.region_ = view;
  p.handle_ = mapping;
  p.data_ = static_cast<char *>(view);
  p.size_ = p.region_size_ = size;
  p.kind_ = Kind::kMapped;
  return p;
}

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

int32_t UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0) return 0;
  int32_t n = 0;
  for (; process != 0; process &= process - 1) ++n;
  return n;
}

}  // namespace zav::cli
