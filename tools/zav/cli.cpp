#include "cli.h"

#include <thread>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "system.h"
#include "zav.h"

namespace zav::cli {

namespace {

// The library takes a buffer of at most INT32_MAX bytes: the text, its zero
// and room for the result. Larger inputs are refused before they are read.
constexpr uint64_t kMaxText = static_cast<uint64_t>(INT32_MAX) - 1;

InputError TooLarge(const std::string &what) {
  return InputError{what + ": input of 2 GB or more; tables must be smaller than 2 GB"};
}

// Eight bytes at a time: the LF bytes of a word as its high bits.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
inline uint64_t LineFeedBits(const char *p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  const uint64_t x = w ^ (kOnes * '\n');  // LF bytes become zero
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

size_t CountLineFeeds(const char *p, size_t n) {
  size_t count = 0, i = 0;
  // Each byte of (bits >> 7) is 0 or 1; the multiplication sums them into
  // the top byte.
  for (; i + 8 <= n; i += 8) count += static_cast<size_t>(((LineFeedBits(p + i) >> 7) * kOnes) >> 56);
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}


}  // namespace

Args::Args(const Command &command, std::vector<std::string> words)
    : command_(command), words_(std::move(words)) {}

bool Args::Flag(const char *name) {
  for (auto it = words_.begin(); it != words_.end(); ++it) {
    if (*it == "--") break;
    if (*it == name) {
      words_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Args::Option(const char *name, const char *alias) {
  for (size_t i = 0; i < words_.size(); ++i) {
    const std::string &w = words_[i];
    if (w == "--") break;
    if (w == name || (alias != nullptr && w == alias)) {
      if (i + 1 >= words_.size()) throw UsageError{std::string("missing value for ") + w};
      std::string value = words_[i + 1];
      words_.erase(words_.begin() + static_cast<long>(i), words_.begin() + static_cast<long>(i) + 2);
      return value;
    }
    const std::string prefix = std::string(name) + "=";
    if (w.compare(0, prefix.size(), prefix) == 0) {
      std::string value = w.substr(prefix.size());
      words_.erase(words_.begin() + static_cast<long>(i));
      return value;
    }
  }
  return std::nullopt;
}

std::string Args::Separator() {
  const std::optional<std::string> sep = Option("--sep", "-t");
  if (!sep) return "";
  if (*sep == "\\t" || *sep == "tab") return "\t";
  if (sep->size() != 1)
    throw UsageError{"-t takes one character, \\t or tab, not '" + *sep + "'"};
  if ((*sep)[0] == '\r' || (*sep)[0] == '\n' || (*sep)[0] == 0)
    throw UsageError{"-t: a line end cannot separate fields"};
  return *sep;
}

int32_t Args::Threads() {
  if (const std::optional<std::string> n = Option("--threads")) {
    const int32_t threads = ParseNumber("--threads", *n);
    if (threads < 1) throw UsageError{"--threads takes a number of at least 1, not " + *n};
    return threads;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(cores > 1024 ? 1024 : cores);
}

std::vector<std::string> Args::Positionals() {
  std::vector<std::string> out;
  bool options_done = false;
  for (const std::string &w : words_) {
    if (!options_done && w == "--") {
      options_done = true;
      continue;
    }
    if (!options_done && w.size() > 1 && w[0] == '-')
      throw UsageError{"unknown option " + w};
    out.push_back(w);
  }
  return out;
}

namespace {

bool HasCrLf(const char *p, size_t n) {
  for (const char *q = p, *stop = p + n;
       (q = static_cast<const char *>(std::memchr(q, '\r', static_cast<size_t>(stop - q)))) != nullptr;
       ++q)
    if (q + 1 < stop && q[1] == '\n') return true;
  return false;
}

// The library's form of the input bytes, made in place: as they are when
// they hold CR LF, else with a CR put before every LF (the text moves back
// from its end, one run between line feeds at a time).
Table TableOf(std::string &&bytes, const std::string &what) {
  const size_t n = bytes.size();
  if (std::memchr(bytes.data(), 0, n) != nullptr)
    throw InputError{what + ": holds a zero byte; not a text table"};
  Table t;
  t.crlf = HasCrLf(bytes.data(), n);
  t.text = std::move(bytes);
  if (t.crlf) return t;
  const size_t lfs = CountLineFeeds(t.text.data(), n);
  if (n + lfs > kMaxText) throw TooLarge(what);
  if (lfs == 0) return t;
  t.text.resize(n + lfs);
  char *d = t.text.data();
  size_t src = n, dst = n + lfs;
  while (src > 0) {
    const char *found = FindLastByte(d, '\n', src);
    const size_t from = found != nullptr ? static_cast<size_t>(found - d) + 1 : 0;
    dst -= src - from;
    std::memmove(d + dst, d + from, src - from);
    if (found == nullptr) break;
    d[--dst] = '\n';
    d[--dst] = '\r';
    src = from - 1;
  }
  return t;
}

}  // namespace

Table ReadTable(const std::string &path) {
  const bool from_stdin = path.empty() || path == "-";
  const std::string what = from_stdin ? std::string("standard input") : path;
  // Files are read, not mapped: a file that another process truncates while
  // zav reads it then gives a shorter table, never a crash.
  InputFile file(from_stdin ? std::string() : path);
  if (file.directory()) throw InputError{what + ": is a directory, not a table file"};
  if (file.error() != 0) throw InputError{path + ": " + std::strerror(file.error())};
  size_t expected = size_t{1} << 16;  // pipes and terminals: grows as they give
  if (file.regular_size() >= 0) {
    if (static_cast<uint64_t>(file.regular_size()) > kMaxText) throw TooLarge(what);
    expected = static_cast<size_t>(file.regular_size()) + 1;  // the 1 shows the end
  }
  // Room for the CRs that LF rows take and for the library's results, so
  // that neither moves the text.
  std::string bytes;
  bytes.reserve(expected + expected / 8 + 4096);
  PreferHugePages(bytes);
  bytes.resize(expected);
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > kMaxText) throw TooLarge(what);
      bytes.resize(std::min<size_t>(bytes.size() * 2, kMaxText + 1));
    }
    const int64_t n = file.Read(bytes.data() + used, bytes.size() - used);
    if (n == 0) break;
    if (n < 0) throw InputError{what + ": read error: " + std::strerror(errno)};
    used += static_cast<size_t>(n);
  }
  if (used > kMaxText) throw TooLarge(what);
  bytes.resize(used);
  return TableOf(std::move(bytes), what);
}

void WriteText(const char *text, bool crlf) {
  const size_t len = std::strlen(text);
  if (crlf) {
    std::fwrite(text, 1, len, stdout);
    return;
  }
  size_t start = 0;
  for (const char *p; (p = static_cast<const char *>(std::memchr(text + start, '\r', len - start))) != nullptr;) {
    const size_t at = static_cast<size_t>(p - text);
    if (at + 1 < len && text[at + 1] == '\n') {
      std::fwrite(text + start, 1, at - start, stdout);
      start = at + 1;  // keep the LF
    } else {
      std::fwrite(text + start, 1, at + 1 - start, stdout);
      start = at + 1;
    }
  }
  std::fwrite(text + start, 1, len - start, stdout);
}

void WriteText(const std::string &text, bool crlf) { WriteText(text.c_str(), crlf); }

int32_t ParseNumber(const std::string &option, const std::string &text) {
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || errno != 0 || v < INT32_MIN || v > INT32_MAX)
    throw UsageError{option + ": not a number: " + text};
  return static_cast<int32_t>(v);
}

void ParseRange(const std::string &option, const std::string &text, int32_t *a, int32_t *b) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw UsageError{option + ": expected A:B, got " + text};
  *a = ParseNumber(option, text.substr(0, colon));
  *b = ParseNumber(option, text.substr(colon + 1));
}

void Fail(zav_status status) { throw LibraryError{zav_status_text(status)}; }

char SeparatorByte(const std::string &sep) { return sep.empty() ? '\t' : sep[0]; }

zav_options OptionsFor(const std::string &sep, int32_t threads) {
  zav_options o{};
  o.separator = SeparatorByte(sep);
  o.threads = threads;
  return o;
}

std::string RunTable(std::string &&text, size_t room, const TableCall &call) {
  if (text.size() > kMaxText) throw TooLarge("table");
  std::string buffer = std::move(text);
  size_t length = buffer.size();
  size_t capacity = std::min(length + 1 + room, static_cast<size_t>(INT32_MAX));
  for (;;) {
    buffer.resize(capacity);  // new bytes are zero
    zav_result result{};
    const zav_status status = call(buffer.data(), length, capacity, &result);
    if (status == ZAV_OK) {
      buffer.resize(result.length);
      return buffer;
    }
    // The table is as it was, its end repaired at most: run it again with
    // the room the result needs.
    if (status != ZAV_NO_FIT || result.needed <= capacity) Fail(status);
    length = result.length;
    capacity = result.needed;
  }
}

void WarnIfRagged(const std::string &text, char sep) {
  const zav_options o = OptionsFor(std::string(1, sep));
  zav_shape shape{};
  if (zav_table_shape(text.data(), text.size(), &o, &shape) != ZAV_OK) return;
  WarnRagged(shape.ragged_rows, shape.first_ragged_row, shape.columns);
}

void WarnRagged(int64_t odd, int64_t first_odd, int32_t first) {
  if (odd == 0) return;
  std::fprintf(stderr,
               "zav: warning: %s row%s (the first is row %s) %s not the first row's %d "
               "field%s; cells are read as if every row had %d\n",
               std::to_string(odd).c_str(), odd == 1 ? "" : "s",
               std::to_string(first_odd).c_str(), odd == 1 ? "has" : "have", first,
               first == 1 ? "" : "s", first);
}

std::string TakeHeader(std::string &text, bool header) {
  if (!header) return "";
  const size_t eol = text.find("\r\n");
  const size_t cut = eol == std::string::npos ? text.size() : eol + 2;
  std::string head = text.substr(0, cut);
  text.erase(0, cut);
  return head;
}

}  // namespace zav::cli
