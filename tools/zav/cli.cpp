#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Asks for huge pages for the string's storage: a table of many megabytes
// is then made present in a few page faults instead of thousands.
void PreferHugePages(std::string &s) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(s.data()) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(s.data()) + s.capacity()) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

bool HasCrLf(const char *p, size_t n) {
  for (const char *q = p, *stop = p + n;
       (q = static_cast<const char *>(std::memchr(q, '\r', static_cast<size_t>(stop - q)))) != nullptr;
       ++q)
    if (q + 1 < stop && q[1] == '\n') return true;
  return false;
}

// The library's form of the input bytes: as they are when they hold CR LF,
// else with a CR put before every LF. The string keeps room to spare so
// that RunGrowing can give the library its buffer without moving the text.
Table TableOf(const char *p, size_t n, const std::string &what) {
  if (std::memchr(p, 0, n) != nullptr)
    throw InputError{what + ": holds a zero byte; not a text table"};
  Table t;
  t.crlf = HasCrLf(p, n);
  const size_t lfs = t.crlf ? 0 : CountLineFeeds(p, n);
  if (n + lfs > kMaxText) throw TooLarge(what);
  t.text.reserve(n + lfs + n / 8 + 4096);
  PreferHugePages(t.text);
  if (t.crlf) {
    t.text.assign(p, n);
    return t;
  }
  size_t start = 0;
  for (const char *lf; (lf = static_cast<const char *>(std::memchr(p + start, '\n', n - start))) != nullptr;) {
    const size_t at = static_cast<size_t>(lf - p);
    t.text.append(p + start, at - start).append("\r\n", 2);
    start = at + 1;
  }
  t.text.append(p + start, n - start);
  return t;
}

}  // namespace

Table ReadTable(const std::string &path) {
  const bool from_stdin = path.empty() || path == "-";
  const std::string what = from_stdin ? std::string("standard input") : path;
  // Files are read, not mapped: a file that another process truncates while
  // zav reads it then gives a shorter table, never a bus error.
  if (!from_stdin) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) > kMaxText && !ec)
      throw TooLarge(what);
  }
  if (!from_stdin) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
      throw InputError{path + ": is a directory, not a table file"};
  }
  FILE *f = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw InputError{path + ": " + std::strerror(errno)};
  std::string raw;
  raw.resize(size_t{1} << 16);
  size_t used = 0, n;
  bool too_large = false;
  while ((n = std::fread(raw.data() + used, 1, raw.size() - used, f)) > 0) {
    used += n;
    if (used > kMaxText) {
      too_large = true;
      break;
    }
    if (used == raw.size()) raw.resize(std::min<size_t>(raw.size() * 2, kMaxText + 1));
  }
  const bool failed = std::ferror(f) != 0;
  if (!from_stdin) std::fclose(f);
  if (too_large) throw TooLarge(what);
  if (failed) throw InputError{what + ": read error: " + std::strerror(errno)};
  return TableOf(raw.data(), used, what);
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

zav_options OptionsFor(const std::string &sep) {
  zav_options o{};
  o.separator = SeparatorByte(sep);
  o.threads = 1;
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
  // Rows end with CR LF; bytes after the last one belong to no row.
  size_t first = 0, row = 0, fields = 1, odd = 0, first_odd = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == sep) {
      ++fields;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++row;
      if (row == 1) {
        first = fields;
      } else if (fields != first) {
        if (odd++ == 0) first_odd = row;
      }
      fields = 1;
      ++i;
    }
  }
  if (odd == 0) return;
  std::fprintf(stderr,
               "zav: warning: %zu row%s (the first is row %zu) %s not the first row's %zu "
               "field%s; cells are read as if every row had %zu\n",
               odd, odd == 1 ? "" : "s", first_odd, odd == 1 ? "has" : "have", first,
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
