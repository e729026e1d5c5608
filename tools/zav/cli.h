// What every zav command shares: argument parsing, reading a table file,
// running a library call with room to grow, and the library's messages.
//
// Tables are read whole. A file whose text holds CR LF is passed as it is;
// otherwise every LF becomes CR LF for the library, and the output goes back
// to LF. Every message the library shows is printed as "zav: TEXT" on
// standard error and makes the command exit with status 1.
#ifndef ZAV_TOOLS_CLI_H
#define ZAV_TOOLS_CLI_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Collects the library's messages for the life of the object.
class Messages {
 public:
  Messages();
  ~Messages();
  bool NoFit() const;  // "result does not fit in buffer" was among them
  void Clear() { texts_.clear(); }
  // Prints every message and returns the exit status: 0 with none, else 1.
  int Report() const;

 private:
  std::vector<std::string> texts_;
  friend int16_t Collect(void *, const char *, const char *, uint32_t);
};

// A buffer that holds `text` and its zero with `room` bytes to spare.
std::vector<char> BufferFor(const std::string &text, size_t room);

// Runs `call(buffer, size)` on a fresh copy of `text`, doubling the spare
// room each time the library reports that its result did not fit. Returns
// the buffer of the last run; messages of a retried run are dropped.
std::vector<char> RunGrowing(const std::string &text, size_t room, Messages &messages,
                             const std::function<void(char *, int32_t)> &call);
// The same without a second copy of a big table: `text` itself becomes the
// buffer (its zero and `room` spare bytes appended) and is returned. A retry
// goes on in the same buffer, enlarged, since a result that does not fit
// leaves the table as it was (apart from the end repair, which the next run
// repeats to the same effect).
std::string RunGrowing(std::string &&text, size_t room, Messages &messages,
                       const std::function<void(char *, int32_t)> &call);

}  // namespace zav::cli

#endif  // ZAV_TOOLS_CLI_H
