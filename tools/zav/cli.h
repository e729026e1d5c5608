// What every zav command shares: argument parsing, reading a table file,
// running a library call with room to grow, and the library's statuses.
//
// Tables are read whole. A file whose text holds CR LF is passed as it is;
// otherwise every LF becomes CR LF for the library, and the output goes back
// to LF. A failure of the library is printed as "zav: TEXT" on standard
// error (the text of its status) and makes the command exit with status 1;
// warnings ("zav: warning: ...") leave the status as it is.
#ifndef ZAV_TOOLS_CLI_H
#define ZAV_TOOLS_CLI_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

struct Table {
  std::string text;  // CR LF rows
  bool crlf = false;  // the input used CR LF itself
};

// "-" or "" reads standard input.
Table ReadTable(const std::string &path);
// Writes a zero-terminated library text to standard output, with the line
// ends the input had.
void WriteText(const char *text, bool crlf);
void WriteText(const std::string &text, bool crlf);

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
// The separator byte of that text.
char SeparatorByte(const std::string &sep);

// Runs `call(table, length, capacity, result)` with `text` itself as the
// table, `room` bytes to spare; a result that does not fit is tried again
// with the capacity the library says it needs. Returns the result text.
// Any other failure throws LibraryError.
using TableCall = std::function<zav_status(char *, size_t, size_t, zav_result *)>;
std::string RunTable(std::string &&text, size_t room, const TableCall &call);

// Warns on standard error when rows have more or fewer fields than the
// first: the library addresses cells as if every row had the first row's.
void WarnIfRagged(const std::string &text, char sep);
// The same warning from its counts: `odd` rows, the first of them row
// `first_odd`, differ from the first row's `first` fields.
void WarnRagged(int64_t odd, int64_t first_odd, int32_t first);

// Splits off the first row (with its line end) when `header` is set.
std::string TakeHeader(std::string &text, bool header);

}  // namespace zav::cli

#endif  // ZAV_TOOLS_CLI_H
