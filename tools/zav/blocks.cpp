#include "blocks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli.h"
#include "system.h"
#include "zav.h"

namespace zav::cli {

namespace {

// The library's block holds the text and its zero in at most INT32_MAX bytes.
constexpr uint64_t kOneBlock = static_cast<uint64_t>(INT32_MAX) - 1;
// Blocks of a file past that: large enough that the threads of a call share
// much work, small enough that a few of them and the library's work blocks
// stay a fraction of the memory.
constexpr size_t kBlockBytes = size_t{256} << 20;
constexpr size_t kScanChunk = size_t{8} << 20;

// ZAV_BLOCK_BYTES, 0 when unset.
size_t TestBlockBytes() {
  const char *v = std::getenv("ZAV_BLOCK_BYTES");
  if (v == nullptr || *v == 0) return 0;
  char *end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  return *end == 0 && n >= 1 && n < kOneBlock ? static_cast<size_t>(n) : 0;
}

std::string NameOf(const std::string &path) {
  return path.empty() || path == "-" ? std::string("standard input") : path;
}

bool FindsCrLf(const char *p, size_t n) {
  for (const char *q = p, *stop = p + n;
       (q = static_cast<const char *>(std::memchr(q, '\r', static_cast<size_t>(stop - q)))) != nullptr;
       ++q)
    if (q + 1 < stop && q[1] == '\n') return true;
  return false;
}

size_t CountLf(const char *p, size_t n) {
  size_t count = 0;
  for (const char *q = p, *stop = p + n;
       (q = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(stop - q)))) != nullptr;
       ++q)
    ++count;
  return count;
}

struct FileCheck {
  bool zero = false, crlf = false;
  uint64_t size = 0, lfs = 0;
};

// One pass over a named file: zero bytes, CR LF, and the LFs when asked.
FileCheck CheckFile(const std::string &path, bool count_lfs) {
  InputFile file(path);
  if (file.error() != 0) throw InputError{path + ": " + std::strerror(file.error())};
  FileCheck c;
  std::string chunk(kScanChunk + 1, '\0');
  char last = 0;  // the byte before the chunk
  for (;;) {
    const int64_t n = file.Read(chunk.data() + 1, kScanChunk);
    if (n == 0) break;
    if (n < 0) throw InputError{path + ": read error: " + std::strerror(errno)};
    const size_t got = static_cast<size_t>(n);
    chunk[0] = last;
    c.size += got;
    if (std::memchr(chunk.data() + 1, 0, got) != nullptr) {
      c.zero = true;
      break;
    }
    if (!c.crlf) c.crlf = FindsCrLf(chunk.data(), got + 1);
    if (count_lfs) {
      if (c.crlf) break;  // a CR LF text takes no CRs
      c.lfs += CountLf(chunk.data() + 1, got);
    }
    last = chunk[got];
  }
  return c;
}

// Where the rows of `p` end: just after the last line end, 0 for none.
size_t RowsEnd(const char *p, size_t n, bool crlf) {
  for (size_t at = n; at > 0;) {
    const size_t i = std::string_view(p, at).rfind('\n');
    if (i == std::string_view::npos) return 0;
    if (!crlf || (i > 0 && p[i - 1] == '\r')) return i + 1;
    at = i;
  }
  return 0;
}

// The first `n` bytes at p, an LF text with `lfs` LFs, in the library's
// form where they are: a CR before every LF, the bytes moved back from the
// end (p has room for n + lfs bytes). The LFs are found forwards, a piece
// at a time from the end.
void ExpandCrLf(char *p, size_t n, size_t lfs) {
  constexpr size_t kPiece = size_t{1} << 16;
  std::vector<size_t> at;
  for (size_t end = n; lfs > 0;) {  // the bytes [0, end) are still to move
    const size_t begin = end > kPiece ? end - kPiece : 0;
    at.clear();
    for (const char *q = p + begin;
         (q = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(p + end - q)))) != nullptr;
         ++q)
      at.push_back(static_cast<size_t>(q - p));
    for (size_t k = at.size(); k-- > 0;) {
      const size_t lf = at[k];
      std::memmove(p + lf + lfs, p + lf, end - lf);  // the LF and what follows it
      p[lf + lfs - 1] = '\r';
      --lfs;
      end = lf;
    }
    std::memmove(p + begin + lfs, p + begin, end - begin);
    end = begin;
  }
}

// The end of the table repaired by the library itself: the text after the
// last line end goes through a call that makes the repair and reads
// nothing more, as the call on the whole table would repair it.
bool RepairEnd(Text &block) {
  const size_t rows = RowsEnd(block.data(), block.size(), true);
  if (rows == block.size()) return false;
  std::string tail = block.substr(rows);
  const size_t length = tail.size();
  tail.resize(length + 4);
  const zav_rect none{0, 0, 0, 0};
  zav_stats_result s{};
  zav_result r{};
  const zav_status status = zav_stats(tail.data(), length, tail.size(), &none, nullptr, &s, &r);
  if (status != ZAV_OK) Fail(status);
  tail.resize(r.length);
  block.Reserve(rows + tail.size());
  std::memcpy(block.data() + rows, tail.data(), tail.size());
  block.Resize(rows + tail.size());
  return RowsEnd(tail.data(), tail.size(), true) != 0;
}

// The position of the CR of the first CR LF at or after `at`, or n.
size_t NextCrLf(const char *p, size_t at, size_t n) {
  while (at < n) {
    const char *lf = static_cast<const char *>(std::memchr(p + at, '\n', n - at));
    if (lf == nullptr) return n;
    const size_t i = static_cast<size_t>(lf - p);
    if (i > 0 && p[i - 1] == '\r') return i - 1;
    at = i + 1;
  }
  return n;
}

}  // namespace

namespace {

// Standard input from a pipe: read ahead as far as `limit`, then the same
// rule as for a file of that size.
bool PipeReadsInBlocks(size_t limit) {
  const size_t test = TestBlockBytes();
  const char *p = nullptr;
  size_t n = 0;
  if (!ReadStandardInputStart(test != 0 ? test : limit, &p, &n)) return false;
  if (test != 0) return n > test;
  if (n > limit) return true;
  if (n * 2 <= kOneBlock) return false;
  // The whole input is read: the CRs that an LF text takes may carry it
  // past one block.
  return std::memchr(p, 0, n) == nullptr && !FindsCrLf(p, n) && n + CountLf(p, n) > kOneBlock;
}

// Whether `path` is too large for one library block, a pipe (standard
// input) also when it is larger than `pipe_limit`.
bool InBlocks(const std::string &path, size_t pipe_limit) {
  const bool from_stdin = path.empty() || path == "-";
  if (!from_stdin) {
    // Only a regular file is opened here: opening a named pipe would pair
    // with its writer, which may then write to this open and close, leaving
    // ReadTable's open of the pipe waiting for a writer that never comes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec))) return false;
  }
  int64_t size;
  {
    InputFile file(from_stdin ? std::string() : path);
    if (file.error() != 0 || file.directory()) return false;  // ReadTable says why
    size = file.regular_size();
  }
  if (size < 0) return from_stdin && PipeReadsInBlocks(pipe_limit);
  const uint64_t n = static_cast<uint64_t>(size);
  if (const size_t test = TestBlockBytes(); test != 0) return n > test;
  if (n > kOneBlock) return true;
  if (n * 2 <= kOneBlock || from_stdin) return false;
  // The CRs that an LF text takes may carry it past one block.
  const FileCheck c = CheckFile(path, true);
  return !c.zero && !c.crlf && c.size + c.lfs > kOneBlock;
}

}  // namespace

// A pipe larger than a block is read in blocks: one held whole would take
// as much memory as it is long.
bool ReadsInBlocks(const std::string &path) { return InBlocks(path, kBlockBytes); }

void NeedsOneBlock(const std::string &path, const char *what) {
  throw InputError{NameOf(path) + ": " + what +
                   " needs the table in one block of at most 2 GiB; this input is larger"};
}

int64_t BlockReader::CountRows() const {
  if (path_.empty()) return -1;
  InputFile file(path_);
  if (file.error() != 0) return -1;
  std::string chunk(kScanChunk + 1, '\0');
  int64_t rows = 0;
  char last = 0;
  for (;;) {
    const int64_t n = file.Read(chunk.data() + 1, kScanChunk);
    if (n <= 0) break;
    const size_t got = static_cast<size_t>(n);
    chunk[0] = last;
    for (size_t i = 1; i <= got; ++i) rows += chunk[i] == '\n' && (!crlf_ || chunk[i - 1] == '\r');
    last = chunk[got];
  }
  return rows;
}

Table ReadWholeTable(const std::string &path, const char *what, Access access, char sep) {
  if (InBlocks(path, kOneBlock)) NeedsOneBlock(path, what);
  return sep != 0 ? ReadTable(path, access, sep) : ReadTable(path, access);
}

BlockReader::BlockReader(const std::string &path) : what_(NameOf(path)) {
  const bool from_stdin = path.empty() || path == "-";
  if (!from_stdin) path_ = path;
  block_bytes_ = TestBlockBytes() != 0 ? TestBlockBytes() : kBlockBytes;
  if (!from_stdin) {
    const FileCheck c = CheckFile(path, false);
    if (c.zero) throw InputError{what_ + ": holds a zero byte; not a text table"};
    crlf_ = c.crlf;
    decided_ = true;
  }
  file_ = std::make_unique<InputFile>(from_stdin ? std::string() : path);
  if (file_->error() != 0) throw InputError{path + ": " + std::strerror(file_->error())};
  // What was read ahead of a pipe comes first.
  if (from_stdin) start_ = TakeStandardInputStart(&start_end_);
}

BlockReader::~BlockReader() = default;

void BlockReader::Grow(size_t bytes) {
  if (buf_.size() >= bytes) return;
  Pages bigger = Pages::Allocate(bytes + bytes / 2);
  std::memcpy(bigger.data(), buf_.data(), used_);
  buf_ = std::move(bigger);
}

void BlockReader::Fill(size_t want) {
  Grow(want);
  while (!eof_ && used_ < want) {
    if (start_at_ < start_end_) {
      const size_t n = std::min(start_end_ - start_at_, want - used_);
      std::memcpy(buf_.data() + used_, start_.data() + start_at_, n);
      used_ += n;
      start_at_ += n;
      if (start_at_ == start_end_) start_ = Pages();  // its memory goes back at once
      continue;
    }
    const int64_t n = file_->Read(buf_.data() + used_, want - used_);
    if (n < 0) throw InputError{what_ + ": read error: " + std::strerror(errno)};
    used_ += static_cast<size_t>(n);
    if (n == 0) eof_ = true;
  }
}

bool BlockReader::Next(Text &block) {
  block = Text();  // the last block's memory goes back before the next is read
  size_t want = block_bytes_;
  // Address space for the block, the CRs an LF text takes and the room a
  // command's call asks for; only the pages written take memory. A 32-bit
  // process has less of it to spare.
  const size_t spare = sizeof(void *) >= 8 ? 2 * want : want / 4;
  buf_ = Pages::Allocate(std::max(want, left_.size()) + spare + (size_t{1} << 16));
  std::memcpy(buf_.data(), left_.data(), left_.size());
  used_ = left_.size();
  left_ = std::string();
  Fill(want);
  if (used_ == 0) {
    buf_ = Pages();
    return false;
  }
  // A row longer than the block: the block grows to hold it.
  const auto first_rows = [&](bool crlf) {
    size_t cut = RowsEnd(buf_.data(), used_, crlf);
    while (cut == 0 && !eof_) {
      if (want > kOneBlock) throw InputError{what_ + ": a row of 2 GiB or more; rows must be shorter"};
      want = std::min<size_t>(want * 2, kOneBlock + 1);
      Fill(want);
      cut = RowsEnd(buf_.data(), used_, crlf);
    }
    return cut;
  };
  if (!decided_) {
    // Standard input: the line ends of its first rows decide.
    first_rows(false);
    crlf_ = FindsCrLf(buf_.data(), used_);
    decided_ = true;
  }
  size_t cut = first_rows(crlf_);
  // Read on until the text after the cut holds a line end or the input
  // ends, so that what follows the last line end stays with the last rows.
  while (!eof_ && RowsEnd(buf_.data() + cut, used_ - cut, crlf_) == 0)
    Fill(used_ + std::max<size_t>(size_t{1} << 20, used_ - cut));
  if (eof_ && RowsEnd(buf_.data() + cut, used_ - cut, crlf_) == 0) cut = used_;
  if (cut > kOneBlock) throw InputError{what_ + ": a row of 2 GiB or more; rows must be shorter"};
  const char *p = buf_.data();
  if (std::memchr(p, 0, cut) != nullptr)
    throw InputError{what_ + ": holds a zero byte; not a text table"};
  left_.assign(p + cut, used_ - cut);
  used_ = cut;
  size_t length = cut;
  if (!crlf_) {
    if (FindsCrLf(p, cut))
      throw InputError{what_ + ": CR LF line ends after a part with LF ones; read such a text from a file"};
    const size_t lfs = CountLf(p, cut);
    Grow(cut + lfs);
    ExpandCrLf(buf_.data(), cut, lfs);
    length += lfs;
  }
  block = Text(std::move(buf_), length);
  used_ = 0;
  if (eof_ && left_.empty()) repaired_ = RepairEnd(block);
  return true;
}

void RaggedRows::Add(std::string_view block, bool repaired) {
  const zav_options o = OptionsFor(std::string(1, sep_));
  zav_shape s{};
  if (zav_table_shape(block.data(), block.size(), &o, &s) != ZAV_OK || s.rows == 0) return;
  if (s.ragged_rows == 0) {
    AddRows(s.rows - (repaired ? 1 : 0), s.columns);
    return;
  }
  const char *p = block.data();
  const size_t n = block.size();
  size_t at = 0;
  for (int64_t row = 0, rows = s.rows - (repaired ? 1 : 0); row < rows; ++row) {
    const size_t cr = NextCrLf(p, at, n);
    AddRow(1 + static_cast<int32_t>(std::count(p + at, p + cr, sep_)));
    at = cr + 2;
  }
}

void RaggedRows::AddRows(int64_t rows, int32_t fields) {
  if (rows <= 0) return;
  if (first_ < 0) {
    first_ = fields;
    rows_ += 1;
    --rows;
  }
  if (rows > 0 && fields != first_) {
    if (odd_ == 0) first_odd_ = rows_ + 1;
    odd_ += rows;
  }
  rows_ += rows;
}

void RaggedRows::Warn() const { WarnRagged(odd_, first_odd_, first_ < 0 ? 0 : first_); }

namespace {

// Calls on(begin, end) for the fields of the CR LF row p[at, cr), cr the
// position of its CR.
template <class OnField>
void FieldsOf(const char *p, size_t at, size_t cr, char sep, OnField &&on) {
  for (;;) {
    const char *s = static_cast<const char *>(std::memchr(p + at, sep, cr - at));
    const size_t stop = s == nullptr ? cr : static_cast<size_t>(s - p);
    on(at, stop);
    if (s == nullptr) return;
    at = stop + 1;
  }
}

}  // namespace

void CellBlocks::Run(std::string *head, const OnTable &on) {
  Text block;
  bool first = true;
  while (reader_.Next(block)) {
    if (first && head != nullptr) {
      // The header counts for the warning, as a row of the text.
      *head = TakeHeader(block, true);
      ragged_.Add(*head);
    }
    first = false;
    Feed(block, on);
  }
  Emit(true, on);
}

void CellBlocks::Feed(Text &block, const OnTable &on) {
  const zav_options o = OptionsFor(std::string(1, sep_));
  zav_shape s{};
  if (zav_table_shape(block.data(), block.size(), &o, &s) != ZAV_OK) s = zav_shape{};
  if (cols_ < 0 && s.rows > 0) cols_ = s.columns;
  const bool aligned = carry_fields_ == 0 && grid_row_ == rows_ && tail_.empty();
  // The row that the end repair made is not counted, as the warning on
  // the whole text is given before the repair.
  const int64_t counted = s.rows - (reader_.repaired() ? 1 : 0);
  if (aligned && (s.rows == 0 || (s.ragged_rows == 0 && s.columns == cols_))) {
    ragged_.AddRows(counted, s.columns);
    rows_ += s.rows;
    grid_row_ = rows_;
    on(block, grid_row_ - s.rows, s.rows);
    return;
  }
  // Field by field: into the carry, then rows of C fields out of it.
  const char *p = block.data();
  const size_t n = block.size();
  const int64_t rows_before = rows_;
  size_t at = 0;
  for (;;) {
    const size_t cr = NextCrLf(p, at, n);
    if (cr >= n) break;
    int32_t fields = 0;
    FieldsOf(p, at, cr, sep_, [&](size_t b, size_t e) {
      carry_.append(p + b, e - b);
      carry_.push_back(sep_);
      ++fields;
    });
    carry_fields_ += fields;
    if (rows_ - rows_before < counted) ragged_.AddRow(fields);
    ++rows_;
    at = cr + 2;
  }
  tail_.append(p + at, n - at);
  block = Text();
  // Rows longer than the first carry their spill ahead; past a block of it,
  // the rows of the whole file are counted once, so that the rows that
  // hold the spill can go on at once and what lies past the last row be
  // dropped.
  if (known_rows_ < 0 && !counted_ && carry_.size() - carry_at_ > reader_.block_bytes()) {
    counted_ = true;
    known_rows_ = reader_.CountRows();
  }
  Emit(false, on);
}

void CellBlocks::Emit(bool last, const OnTable &on) {
  if (cols_ <= 0) {
    if (last && !tail_.empty()) {
      Text tail(std::move(tail_));
      tail_.clear();
      on(tail, 0, 0);
    }
    return;
  }
  std::string table;
  const int64_t first_row = grid_row_;
  // The rows whose fields are all here; at the end every row of the table,
  // the fields it lacks empty. Fields past the table's last row are none.
  // Rows whose line end is read are rows of the table; with the file's
  // rows counted, so are all before its last line end (the end repair may
  // make one more).
  const int64_t rows = last || known_rows_ < rows_ ? rows_ : known_rows_;
  while (grid_row_ < rows && (last || carry_fields_ >= cols_)) {
    for (int32_t c = 0; c < cols_; ++c) {
      if (carry_fields_ > 0) {
        const char *p = carry_.data() + carry_at_;
        const char *s = static_cast<const char *>(std::memchr(p, sep_, carry_.size() - carry_at_));
        const size_t len = static_cast<size_t>(s - p);
        table.append(p, len);
        carry_at_ += len + 1;
        --carry_fields_;
      }
      if (c + 1 < cols_) table.push_back(sep_);
    }
    table.append("\r\n", 2);
    ++grid_row_;
  }
  if (!last && known_rows_ >= 0 && grid_row_ >= known_rows_ && carry_fields_ > cols_) {
    // Fields past the row after the last line end: past the table.
    size_t keep = carry_at_;
    for (int32_t c = 0; c < cols_; ++c)
      keep = static_cast<size_t>(
                 static_cast<const char *>(std::memchr(carry_.data() + keep, sep_, carry_.size() - keep)) -
                 carry_.data()) + 1;
    carry_.resize(keep);
    carry_fields_ = cols_;
  }
  carry_.erase(0, carry_at_);
  carry_at_ = 0;
  if (last) {
    table += tail_;
    tail_.clear();
    carry_.clear();
    carry_fields_ = 0;
  }
  if (!table.empty()) {
    Text rows(std::move(table));
    on(rows, first_row, grid_row_ - first_row);
  }
}

}  // namespace zav::cli
