// What every zav command shares: argument parsing, reading a table file,
// running a library call with room to grow, and the library's statuses.
//
// Tables are read whole, once. A regular file is mapped; a command that
// only reads the table (statistics, search, cross-tab, charts) hands the
// mapped bytes to the library as they are, and the few pages the library
// writes (the end repair, a short result) become private copies. Commands
// that rewrite the table get one copy of it in pages of their own, which
// nothing fills in advance. Pipes and terminals are read into such pages.
// A file whose text holds CR LF is passed as it is; otherwise every LF
// becomes CR LF for the library (in the same copy), and the output goes
// back to LF. A failure of the library is printed as "zav: TEXT" on
// standard error (the text of its status) and makes the command exit with
// status 1; warnings ("zav: warning: ...") leave the status as it is.
#ifndef ZAV_TOOLS_CLI_H
#define ZAV_TOOLS_CLI_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system.h"
#include "zav.h"

namespace zav::cli {

struct Command {
  const char *name;
  const char *summary;
  const char *usage;  // also the text of --help
  int (*run)(class Args &args);
};

// The commands, one source file each; each file registers its commands with
// a static Registration. Sorted by name.
const std::vector<Command> &Commands();
struct Registration {
  explicit Registration(const Command &command);
};

class Args {
 public:
  Args(const Command &command, std::vector<std::string> words);
  const Command &command() const { return command_; }
  bool Flag(const char *name);
  std::optional<std::string> Option(const char *name, const char *alias = nullptr);
  // The separator text of -t / --sep ("" = TAB).
  std::string Separator();
  // The thread count of --threads N (N >= 1; default: every core).
  int32_t Threads();
  // The words left once options are taken; fails on a word that looks like
  // an unknown option.
  std::vector<std::string> Positionals();

 private:
  const Command &command_;
  std::vector<std::string> words_;
};

// Thrown for bad usage; main prints it with the command's usage text and
// exits 2.
struct UsageError {
  std::string text;
};

// Thrown for input that cannot be read (missing, a directory, unreadable,
// a zero byte, 2 GB or more, changed while read); main prints the one line
// and exits 2.
struct InputError {
  std::string text;
};

// A table's text: bytes of a mapped file, of pages of the tool's own, or of
// a string, with room after them for the library to write in. Reads like a
// string; the text need not be zero-terminated.
class Text {
 public:
  static constexpr size_t npos = std::string::npos;
  Text() = default;
  Text(std::string text);  // NOLINT: a header row, a result made here
  Text(Pages pages, size_t length);
  Text(Text &&other) noexcept;
  Text &operator=(Text &&other) noexcept;

  const char *data() const { return Base() + offset_; }
  char *data() { return Base() + offset_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The bytes that may be written from data(): the text, and room after it.
  size_t capacity() const;
  // The bytes of a file as mapped: written only where the library writes.
  bool mapped() const { return pages_.mapped(); }
  std::string_view view() const { return std::string_view(data(), size_); }
  char operator[](size_t i) const { return data()[i]; }
  const char *begin() const { return data(); }
  const char *end() const { return data() + size_; }
  size_t find(std::string_view s, size_t from = 0) const { return view().find(s, from); }
  size_t find(char c, size_t from = 0) const { return view().find(c, from); }
  std::string substr(size_t at, size_t n = npos) const { return std::string(view().substr(at, n)); }

  // The text's first n bytes are no longer part of it (nothing moves).
  void DropPrefix(size_t n);
  // The text is the first n bytes of its buffer (n within capacity()).
  void Resize(size_t n) { size_ = n; }
  // At least `bytes` of capacity, moving the text into new pages when its
  // buffer is smaller.
  void Reserve(size_t bytes);
  // Pages::ForgetReadPages of a text that is still a file's mapped bytes.
  void ForgetReadPages() { pages_.ForgetReadPages(); }

 private:
  const char *Base() const { return pages_ ? pages_.data() : owned_.data(); }
  char *Base() { return pages_ ? pages_.data() : owned_.data(); }
  Pages pages_;
  std::string owned_;
  size_t offset_ = 0, size_ = 0;
};

struct Table {
  Text text;  // CR LF rows, checked for zero bytes (CheckedOptionsFor)
  bool crlf = false;  // the input used CR LF itself
};

// How a command uses the table's buffer.
enum class Access {
  kRewrite,  // the library rewrites the table: a copy of its own
  kRead,     // the library only reads it, apart from its end and a short
             // result: the file's mapped bytes where it can be mapped
};

// "-" or "" reads standard input. A zero byte, a file of 2 GB or more (also
// once LF became CR LF) and a file that cannot be read are InputErrors.
Table ReadTable(const std::string &path, Access access = Access::kRewrite);
// ReadTable for fields split by `sep`, with the warning of WarnIfRagged. A
// text whose first line ends with CR LF goes to the library as it is: one
// pass of the library then checks it for zero bytes and gives its shape.
Table ReadTable(const std::string &path, Access access, char sep);
// Standard input that is not a regular file (a pipe), read ahead once, at
// most `limit` + 1 bytes of it, to learn whether it fits one block: its
// bytes and their number (more than `limit`: the input goes on). The next
// ReadTable or block reader of standard input starts with them instead of
// reading them again. False, with nothing read, for a regular file or an
// input that cannot be read (ReadTable says why).
bool ReadStandardInputStart(size_t limit, const char **bytes, size_t *used);
// The bytes read ahead, handed to their reader (none when there are none).
Pages TakeStandardInputStart(size_t *used);
// Writes a library text to standard output, with the line ends the input
// had (a zero-terminated text, or a Text).
void WriteText(const char *text, bool crlf);
void WriteText(const std::string &text, bool crlf);
void WriteText(const Text &text, bool crlf);

// "A:B" with A, B decimal 32-bit numbers.
void ParseRange(const std::string &option, const std::string &text, int32_t *a,
                int32_t *b);
int32_t ParseNumber(const std::string &option, const std::string &text);

// The table operations go through the modern API (zav.h): a failure is a
// status, printed as "zav: TEXT" with exit status 1 (LibraryError).
struct LibraryError {
  std::string text;
};
[[noreturn]] void Fail(zav_status status);

// The options of a call with the separator text of Args::Separator and the
// threads of Args::Threads.
zav_options OptionsFor(const std::string &sep, int32_t threads = 1);
// The same for a call on text that ReadTable gave (or a part of it, or a
// result of the library): the library need not look for zero bytes again.
zav_options CheckedOptionsFor(const std::string &sep, int32_t threads = 1);
// The separator byte of that text.
char SeparatorByte(const std::string &sep);

// Runs `call(table, length, capacity, result)` with `text` itself as the
// table, `room` bytes to spare (a mapped file: the room its mapping has,
// at least that of the end repair); a result that does not fit is tried
// again with the capacity the library says it needs. Returns the result
// text, in the same buffer. Any other failure throws LibraryError.
using TableCall = std::function<zav_status(char *, size_t, size_t, zav_result *)>;
Text RunTable(Text &&text, size_t room, const TableCall &call);

// Warns on standard error when rows have more or fewer fields than the
// first: the library addresses cells as if every row had the first row's.
// The text is one that ReadTable gave.
void WarnIfRagged(const Text &text, char sep);
// The same warning from its counts: `odd` rows, the first of them row
// `first_odd`, differ from the first row's `first` fields.
void WarnRagged(int64_t odd, int64_t first_odd, int32_t first);

// Keeps the text's pages until the process ends (EndProcess in main.cpp):
// for the large blocks of a command's last step, which the system takes
// back at the end faster than an unmapping while the library's threads
// live.
void KeepUntilExit(Text &&text);

// Splits off the first row (with its line end) when `header` is set.
std::string TakeHeader(Text &text, bool header);
std::string TakeHeader(std::string &text, bool header);

}  // namespace zav::cli

#endif  // ZAV_TOOLS_CLI_H
