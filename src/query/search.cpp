// String search.
//
// One forward pass over the rows of the block visits every field in reading
// order. Field k (from 0) is the cell (k / NbCol + 1, k % NbCol + 1), NbCol
// being the number of fields of the first row: cells are addressed as the
// cell index addresses them, so in a ragged table later cells shift, and the
// cells of the last rows that no field reaches are empty. A hit is kept as
// its field number; the match list is then written straight over the block,
// row by row in field order, or column by column by placing each line at its
// column's running offset (a counting sort on the text itself).
//
// Comparison, on the first 1000 bytes of the cell:
//   whole cell        equal (ASCII letters folded unless case-sensitive)
//   part of the cell  the search text occurs in the cell; an empty cell never
//                     matches, an empty search text matches any other cell
//
// When the search text holds no separator, CR or LF (and the separator is
// neither), a match cannot cross a cell, so the block is not walked cell by
// cell but read once, a stretch of 2 KiB at a time: the field-end scanner
// (scan.h) gives the stretch's separators and line ends as bit masks, and
// simd::PairMasks the places where the text's first and last bytes stand
// (both cases). Each such place is compared in place, and only a confirmed
// match is mapped to its cell, by counting the field ends before it (the
// cell number) and taking the last of them (the cell's start, for the
// 1000-byte cut and the whole-cell test). The same pass counts the rows
// (no pass of its own to learn the table's shape first: a hit past the
// last row's last cell is dropped at the end) and, for a modern call that
// leaves it to the search, checks each 64 KiB of text for zero bytes just
// before scanning them; all the while the next 64 KiB are asked into the
// cache. Other texts take the cell walk.
#include "search.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "block.h"
#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "report.h"
#include "scan.h"
#include "simd.h"
#include "threads.h"

namespace zav {

namespace {

constexpr char kRowColError[] = "Error in row or column number";
constexpr uint32_t kCellBufferBytes = 1024;

inline unsigned char Fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

inline int Digits(int64_t v) {
  int n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

// Writes v in decimal at out; returns the bytes written.
inline int PutNumber(char *out, int64_t v) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

// The test of one cell under the option bits. `buffer` holds the cell cut
// (1000 bytes and a zero) and, after it, the upper-cased search text.
class Matcher {
 public:
  Matcher(const char *text, int16_t option, char *buffer)
      : part_((option & kSearchPart) != 0),
        exact_case_((option & kSearchCase) != 0),
        cell_(buffer),
        needle_(text, std::strlen(text)) {
    if (!exact_case_) {
      char *folded = buffer + kCellBufferBytes;
      for (size_t i = 0; i < needle_.size(); ++i)
        folded[i] = static_cast<char>(Fold(static_cast<unsigned char>(needle_[i])));
      needle_ = std::string_view(folded, needle_.size());
    }
  }

  bool MatchesEmpty() const { return !part_ && needle_.empty(); }
  bool part() const { return part_; }
  bool exact_case() const { return exact_case_; }
  // The search text, upper-cased unless the comparison is case-sensitive.
  std::string_view needle() const { return needle_; }

  bool operator()(const char *p, int32_t len) const {
    if (len > kSearchCellCut) len = kSearchCellCut;
    const size_t n = static_cast<size_t>(len);
    if (!part_) {
      if (n != needle_.size()) return false;
      if (exact_case_) return std::memcmp(p, needle_.data(), n) == 0;
      for (size_t i = 0; i < n; ++i)
        if (Fold(static_cast<unsigned char>(p[i])) !=
            static_cast<unsigned char>(needle_[i]))
          return false;
      return true;
    }
    if (n == 0) return false;
    if (needle_.empty()) return true;
    if (needle_.size() > n) return false;
    if (exact_case_)
      return std::string_view(p, n).find(needle_) != std::string_view::npos;
    for (size_t i = 0; i < n; ++i)
      cell_[i] = static_cast<char>(Fold(static_cast<unsigned char>(p[i])));
    return std::string_view(cell_, n).find(needle_) != std::string_view::npos;
  }

 private:
  bool part_;
  bool exact_case_;
  char *cell_;
  std::string_view needle_;
};

// The cell numbers of the hits, in a block that doubles as it fills.
class HitList {
 public:
  bool Add(int64_t k) {
    if (count_ == cap_) {
      const int64_t cap = cap_ == 0 ? 4096 : cap_ * 2;
      if (cap * 8 > INT32_MAX) return false;
      if (!block_) {
        block_ = GlobalBlock::Alloc(static_cast<uint32_t>(cap * 8));
        if (!block_) return false;
      } else if (!block_.ReAlloc(static_cast<uint32_t>(cap * 8))) {
        return false;
      }
      data_ = reinterpret_cast<int64_t *>(block_.Lock());
      cap_ = cap;
    }
    data_[count_++] = k;
    return true;
  }
  int64_t count() const { return count_; }
  int64_t operator[](int64_t i) const { return data_[i]; }
  // Drops the hits at or past cell `k` (the list is in order).
  void KeepBelow(int64_t k) {
    while (count_ > 0 && data_[count_ - 1] >= k) --count_;
  }

 private:
  GlobalBlock block_;
  int64_t *data_ = nullptr;
  int64_t count_ = 0, cap_ = 0;
};

// Whether the scan of ScanTable gives the walk's hits: a text that holds
// no field end, under a separator that is not part of CR LF. (An empty
// text in whole-cell mode also hits the cells no field reaches;
// SearchStringProc adds those after the walk.)
bool CanScan(const Matcher &match) {
  const unsigned char sep = Separator();
  if (sep == '\r' || sep == '\n' || match.needle().empty()) return false;
  for (const char ch : match.needle()) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // The folded text holds capitals: a small separator letter is looked
    // for in both cases.
    if (c == '\r' || c == '\n' || c == sep || (!match.exact_case() && c == Fold(sep)))
      return false;
  }
  return true;
}

// How far ahead of the scan the text is asked into the cache: a large
// table then streams in while the stretches before it are worked on,
// instead of in the pauses of one read (the zero check's) that does
// nothing else.
constexpr size_t kFetchAhead = kZeroCheckStretch;

// What the scan of a part counted besides its hits.
struct PartCount {
  int64_t fields = 0;  // field ends (before `stopped` when add failed)
  int64_t rows = 0;    // line ends (likewise)
  bool zero = false;   // a zero byte was found
  size_t stopped = 0;  // where add failed: the place of the match
};

// Scans the rows p[begin, stop), whose matches start before `limit`:
// add(k) for each cell that holds a match, as the cell walk decides, once
// per cell and in reading order, k being counted from the field at begin;
// counts the field ends and line ends. With check_zero each window of the
// text is checked for a zero byte just before it is scanned. False when a
// zero was found (count->zero) or add failed.
template <class Add>
bool ScanPart(const unsigned char *p, const Matcher &match, size_t begin, size_t stop, size_t limit,
              bool check_zero, Add &&add, PartCount *count) {
  const std::string_view needle = match.needle();
  const size_t m = needle.size();
  const unsigned char sep = Separator();
  const bool any_case = !match.exact_case();
  const simd::ByteKey first = simd::KeyOf(static_cast<unsigned char>(needle[0]), any_case);
  const simd::ByteKey last = simd::KeyOf(static_cast<unsigned char>(needle[m - 1]), any_case);
  auto equal_at = [&](size_t at) {
    if (!any_case) return std::memcmp(p + at, needle.data(), m) == 0;
    for (size_t j = 0; j < m; ++j)
      if (Fold(p[at + j]) != static_cast<unsigned char>(needle[j])) return false;
    return true;
  };
  auto field_end_at = [&](size_t at) {
    return p[at] == sep || (p[at] == '\r' && p[at + 1] == '\n');
  };

  // The field ends and line ends before word `counted` of the stretch, and
  // the first byte of the field after the last end before the stretch.
  int64_t k = 0, rows = 0;
  size_t cell_start = begin;
  int64_t last_hit = -1;
  uint64_t starts[FieldEndScanner::kWords];
  for (size_t window = begin; window < stop;) {
    const size_t to = stop - window < kZeroCheckStretch ? stop : window + kZeroCheckStretch;
    if (check_zero && std::memchr(p + window, 0, to - window) != nullptr) {
      count->zero = true;
      return false;
    }
    FieldEndScanner scan(p, window, to, sep);
    while (scan.Next()) {
      const size_t base = scan.base(), words = scan.words();
      for (size_t ahead = base + kFetchAhead;
           ahead < base + kFetchAhead + words * 64 && ahead < stop; ahead += 64)
        __builtin_prefetch(p + ahead);
      const uint64_t *seps = scan.seps_words(), *eols = scan.eols_words();
      size_t counted = 0;
      // Words [counted, w) into the counts.
      auto count_to = [&](size_t w) {
        const size_t lines = simd::CountWordBits(eols + counted, w - counted);
        k += static_cast<int64_t>(simd::CountWordBits(seps + counted, w - counted) + lines);
        rows += static_cast<int64_t>(lines);
        counted = w;
      };
      // The first byte of the field after the last end among the bits
      // `below` of word w and the words before it.
      auto field_start = [&](size_t w, uint64_t below) {
        for (;; below = ~uint64_t{0}) {
          const uint64_t ends = (seps[w] | eols[w]) & below;
          if (ends != 0) {
            const int e = HighestBit(ends);
            return base + 64 * w + static_cast<size_t>(e) + (((eols[w] >> e) & 1) != 0 ? 2 : 1);
          }
          if (w == 0) return cell_start;
          --w;
        }
      };
      const size_t bytes = std::min(to - base, FieldEndScanner::kWords * 64);
      const size_t pairs = limit > base ? std::min(limit - base, bytes) : 0;
      if (pairs > 0) simd::PairMasks(p + base, pairs, first, last, m - 1, starts);
      for (size_t w = 0; w < (pairs + 63) / 64; ++w) {
        for (uint64_t c = starts[w]; c != 0; c &= c - 1) {
          const int bit = LowestBit(c);
          const size_t pos = base + 64 * w + static_cast<size_t>(bit);
          if (!equal_at(pos)) continue;
          count_to(w);
          const uint64_t before = (seps[w] | eols[w]) & BitsBelow(bit);
          const int64_t cell = k + CountBits(before);
          const size_t offset = pos - field_start(w, BitsBelow(bit));
          const bool hit = match.part()
                               ? offset + m <= static_cast<size_t>(kSearchCellCut)
                               : offset == 0 && (m == static_cast<size_t>(kSearchCellCut) ||
                                                 field_end_at(pos + m));
          if (!hit || cell == last_hit) continue;
          if (!add(cell)) {
            count->fields = cell;
            count->rows = rows + CountBits(eols[w] & BitsBelow(bit));
            count->stopped = pos;
            return false;
          }
          last_hit = cell;
        }
      }
      cell_start = field_start(words - 1, ~uint64_t{0});
      count_to(words);
    }
    window = to;
  }
  count->fields = k;
  count->rows = rows;
  return true;
}

enum class ScanEnd { kDone, kZero, kNoMemory };

// Where the hits are wanted: the cells from (first_row, first_col) on, up
// to the last row.
struct HitFrame {
  int64_t nb_col, first_row, first_col;
  bool Wanted(int64_t k) const { return k / nb_col >= first_row && k % nb_col >= first_col; }
};

// ScanTable from parts of the block read side by side, each counting its
// fields from its own start; the parts' hits are then numbered and joined
// in order. kNoMemory when work memory ran out.
ScanEnd ParallelScan(const unsigned char *p, size_t end, size_t limit, const Matcher &match,
                     const HitFrame &frame, bool check_zero, size_t parts, HitList &hits,
                     int64_t *rows) {
  std::vector<RowPart> cut;
  std::vector<std::vector<int64_t>> found;
  std::vector<PartCount> counts;
  std::vector<char> failed;
  try {
    cut = CutRows(p, 0, end, parts);
    found.resize(cut.size());
    counts.resize(cut.size());
    failed.assign(cut.size(), 0);
  } catch (...) {
    return ScanEnd::kNoMemory;
  }
  RunParts(cut.size(), [&](size_t i) {
    try {
      std::vector<int64_t> &out = found[i];
      if (!ScanPart(
              p, match, cut[i].begin, cut[i].end, limit, check_zero,
              [&](int64_t k) {
                out.push_back(k);
                return true;
              },
              &counts[i]))
        failed[i] = 1;
    } catch (...) {
      failed[i] = 1;
    }
  });
  // A zero byte anywhere refuses the text, whatever else failed.
  for (const PartCount &c : counts)
    if (c.zero) return ScanEnd::kZero;
  for (const char f : failed)
    if (f) return ScanEnd::kNoMemory;
  int64_t all_rows = 0;
  for (const PartCount &c : counts) all_rows += c.rows;
  const int64_t cells = all_rows * frame.nb_col;
  int64_t first_field = 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    for (const int64_t k : found[i]) {
      const int64_t cell = first_field + k;
      if (cell >= cells) break;  // and so is every later one
      if (frame.Wanted(cell) && !hits.Add(cell)) return ScanEnd::kNoMemory;
    }
    first_field += counts[i].fields;
  }
  *rows = all_rows;
  return ScanEnd::kDone;
}

// The hits of `match` in the rows p[0, end) of the text p[0, length), in
// reading order, as the cell walk finds them, and the number of rows; in
// the same pass, with check_zero, the check of the whole text for a zero
// byte (kZero). kNoMemory when the hit list ran out of memory, the text
// not checked to its end then.
ScanEnd ScanTable(const char *lpData, int32_t length, int32_t end, const Matcher &match,
                  const HitFrame &frame, bool check_zero, HitList &hits, int64_t *rows) {
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const size_t m = match.needle().size(), n = static_cast<size_t>(end);
  // The last place a match may start: it ends before the last line end.
  const size_t limit = m <= static_cast<size_t>(kSearchCellCut) && m <= n ? n - m + 1 : 0;
  if (check_zero && length > end &&
      std::memchr(p + end, 0, static_cast<size_t>(length - end)) != nullptr)
    return ScanEnd::kZero;
  const size_t parts = PartsFor(n);
  if (parts > 1) {
    HitList joined;
    const ScanEnd done = ParallelScan(p, n, limit, match, frame, check_zero, parts, joined, rows);
    if (done != ScanEnd::kNoMemory) {
      hits = std::move(joined);
      return done;
    }
  }
  PartCount count;
  if (!ScanPart(
          p, match, 0, n, limit, check_zero,
          [&](int64_t k) { return !frame.Wanted(k) || hits.Add(k); }, &count)) {
    if (count.zero) return ScanEnd::kZero;
    // No room for one more hit. Hits beyond the last row are not wanted,
    // and neither is any later one: the rows are counted to tell.
    size_t unused = 0;
    count.rows += static_cast<int64_t>(CountLineEnds(p, count.stopped, n, Separator(), &unused));
    if (count.fields < count.rows * frame.nb_col) return ScanEnd::kNoMemory;
    if (check_zero && std::memchr(p + count.stopped, 0, n - count.stopped) != nullptr)
      return ScanEnd::kZero;
  }
  *rows = count.rows;
  hits.KeepBelow(count.rows * frame.nb_col);
  return ScanEnd::kDone;
}

}  // namespace

int32_t SearchStringProc(char *lpData, int32_t size, int32_t length, const char *SearStr,
                         int32_t row, int32_t col, int16_t option, bool *zero_found) {
  // A text with a zero byte is refused before any failure is reported.
  auto refused = [&] {
    if (zero_found == nullptr || !HasZeroByte(lpData, static_cast<size_t>(length))) return false;
    *zero_found = true;
    return true;
  };
  if (SearStr == nullptr) SearStr = "";
  GlobalBlock buffer = GlobalBlock::Alloc(
      kCellBufferBytes + static_cast<uint32_t>(std::strlen(SearStr)) + 1);
  if (!buffer) {
    if (!refused()) ErrMsg();
    return 0;
  }
  const Matcher match(SearStr, option, buffer.Lock());
  const int64_t first_row = row - 1, first_col = col - 1;  // 0-based

  HitList hits;
  int64_t nb_col = 0, rows = 0;
  int64_t fields = 0;  // the cells that a field reaches; the rest are empty
  if (CanScan(match)) {
    // The rows are counted in the pass that finds the hits.
    const int32_t end = RowsLength(lpData, length);
    nb_col = FirstRowColumns(lpData, end);
    const ScanEnd done = first_col < nb_col ? ScanTable(lpData, length, end, match,
                                                        HitFrame{nb_col, first_row, first_col},
                                                        zero_found != nullptr, hits, &rows)
                                            : (refused() ? ScanEnd::kZero : ScanEnd::kDone);
    if (done == ScanEnd::kZero) {
      if (zero_found != nullptr) *zero_found = true;
      return 0;
    }
    if (done == ScanEnd::kNoMemory) {
      if (!refused()) ErrMsg();
      return 0;
    }
  } else {
    if (refused()) return 0;
    const TableShape shape = ShapeOf(lpData, length);
    nb_col = shape.cols;
    rows = shape.rows;
    bool ok = true;
    if (first_col < nb_col && first_row < rows) {
      fields = WalkCells(lpData, shape, [&](int64_t r, int64_t c, int32_t at, int32_t len) {
        if (ok && r >= first_row && c >= first_col && match(lpData + at, len))
          ok = hits.Add(r * nb_col + c);
      });
    }
    if (!ok) {
      ErrMsg();
      return 0;
    }
  }

  const int64_t cells = rows * nb_col;
  bool too_long = false;
  if (match.MatchesEmpty() && fields < cells) {
    const int64_t from_row = fields / nb_col;
    for (int64_t rr = from_row > first_row ? from_row : first_row; rr < rows && !too_long; ++rr) {
      int64_t cc = first_col;
      if (rr == from_row && fields % nb_col > cc) cc = fields % nb_col;
      for (; cc < nb_col; ++cc) {
        // Each line takes at least five bytes: stop at a list that cannot fit.
        if ((hits.count() + 1) * 5 + 1 > size) {
          too_long = true;
          break;
        }
        if (!hits.Add(rr * nb_col + cc)) {
          ErrMsg();
          return 0;
        }
      }
    }
  }

  const int64_t n = hits.count();
  int64_t total = 0;
  for (int64_t i = 0; i < n; ++i)
    total += Digits(hits[i] / nb_col + 1) + Digits(hits[i] % nb_col + 1) + 3;
  if (too_long || total + 1 > size) {
    NoFitMsg();
    return 0;
  }

  const char sep = TAB[0];
  auto put_line = [&](char *out, int64_t k) {
    int len = PutNumber(out, k / nb_col + 1);
    out[len++] = sep;
    len += PutNumber(out + len, k % nb_col + 1);
    out[len++] = '\r';
    out[len++] = '\n';
    return len;
  };
  if ((option & kSearchByColumn) == 0 || n == 0) {
    char *out = lpData;
    for (int64_t i = 0; i < n; ++i) out += put_line(out, hits[i]);
  } else {
    // Column order: the lines of column j start where those of the columns
    // before it end; within a column they keep field (that is row) order.
    const int64_t width = nb_col - first_col;
    GlobalBlock offsets = GlobalBlock::Alloc(static_cast<uint32_t>(width * 4));
    if (!offsets) {
      ErrMsg();
      return 0;
    }
    auto *at = reinterpret_cast<int32_t *>(offsets.Lock());
    for (int64_t i = 0; i < n; ++i) {
      const int64_t k = hits[i];
      at[k % nb_col - first_col] += Digits(k / nb_col + 1) + Digits(k % nb_col + 1) + 3;
    }
    int32_t sum = 0;
    for (int64_t j = 0; j < width; ++j) {
      const int32_t bytes = at[j];
      at[j] = sum;
      sum += bytes;
    }
    for (int64_t i = 0; i < n; ++i) {
      const int64_t k = hits[i];
      int32_t &o = at[k % nb_col - first_col];
      o += put_line(lpData + o, k);
    }
  }
  lpData[total] = 0;
  return static_cast<int32_t>(n);
}

int32_t ZavSearchString_C(char *lpData, int32_t size, int32_t length, const char *SearStr,
                          int32_t row, int32_t col, int16_t option, const char *lpSep,
                          bool check_zero) {
  // A text with a zero byte is refused before any failure is reported.
  auto refused = [&] { return check_zero && HasZeroByte(lpData, static_cast<size_t>(length)); };
  if (row < 1 || col < 1) {
    if (refused()) {
      ReportStatus(ZAV_BAD_INPUT);
      return 0;
    }
    ShowMessage(kRowColError);
    return 0;
  }
  WaitCursor wait;
  FilterInit(lpSep);
  EndRepairUndo undo;
  const int32_t repaired = RepairEnd(lpData, size, length, &undo);
  if (repaired < 0) {
    if (refused()) {
      ReportStatus(ZAV_BAD_INPUT);
      return 0;
    }
    NoFitMsg();
    return 0;
  }
  bool zero = false;
  const int32_t hits = SearchStringProc(lpData, size, repaired, SearStr, row, col, option,
                                        check_zero ? &zero : nullptr);
  if (zero) {
    undo.Apply(lpData);
    ReportStatus(ZAV_BAD_INPUT);
    return 0;
  }
  return hits;
}

}  // namespace zav
