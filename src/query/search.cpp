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
// cell: the vector scan of simd.h finds the places where the text's first
// and last bytes stand (both cases), each is compared in place, and only a
// confirmed match is mapped to its cell, by counting the field ends since
// the previous one (the cell number) and taking the last of them (the
// cell's start, for the 1000-byte cut and the whole-cell test). Other texts
// take the cell walk.
#include "search.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "block.h"
#include "datablock.h"
#include "frame.h"
#include "cellwalk.h"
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

 private:
  GlobalBlock block_;
  int64_t *data_ = nullptr;
  int64_t count_ = 0, cap_ = 0;
};

// Whether the scan of ScanForHits gives the walk's hits: a text that
// holds no field end, under a separator that is not part of CR LF. (An
// empty text in whole-cell mode also hits the cells no field reaches;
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

// The hits of `match` from (first_row, first_col) on among the matches that
// start in p[begin, stop) (whole rows, the field at begin being number
// `first_field`), in reading order, as the cell walk finds them: add(k) for
// each, false when add fails (out of memory).
template <class Add>
bool ScanPart(const char *lpData, const TableShape &shape, const Matcher &match,
              int64_t first_row, int64_t first_col, size_t begin, size_t stop,
              int64_t first_field, Add &&add) {
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const std::string_view needle = match.needle();
  const size_t m = needle.size(), end = static_cast<size_t>(shape.end);
  if (m > static_cast<size_t>(kSearchCellCut) || m > end) return true;
  // A match ends before the row it starts in does: its text holds no CR.
  const size_t limit = stop < end - m + 1 ? stop : end - m + 1;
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

  const int64_t nb_col = shape.cols, cells = static_cast<int64_t>(shape.rows) * nb_col;
  int64_t k = first_field;  // the field at `counted`
  size_t counted = begin;   // field ends before here are in k
  size_t cell_start = begin;  // the first byte of field k
  int64_t last_hit = -1;
  if (k >= cells) return true;
  for (size_t at = begin; at < limit && (at = simd::FindPair(p, at, limit, first, last, m - 1)) < limit;
       ++at) {
    if (!equal_at(at)) continue;
    size_t last_end = end;
    const size_t ends = simd::CountFieldEnds(p + counted, at - counted, sep, &last_end);
    if (ends != 0) {
      const size_t q = counted + last_end;
      cell_start = q + (p[q] == sep ? 1 : 2);
      k += static_cast<int64_t>(ends);
    }
    counted = at;
    if (k >= cells) break;  // beyond the last row: so is every later match
    const size_t offset = at - cell_start;
    const bool hit = match.part() ? offset + m <= static_cast<size_t>(kSearchCellCut)
                                  : offset == 0 && (m == static_cast<size_t>(kSearchCellCut) ||
                                                    field_end_at(at + m));
    if (hit && k != last_hit && k / nb_col >= first_row && k % nb_col >= first_col) {
      if (!add(k)) return false;
      last_hit = k;
    }
  }
  return true;
}

// The hits of the scan from parts of the block read side by side, joined in
// order; false when the work memory is not there.
bool ParallelScan(const char *lpData, const TableShape &shape, const Matcher &match,
                  int64_t first_row, int64_t first_col, size_t parts, HitList &hits) {
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  std::vector<RowPart> cut;
  std::vector<std::vector<int64_t>> found;
  std::vector<char> failed;
  try {
    cut = SplitRows(p, 0, static_cast<size_t>(shape.end), Separator(), 0, parts);
    found.resize(cut.size());
    failed.assign(cut.size(), 0);
  } catch (...) {
    return false;
  }
  RunParts(cut.size(), [&](size_t i) {
    try {
      std::vector<int64_t> &out = found[i];
      ScanPart(lpData, shape, match, first_row, first_col, cut[i].begin, cut[i].end,
               cut[i].first_field, [&](int64_t k) {
                 out.push_back(k);
                 return true;
               });
    } catch (...) {
      failed[i] = 1;
    }
  });
  for (const char f : failed)
    if (f) return false;
  for (const std::vector<int64_t> &part : found)
    for (const int64_t k : part)
      if (!hits.Add(k)) return false;
  return true;
}

// The hits of `match` from (first_row, first_col) on, in reading order, as
// the cell walk finds them; false when the hit list ran out of memory.
bool ScanForHits(const char *lpData, const TableShape &shape, const Matcher &match,
                 int64_t first_row, int64_t first_col, HitList &hits) {
  const size_t parts = PartsFor(static_cast<size_t>(shape.end));
  if (parts > 1) {
    HitList joined;
    if (ParallelScan(lpData, shape, match, first_row, first_col, parts, joined)) {
      hits = std::move(joined);
      return true;
    }
  }
  return ScanPart(lpData, shape, match, first_row, first_col, 0,
                  static_cast<size_t>(shape.end), 0, [&](int64_t k) { return hits.Add(k); });
}

}  // namespace

int32_t SearchStringProc(char *lpData, int32_t size, const char *SearStr,
                         int32_t row, int32_t col, int16_t option) {
  if (SearStr == nullptr) SearStr = "";
  GlobalBlock buffer = GlobalBlock::Alloc(
      kCellBufferBytes + static_cast<uint32_t>(std::strlen(SearStr)) + 1);
  if (!buffer) {
    ErrMsg();
    return 0;
  }
  const Matcher match(SearStr, option, buffer.Lock());

  const TableShape shape = ShapeOf(lpData);
  const int64_t nb_col = shape.cols, rows = shape.rows;
  const int64_t first_row = row - 1, first_col = col - 1;  // 0-based

  HitList hits;
  bool ok = true;
  int64_t fields = 0;  // the cells that a field reaches; the rest are empty
  if (first_col < nb_col && first_row < rows) {
    if (CanScan(match)) {
      ok = ScanForHits(lpData, shape, match, first_row, first_col, hits);
    } else {
      fields = WalkCells(lpData, shape, [&](int64_t r, int64_t c, int32_t at, int32_t len) {
        if (ok && r >= first_row && c >= first_col && match(lpData + at, len))
          ok = hits.Add(r * nb_col + c);
      });
    }
  }
  if (!ok) {
    ErrMsg();
    return 0;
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

int32_t ZavSearchString_C(char *lpData, int32_t size, const char *SearStr,
                          int32_t row, int32_t col, int16_t option,
                          const char *lpSep) {
  if (!ValidBlock(lpData, size)) return 0;
  if (row < 1 || col < 1) {
    ShowMessage(kRowColError);
    return 0;
  }
  WaitCursor wait;
  FilterInit(lpSep);
  if (!CheckEndOfFile(lpData, size)) {
    NoFitMsg();
    return 0;
  }
  return SearchStringProc(lpData, size, SearStr, row, col, option);
}

}  // namespace zav
