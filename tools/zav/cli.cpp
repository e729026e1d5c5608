#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "system.h"
#include "zavlib.h"

namespace zav::cli {

namespace {

constexpr char kNoFitText[] = "result does not fit in buffer";

// The library takes a buffer of at most INT32_MAX bytes: the text, its zero
// and room for the result. Larger inputs are refused before they are read.
constexpr uint64_t kMaxText = static_cast<uint64_t>(INT32_MAX) - 1;

UsageError TooLarge(const std::string &what) {
  return UsageError{what + ": input of 2 GB or more; tables must be smaller than 2 GB"};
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

std::string Args::Separator() { return Option("--sep", "-t").value_or(""); }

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

// The library's form of the input bytes: as they are when they hold CR LF,
// else with a CR put before every LF. The string keeps room to spare so
// that RunGrowing can give the library its buffer without moving the text.
Table TableOf(const char *p, size_t n, const std::string &what) {
  if (std::memchr(p, 0, n) != nullptr) throw UsageError{what + ": holds a zero byte"};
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
  if (!from_stdin) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) > kMaxText && !ec)
      throw TooLarge(what);
    const MappedFile mapped(path, kMaxText);
    if (mapped.data() != nullptr) return TableOf(mapped.data(), mapped.size(), what);
  }
  FILE *f = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw UsageError{path + ": " + std::strerror(errno)};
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
  if (failed) throw UsageError{what + ": read error"};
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

int16_t Collect(void *ctx, const char *text, const char *caption, uint32_t) {
  auto *m = static_cast<Messages *>(ctx);
  m->texts_.push_back(caption != nullptr && std::strcmp(caption, "error") != 0
                          ? std::string(caption) + ": " + text
                          : std::string(text));
  return 1;
}

Messages::Messages() { ZavSetMessageHook(&Collect, this); }
Messages::~Messages() { ZavSetMessageHook(nullptr, nullptr); }

bool Messages::NoFit() const {
  for (const std::string &t : texts_)
    if (t == kNoFitText) return true;
  return false;
}

int Messages::Report() const {
  for (const std::string &t : texts_) std::fprintf(stderr, "zav: %s\n", t.c_str());
  return texts_.empty() ? 0 : 1;
}

std::vector<char> BufferFor(const std::string &text, size_t room) {
  std::vector<char> buffer(text.size() + 1 + room);
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

std::vector<char> RunGrowing(const std::string &text, size_t room, Messages &messages,
                             const std::function<void(char *, int32_t)> &call) {
  if (text.size() > kMaxText) throw TooLarge("table");
  for (;;) {
    if (text.size() + 1 + room > static_cast<size_t>(INT32_MAX))
      room = static_cast<size_t>(INT32_MAX) - text.size() - 1;
    std::vector<char> buffer = BufferFor(text, room);
    messages.Clear();
    call(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (!messages.NoFit() || buffer.size() >= static_cast<size_t>(INT32_MAX)) return buffer;
    room = room * 2 + 4096;
  }
}

std::string RunGrowing(std::string &&text, size_t room, Messages &messages,
                       const std::function<void(char *, int32_t)> &call) {
  if (text.size() > kMaxText) throw TooLarge("table");
  std::string buffer = std::move(text);
  const size_t length = buffer.size();
  for (;;) {
    if (length + 1 + room > static_cast<size_t>(INT32_MAX))
      room = static_cast<size_t>(INT32_MAX) - length - 1;
    buffer.resize(length + 1 + room);  // new bytes are zero
    messages.Clear();
    call(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (!messages.NoFit() || buffer.size() >= static_cast<size_t>(INT32_MAX)) return buffer;
    room = room * 2 + 4096;
  }
}

}  // namespace zav::cli
