#include "cli.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

Table ReadTable(const std::string &path) {
  const bool from_stdin = path.empty() || path == "-";
  const std::string what = from_stdin ? std::string("standard input") : path;
  if (!from_stdin) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) > kMaxText && !ec)
      throw TooLarge(what);
  }
  FILE *f = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw UsageError{path + ": " + std::strerror(errno)};
  std::string raw;
  char chunk[1 << 16];
  size_t n;
  bool too_large = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (raw.size() + n > kMaxText) {
      too_large = true;
      break;
    }
    raw.append(chunk, n);
  }
  const bool failed = std::ferror(f) != 0;
  if (!from_stdin) std::fclose(f);
  if (too_large) throw TooLarge(what);
  if (failed) throw UsageError{what + ": read error"};
  if (std::memchr(raw.data(), 0, raw.size()) != nullptr)
    throw UsageError{what + ": holds a zero byte"};
  Table t;
  if (raw.find("\r\n") != std::string::npos) {
    t.crlf = true;
    t.text = std::move(raw);
    return t;
  }
  size_t lfs = 0;
  for (char c : raw) lfs += c == '\n';
  // Every LF gains a CR: the text for the library may pass the limit now.
  if (raw.size() + lfs > kMaxText) throw TooLarge(what);
  t.text.reserve(raw.size() + lfs);
  size_t start = 0;
  for (size_t at; (at = raw.find('\n', start)) != std::string::npos; start = at + 1) {
    t.text.append(raw, start, at - start);
    t.text.append("\r\n");
  }
  t.text.append(raw, start, std::string::npos);
  return t;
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

}  // namespace zav::cli
