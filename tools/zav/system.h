// What the tool needs of the operating system beyond the C++ library: a
// file read or mapped, memory pages of its own, the environment, and a
// private temporary folder. tools/zav/platform/posix.cpp and win32.cpp
// implement it; CMake picks the file.
#ifndef ZAV_TOOLS_SYSTEM_H
#define ZAV_TOOLS_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zav::cli {

// A file opened for reading (an empty path: standard input).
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
  // The system's handle of the open file, for Pages::Map.
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  bool own_ = false;
  int error_ = 0;
  bool directory_ = false;
  int64_t regular_size_ = -1;
};

// Memory of the tool's own, in whole pages that the system makes present
// (and zero) when they are first touched: a buffer of which only a part is
// ever written costs only that part, and nothing is filled in advance.
// Large buffers get huge pages where the system has them, so that a table
// of many megabytes is made present in a few page faults.
class Pages {
 public:
  Pages() = default;
  ~Pages();
  Pages(Pages &&other) noexcept;
  Pages &operator=(Pages &&other) noexcept;
  Pages(const Pages &) = delete;
  Pages &operator=(const Pages &) = delete;

  // At least `bytes` writable zero bytes; throws std::bad_alloc.
  static Pages Allocate(size_t bytes);
  // The regular file `file` of `length` bytes (its size when opened),
  // mapped copy-on-write: reading it costs no copy, and a byte written
  // changes only this process's view. At least `length` + 1 bytes; zero
  // bytes follow the file up to size(), which is `length` + `room` or more
  // where the system can place pages right after a file's (Linux), else
  // only what the file's last page leaves (Windows). Empty (no data) when
  // the file cannot be mapped; the caller then reads it.
  //
  // A file that another process truncates while mapped would fault on the
  // missing pages: instead the process writes `changed_message` (one line)
  // to standard error and exits with status 2. (Windows refuses to
  // truncate a mapped file.)
  static Pages Map(const InputFile &file, size_t length, size_t room,
                   const std::string &changed_message);

  // A mapped file whose pages have only been read so far: those pages
  // leave the process (the system keeps them cached) and come back when
  // read again. For a command that checks the whole file but then reads a
  // part of it. Nothing for other pages, and on Windows. A page written
  // before this call would lose what was written: call it before.
  void ForgetReadPages();
  // The bytes [offset, offset + length) are no longer needed: the whole
  // pages among them leave the process (a mapped file's stay cached by the
  // system), so that a copy made piece by piece never holds the text twice.
  // What those pages then read as is undefined; the bytes of the pages at
  // either end, which the range only partly covers, stay. Nothing on
  // Windows.
  void Discard(size_t offset, size_t length);

  char *data() const { return data_; }
  // The bytes that may be read and written from data().
  size_t size() const { return size_; }
  bool mapped() const { return kind_ == Kind::kMapped; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  enum class Kind { kNone, kAnonymous, kMapped };
  void Release();
  char *data_ = nullptr;
  size_t size_ = 0;
  void *region_ = nullptr;  // what the system handed out (at or before data_)
  size_t region_size_ = 0;
  void *handle_ = nullptr;  // Windows: the file mapping object
  Kind kind_ = Kind::kNone;
};

void SetEnvironment(const char *name, const char *value);

// Standard input and output carry the table's bytes as they are: no line
// end is added or taken away on the way (Windows' text mode would).
void UseBinaryStdio();

// A closed pipe is a write error reported like any other, not a signal.
void IgnoreClosedPipes();

// Makes a new folder named after `pattern` (ending in XXXXXX) and returns
// its path; empty on failure.
std::string MakeTempFolder(const std::string &pattern);

// The cores this process may run on (its affinity), 0 when unknown: on a
// machine shared by restricting processes to some cores, threads beyond
// those only wait on one another.
int32_t UsableCores();

}  // namespace zav::cli

#endif  // ZAV_TOOLS_SYSTEM_H
