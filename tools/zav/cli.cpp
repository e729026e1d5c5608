#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "system.h"
#include "zav.h"

namespace zav::cli {

namespace {

// The library takes a buffer of at most INT32_MAX bytes: the text, its zero
// and room for the result. Larger inputs are refused before they are read.
constexpr uint64_t kMaxText = static_cast<uint64_t>(INT32_MAX) - 1;
// The end repair's CR LF and zero: the least room a table is called with.
constexpr size_t kRepairRoom = 3;

// A copy of a whole text goes piece by piece, and each piece of the source
// is let go once copied (Pages::Discard), so that the process never holds
// the text twice: f(offset, length) for each piece of [0, n), in order.
template <class F>
void InPieces(size_t n, const F &f) {
  constexpr size_t kPiece = size_t{1} << 20;
  for (size_t at = 0; at < n; at += kPiece) f(at, std::min(kPiece, n - at));
}

InputError TooLarge(const std::string &what) {
  return InputError{what + ": input of 2 GB or more; tables must be smaller than 2 GB"};
}

// The running command's name, for messages written without main's help,
// and the threads of its --threads (0: every core).
const char *g_command = "zav";
int32_t g_threads = 0;

int32_t RunThreads() {
  if (g_threads > 0) return g_threads;
  // Every core the process may use; the machine's count when that is unknown.
  const int32_t usable = UsableCores();
  const unsigned cores = usable > 0 ? static_cast<unsigned>(usable) : std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int32_t>(cores > 1024 ? 1024 : cores);
}

}  // namespace

Args::Args(const Command &command, std::vector<std::string> words)
    : command_(command), words_(std::move(words)) {
  g_command = command.name;
}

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
    g_threads = threads;
  }
  return RunThreads();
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

// Only the release of the pages is the system's (platform/).
Pages::~Pages() { Release(); }

Pages::Pages(Pages &&other) noexcept { *this = std::move(other); }

Pages &Pages::operator=(Pages &&other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    region_ = std::exchange(other.region_, nullptr);
    region_size_ = std::exchange(other.region_size_, 0);
    handle_ = std::exchange(other.handle_, nullptr);
    kind_ = std::exchange(other.kind_, Kind::kNone);
  }
  return *this;
}

Text::Text(std::string text) : owned_(std::move(text)), size_(owned_.size()) {}

Text::Text(Pages pages, size_t length) : pages_(std::move(pages)), size_(length) {}

Text::Text(Text &&other) noexcept { *this = std::move(other); }

Text &Text::operator=(Text &&other) noexcept {
  if (this != &other) {
    pages_ = std::move(other.pages_);
    owned_ = std::move(other.owned_);
    offset_ = std::exchange(other.offset_, 0);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

size_t Text::capacity() const { return (pages_ ? pages_.size() : owned_.size()) - offset_; }

void Text::DropPrefix(size_t n) {
  n = std::min(n, size_);
  offset_ += n;
  size_ -= n;
}

void Text::Reserve(size_t bytes) {
  if (capacity() >= bytes) return;
  Pages pages = Pages::Allocate(bytes);
  InPieces(size_, [&](size_t at, size_t n) {
    std::memcpy(pages.data() + at, data() + at, n);
    if (pages_) pages_.Discard(offset_ + at, n);
  });
  pages_ = std::move(pages);
  owned_ = std::string();  // its memory goes back
  offset_ = 0;
}

namespace {

// What one pass over the input finds: a zero byte, a CR LF, the LFs.
struct Probe {
  bool zero = false;
  bool crlf = false;
  size_t line_feeds = 0;
};

Probe ProbePart(const char *text, size_t n) {
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  Probe r;
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time; the LFs are counted in byte lanes, summed
  // before a lane can overflow.
  const __m128i none = _mm_setzero_si128();
  const __m128i vlf = _mm_set1_epi8('\n'), vcr = _mm_set1_epi8('\r');
  __m128i zeros = none, pairs = none;
  while (i + 17 <= n) {
    __m128i lanes = none;
    for (int k = 0; k < 255 && i + 17 <= n; ++k, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
      const __m128i lf = _mm_cmpeq_epi8(v, vlf);
      zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(v, none));
      pairs = _mm_or_si128(pairs, _mm_and_si128(_mm_cmpeq_epi8(v, vcr), _mm_cmpeq_epi8(next, vlf)));
      lanes = _mm_sub_epi8(lanes, lf);
    }
    const __m128i sums = _mm_sad_epu8(lanes, none);
    r.line_feeds += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                    static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  r.zero = _mm_movemask_epi8(zeros) != 0;
  r.crlf = _mm_movemask_epi8(pairs) != 0;
#endif
  for (; i < n; ++i) {
    r.zero |= p[i] == 0;
    r.line_feeds += p[i] == '\n';
    r.crlf |= p[i] == '\r' && i + 1 < n && p[i + 1] == '\n';
  }
  return r;
}

// Runs part(i) for i in [0, parts), part 0 on this thread and the others
// side by side on threads of their own (on this one when none can be had).
void SideBySide(size_t parts, const std::function<void(size_t)> &part) {
  std::vector<std::thread> workers;
  for (size_t i = 1; i < parts; ++i) {
    try {
      workers.emplace_back(part, i);
    } catch (const std::system_error &) {
      part(i);
    }
  }
  part(0);
  for (std::thread &t : workers) t.join();
}

// The input cut into parts for the passes that run side by side: pages that
// are first touched by several threads are also made present side by side.
struct Cut {
  size_t n, parts;
  size_t Begin(size_t i) const { return n / parts * i; }
  size_t End(size_t i) const { return i + 1 == parts ? n : n / parts * (i + 1); }
};

Cut CutFor(size_t n) {
  constexpr size_t kMinPart = size_t{1} << 21;
  const size_t parts = std::min<size_t>(static_cast<size_t>(RunThreads()), n / kMinPart);
  return Cut{n, parts < 1 ? 1 : parts};
}

// The probe of the whole text and of each part; a CR LF across two parts
// is seen where they meet.
Probe ProbeText(const char *text, const Cut &cut, std::vector<Probe> *parts) {
  parts->assign(cut.parts, Probe{});
  SideBySide(cut.parts, [&](size_t i) {
    (*parts)[i] = ProbePart(text + cut.Begin(i), cut.End(i) - cut.Begin(i));
  });
  Probe r;
  for (size_t i = 0; i < cut.parts; ++i) {
    const Probe &f = (*parts)[i];
    r.zero |= f.zero;
    r.crlf |= f.crlf || (i > 0 && text[cut.Begin(i) - 1] == '\r' && text[cut.Begin(i)] == '\n');
    r.line_feeds += f.line_feeds;
  }
  return r;
}

// Copies the n bytes at src to dst with a CR put before every LF and
// returns the bytes written; dst has room for them, the CRs and 16 bytes
// more. Writes nothing beyond the copy when n is 32 or more: the last bytes
// are copied one by one, over what the blocks wrote past their end.
size_t ToCrLf(const char *src, size_t n, char *dst) {
  size_t i = 0, o = 0;
#if defined(__SSE2__)
  // A block goes out whole; at each LF the CR is written and the rest of
  // the block again one byte further on. Loads stay within the text.
  const __m128i vlf = _mm_set1_epi8('\n');
  for (; i + 32 <= n; i += 16, o += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + o), v);
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vlf))); m != 0;
         m &= m - 1) {
      const unsigned b = static_cast<unsigned>(__builtin_ctz(m));
      dst[o + b] = '\r';
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + o + b + 1),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + b)));
      ++o;
    }
  }
#endif
  for (; i < n; ++i) {
    if (src[i] == '\n') dst[o++] = '\r';
    dst[o++] = src[i];
  }
  return o;
}

// The whole of a file that cannot be mapped (a pipe, a terminal), read into
// pages that double as they fill; `expected` is the first guess. Reads at
// most `limit` + 1 bytes: *more tells that it stopped there, the input
// holding more than `limit`.
Pages ReadAll(InputFile &file, const std::string &what, size_t expected, size_t limit,
              size_t *used, bool *more) {
  const size_t cap = std::min<size_t>(limit, kMaxText) + 1;
  // Room for the CRs that LF rows take and for the library's results, so
  // that neither moves the text.
  Pages bytes = Pages::Allocate(expected + expected / 8 + 4096);
  *used = 0;
  *more = false;
  for (;;) {
    if (*used == cap) {
      *more = true;
      return bytes;
    }
    if (*used == bytes.size()) {
      Pages bigger = Pages::Allocate(std::min<size_t>(bytes.size() * 2, kMaxText + 1));
      std::memcpy(bigger.data(), bytes.data(), *used);
      bytes = std::move(bigger);
    }
    const int64_t n = file.Read(bytes.data() + *used, std::min(bytes.size(), cap) - *used);
    if (n == 0) break;
    if (n < 0) throw InputError{what + ": read error: " + std::strerror(errno)};
    *used += static_cast<size_t>(n);
  }
  return bytes;
}

// Standard input read ahead by ReadStandardInputStart, for the reader that
// comes next.
struct StandardInputStart {
  Pages bytes;
  size_t used = 0;
  bool more = false;  // the input goes on after these bytes
  bool taken = true;
} g_stdin_start;

}  // namespace

bool ReadStandardInputStart(size_t limit, const char **bytes, size_t *used) {
  if (g_stdin_start.taken) {
    InputFile file{std::string()};
    if (file.error() != 0 || file.directory() || file.regular_size() >= 0) return false;
    g_stdin_start = StandardInputStart{};
    g_stdin_start.bytes = ReadAll(file, "standard input", size_t{1} << 16, limit,
                                  &g_stdin_start.used, &g_stdin_start.more);
    g_stdin_start.taken = false;
  }
  *bytes = g_stdin_start.bytes.data();
  *used = g_stdin_start.used;
  return true;
}

Pages TakeStandardInputStart(size_t *used) {
  *used = g_stdin_start.taken ? 0 : g_stdin_start.used;
  g_stdin_start.taken = true;
  return std::move(g_stdin_start.bytes);
}

namespace {

// Whether the text's first line ends with CR LF, looked for in its first
// bytes only: the text then holds CR LF and goes to the library as it is.
bool FirstLineEndsCrLf(const char *text, size_t n) {
  constexpr size_t kLook = size_t{1} << 16;
  const void *lf = std::memchr(text, '\n', std::min(n, kLook));
  return lf != nullptr && lf != text && static_cast<const char *>(lf)[-1] == '\r';
}

// ReadTable; with a separator (not 0), *shape gets the text's shape when
// the pass that checks the text for zero bytes gave it.
Table ReadTableShaped(const std::string &path, Access access, char sep, zav_shape *shape,
                      bool *shaped) {
  *shaped = false;
  const bool from_stdin = path.empty() || path == "-";
  const std::string what = from_stdin ? std::string("standard input") : path;
  InputFile file(from_stdin ? std::string() : path);
  if (file.directory()) throw InputError{what + ": is a directory, not a table file"};
  if (file.error() != 0) throw InputError{path + ": " + std::strerror(file.error())};
  const int64_t regular = file.regular_size();
  if (regular >= 0 && static_cast<uint64_t>(regular) > kMaxText) throw TooLarge(what);

  // A regular file is mapped; where the library only reads it, with room
  // after it for the results (pages that are never touched cost nothing).
  Pages bytes;
  size_t n = 0;
  if (regular > 0) {
    n = static_cast<size_t>(regular);
    const size_t room = access == Access::kRead ? n + (size_t{1} << 16) : 1;
    bytes = Pages::Map(file, n, room,
                       std::string("zav ") + g_command + ": " + what +
                           ": the file changed while it was read\n");
  }
  if (!bytes && from_stdin && !g_stdin_start.taken) {
    // Read ahead, and no larger than one block.
    if (g_stdin_start.more) throw TooLarge(what);
    bytes = TakeStandardInputStart(&n);
  }
  if (!bytes) {
    bool more = false;
    bytes = ReadAll(file, what, regular >= 0 ? static_cast<size_t>(regular) + 1 : size_t{1} << 16,
                    kMaxText, &n, &more);
    if (more) throw TooLarge(what);
  }

  const Cut cut = CutFor(n);
  Table t;
  if (sep != 0 && FirstLineEndsCrLf(bytes.data(), n)) {
    // The text as it is: the library's shape pass is also the check for
    // zero bytes (n is below its limit), and the first pass over a mapped
    // file's pages, made side by side.
    const zav_options o = OptionsFor(std::string(1, sep), RunThreads());
    if (zav_table_shape(bytes.data(), n, &o, shape) != ZAV_OK)
      throw InputError{what + ": holds a zero byte; not a text table"};
    *shaped = true;
    t.crlf = true;
  } else {
    std::vector<Probe> parts;
    const Probe probe = ProbeText(bytes.data(), cut, &parts);
    if (probe.zero) throw InputError{what + ": holds a zero byte; not a text table"};
    t.crlf = probe.crlf;
    if (!probe.crlf && probe.line_feeds > 0) {
      // LF rows: the library's copy with CR LF, made in one pass; each part
      // goes where the CRs before it put it.
      if (n + probe.line_feeds > kMaxText) throw TooLarge(what);
      const size_t length = n + probe.line_feeds;
      Pages crlf = Pages::Allocate(length + length / 8 + 4096);
      std::vector<size_t> at(cut.parts, 0);
      for (size_t i = 1; i < cut.parts; ++i) at[i] = at[i - 1] + cut.End(i - 1) - cut.Begin(i - 1) + parts[i - 1].line_feeds;
      SideBySide(cut.parts, [&](size_t i) {
        const size_t begin = cut.Begin(i);
        size_t to = at[i];
        InPieces(cut.End(i) - begin, [&](size_t from, size_t n) {
          to += ToCrLf(bytes.data() + begin + from, n, crlf.data() + to);
          bytes.Discard(begin + from, n);
        });
      });
      t.text = Text(std::move(crlf), length);
      return t;
    }
  }
  if (bytes.mapped() && (access == Access::kRewrite || bytes.size() < n + kRepairRoom)) {
    Pages copy = Pages::Allocate(n + n / 8 + 4096);
    SideBySide(cut.parts, [&](size_t i) {
      const size_t begin = cut.Begin(i);
      InPieces(cut.End(i) - begin, [&](size_t at, size_t n) {
        std::memcpy(copy.data() + begin + at, bytes.data() + begin + at, n);
        bytes.Discard(begin + at, n);
      });
    });
    bytes = std::move(copy);
  }
  t.text = Text(std::move(bytes), n);
  return t;
}

}  // namespace

Table ReadTable(const std::string &path, Access access) {
  zav_shape unused{};
  bool shaped = false;
  return ReadTableShaped(path, access, 0, &unused, &shaped);
}

Table ReadTable(const std::string &path, Access access, char sep) {
  zav_shape shape{};
  bool shaped = false;
  Table t = ReadTableShaped(path, access, sep, &shape, &shaped);
  if (shaped)
    WarnRagged(shape.ragged_rows, shape.first_ragged_row, shape.columns);
  else
    WarnIfRagged(t.text, sep);
  return t;
}

namespace {

// CR LF becomes LF unless the input had CR LF itself; a lone CR stays.
// The runs between line ends go out through one buffer.
void WriteBytes(const char *text, size_t len, bool crlf) {
  if (crlf) {
    std::fwrite(text, 1, len, stdout);
    return;
  }
  static char out[1 << 16];
  size_t used = 0;
  auto put = [&](const char *p, size_t n) {
    if (used + n > sizeof out) {
      std::fwrite(out, 1, used, stdout);
      used = 0;
    }
    if (n > sizeof out) {
      std::fwrite(p, 1, n, stdout);
    } else {
      std::memcpy(out + used, p, n);
      used += n;
    }
  };
  size_t start = 0;
  for (const char *p; (p = static_cast<const char *>(std::memchr(text + start, '\r', len - start))) != nullptr;) {
    const size_t at = static_cast<size_t>(p - text);
    const bool line_end = at + 1 < len && text[at + 1] == '\n';
    put(text + start, line_end ? at - start : at + 1 - start);
    start = at + 1;  // the LF of a line end stays
  }
  put(text + start, len - start);
  std::fwrite(out, 1, used, stdout);
}

}  // namespace

void WriteText(const char *text, bool crlf) { WriteBytes(text, std::strlen(text), crlf); }

void WriteText(const std::string &text, bool crlf) { WriteText(text.c_str(), crlf); }

void WriteText(const Text &text, bool crlf) { WriteBytes(text.data(), text.size(), crlf); }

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

zav_options CheckedOptionsFor(const std::string &sep, int32_t threads) {
  zav_options o = OptionsFor(sep, threads);
  o.flags = ZAV_TEXT_CHECKED;
  return o;
}

Text RunTable(Text &&text, size_t room, const TableCall &call) {
  if (text.size() > kMaxText) throw TooLarge("table");
  Text buffer = std::move(text);
  size_t length = buffer.size();
  // The call gets the room asked for, no more: some operations take work
  // blocks of the capacity's size. A mapped file has the room its mapping
  // has, which may be less (Windows): a result that needs more is tried
  // again below.
  const size_t want = std::min(length + 1 + room, static_cast<size_t>(INT32_MAX));
  if (!buffer.mapped() || buffer.capacity() < length + kRepairRoom) buffer.Reserve(want);
  size_t capacity = std::min(buffer.capacity(), want);
  for (;;) {
    zav_result result{};
    const zav_status status = call(buffer.data(), length, capacity, &result);
    if (status == ZAV_OK) {
      buffer.Resize(result.length);
      return buffer;
    }
    // The table is as it was, its end repaired at most: run it again with
    // the room the result needs.
    if (status != ZAV_NO_FIT || result.needed <= capacity) Fail(status);
    length = result.length;
    buffer.Resize(length);
    buffer.Reserve(result.needed);
    capacity = result.needed;
  }
}

void WarnIfRagged(const Text &text, char sep) {
  const zav_options o = CheckedOptionsFor(std::string(1, sep), RunThreads());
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

void KeepUntilExit(Text &&text) {
  // Never destroyed: the process ends without its static destructors.
  static std::vector<Text> *const kept = new std::vector<Text>;
  kept->push_back(std::move(text));
}

namespace {

// The first row with its line end, or the whole text.
size_t HeaderLength(std::string_view text) {
  const size_t eol = text.find("\r\n");
  return eol == std::string_view::npos ? text.size() : eol + 2;
}

}  // namespace

std::string TakeHeader(Text &text, bool header) {
  if (!header) return "";
  const size_t cut = HeaderLength(text.view());
  std::string head = text.substr(0, cut);
  text.DropPrefix(cut);
  return head;
}

std::string TakeHeader(std::string &text, bool header) {
  if (!header) return "";
  const size_t cut = HeaderLength(text);
  std::string head = text.substr(0, cut);
  text.erase(0, cut);
  return head;
}

}  // namespace zav::cli
