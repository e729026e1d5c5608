// The order-by stage.
//
// The rows are ordered through the records of a sort index (one per row
// that has the key field) by a Shell sort with the gaps n/2, n/4, ... 1:
// for each gap, every record from the gap on is inserted into its chain by
// moving greater records one gap up. This exact procedure decides where
// rows with equal keys end up (it is not stable), so it must not be
// replaced by another sort.
//
// Keys: text keys are their first 400 bytes compared in byte order;
// integer keys the atol of their first 250 bytes, float keys the atof of
// them. An integer or float key of value 0 compares equal to every key.
// Each key is converted once, before sorting, into its rank among the
// distinct keys, from 1 (equal keys, equal rank; an integer or float key of
// value 0 ranks 0 and keeps the rule above), packed with its record number
// into one word, so that the sort (shellsort.h) compares and moves 8-byte
// words.
//
// Rows that lack the key field have no record: they follow the sorted rows
// in the order they had. The block is rewritten once, at the end.
//
// With a text key over a text read where it is, the walk of the rows
// numbers each key as it finds it and notes the rows' extents
// (OrderSourceByText): the records are those the sort index would hold, in
// its order, so the result is the same without building the index. The
// walk runs in parts of whole rows side by side, each numbering its own
// keys, which are then numbered together as the sort index's parts are.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "block.h"
#include "blockarray.h"
#include "datablock.h"
#include "frame.h"
#include "hash.h"
#include "number.h"
#include "partcopy.h"
#include "rowwalk.h"
#include "scan.h"
#include "shellsort.h"
#include "shellsort_narrow.h"
#include "sqlfilter.h"

namespace zav {

namespace {

struct TextKey {
  uint64_t prefix;  // the first 8 bytes, big-endian, zero-padded
  const unsigned char *text;
  int32_t len;
  int32_t rec;
};

// A row's extent in the text: its offset and its bytes with CR LF.
struct Extent {
  int32_t offset;
  int32_t length;
};

// The record numbers (from 0) of the n sorted sort words.
std::vector<int32_t> RecordsOf(const uint64_t *packed, int32_t n) {
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(packed[k] & 0xffffffffu);
  return order;
}

// The rows in their new order: the rows of the sorted records, then the
// rows without the key field (RowList's form, for GatherRows).
struct SortedRows {
  const int32_t *order;
  size_t sorted;
  const Extent *extent;  // by record
  const std::pair<int32_t, int32_t> *rest;
  std::pair<int32_t, int32_t> Row(size_t r) const {
    if (r >= sorted) return rest[r - sorted];
    const Extent &e = extent[order[r]];
    return {e.offset, e.length};
  }
  void Ahead(size_t r) const {
    if (r < sorted) PrefetchRead(extent + order[r]);
  }
};

uint64_t Prefix(const unsigned char *p, int32_t len) {
  uint64_t v = 0;
  if (len >= 8) {  // one load and a byte swap
    for (int32_t i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
  }
  for (int32_t i = 0; i < 8; ++i) v = (v << 8) | (i < len ? p[i] : 0u);
  return v;
}

// Prefix(p, len) where 8 bytes from p may be read: one load, the bytes
// beyond the key cleared.
uint64_t PrefixOfReadable(const unsigned char *p, int32_t len) {
  unsigned char bytes[8];
  std::memcpy(bytes, p, 8);
  uint64_t v = 0;
  for (int32_t i = 0; i < 8; ++i) v = (v << 8) | bytes[i];
  return len >= 8 ? v : v & ~(~uint64_t{0} >> (8 * len));
}

// lstrcmp of the two keys (a key holds no zero byte, so the zero padding
// of the prefix sorts a shorter text first, as the terminating zero would).
inline int CompareText(const TextKey &a, const TextKey &b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  const int32_t m = a.len < b.len ? a.len : b.len;
  if (m > 8) {
    const int r = std::memcmp(a.text + 8, b.text + 8, static_cast<size_t>(m - 8));
    if (r != 0) return r;
  }
  return (a.len > b.len) - (a.len < b.len);
}

// Sorts keys[0, n), and the records beside them, by 16-bit digits from the
// lowest; digits that every key shares are skipped.
void RadixSort(RowArray<uint64_t> &keys, RowArray<uint32_t> &recs, size_t n) {
  if (n < 2) return;
  RowArray<uint64_t> keys2(n);
  RowArray<uint32_t> recs2(n);
  std::vector<uint32_t> count(65536);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(count.begin(), count.end(), 0u);
    for (size_t i = 0; i < n; ++i) ++count[(keys[i] >> shift) & 0xffff];
    if (count[(keys[0] >> shift) & 0xffff] == n) continue;
    uint32_t sum = 0;
    for (uint32_t &c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t at = count[(keys[i] >> shift) & 0xffff]++;
      keys2[at] = keys[i];
      recs2[at] = recs[i];
    }
    std::swap(keys, keys2);
    std::swap(recs, recs2);
  }
}

// The distinct texts met so far, numbered from 0 in the order first met
// (a hash table of open addressing over their numbers).
class DistinctTexts {
 public:
  uint32_t Number(const TextKey &t) {
    size_t i = Hash(t) & mask_;
    for (;; i = (i + 1) & mask_) {
      const int32_t slot = slots_[i];
      if (slot < 0) break;
      if (CompareText(keys_[static_cast<size_t>(slot)], t) == 0) return static_cast<uint32_t>(slot);
    }
    if ((keys_.size() + 1) * 2 > slots_.size()) {
      Grow();
      i = Hash(t) & mask_;
      while (slots_[i] >= 0) i = (i + 1) & mask_;
    }
    const auto d = static_cast<int32_t>(keys_.size());
    slots_[i] = d;
    keys_.push_back(t);
    return static_cast<uint32_t>(d);
  }
  const std::vector<TextKey> &keys() const { return keys_; }

 private:
  // A key of at most 8 bytes is its prefix (it holds no zero byte).
  static size_t Hash(const TextKey &t) {
    return t.len <= 8 ? HashMix(t.prefix ^ 0xa0761d6478bd642fULL) : HashBytes(t.text, t.len);
  }
  void Grow() {
    slots_.assign(slots_.size() * 2, -1);
    mask_ = slots_.size() - 1;
    for (size_t d = 0; d < keys_.size(); ++d) {
      size_t i = Hash(keys_[d]) & mask_;
      while (slots_[i] >= 0) i = (i + 1) & mask_;
      slots_[i] = static_cast<int32_t>(d);
    }
  }

  std::vector<TextKey> keys_;          // the first key of each distinct text
  std::vector<int32_t> slots_ = std::vector<int32_t>(64, -1);
  size_t mask_ = 63;
};

// The rank of each distinct text key, from 1 in the requested direction.
std::vector<uint32_t> KeyRanks(const std::vector<TextKey> &distinct, bool ascending) {
  std::vector<uint32_t> by_key(distinct.size());
  for (size_t d = 0; d < by_key.size(); ++d) by_key[d] = static_cast<uint32_t>(d);
  std::sort(by_key.begin(), by_key.end(), [&](uint32_t x, uint32_t y) {
    return CompareText(distinct[x], distinct[y]) < 0;
  });
  std::vector<uint32_t> rank(by_key.size());
  for (size_t r = 0; r < by_key.size(); ++r)
    rank[by_key[r]] = static_cast<uint32_t>(ascending ? r + 1 : by_key.size() - r);
  return rank;
}

// The rank of each part's keys, by the part's own numbers (those of
// keys_of(i) for part i), the parts' keys ranked together.
template <class KeysOf>
std::vector<std::vector<uint32_t>> RanksOfParts(size_t parts, const KeysOf &keys_of,
                                                bool ascending) {
  DistinctTexts all;
  std::vector<std::vector<uint32_t>> to(parts);
  for (size_t i = 0; i < parts; ++i) {
    const std::vector<TextKey> &keys = keys_of(i).keys();
    to[i].reserve(keys.size());
    for (const TextKey &t : keys) to[i].push_back(all.Number(t));
  }
  const std::vector<uint32_t> rank = KeyRanks(all.keys(), ascending);
  for (std::vector<uint32_t> &t : to)
    for (uint32_t &d : t) d = rank[d];
  return to;
}

// The record numbers (from 0) in sorted order; extent[k] receives the
// extent of record k's row.
std::vector<int32_t> SortRecords(const char *lpData, const IndexView &lpIndex, int32_t n,
                                 bool ascending, int16_t datatype, Extent *extent) {
  // Record k's key text, cut, and the extent of its row noted on the way.
  auto key_text = [&](int32_t k, int32_t cut, int32_t *len) {
    const cell_info *r = GetOneSortLineSize(lpIndex, k + 1);
    extent[k] = {r->LineOffset, r->LineSize};
    *len = r->size < cut ? r->size : cut;
    return lpData + r->offset;
  };
  // Left uninitialised: every word is written before it is read.
  const RowArray<uint64_t> packed(static_cast<size_t>(n));
  if (datatype == 2 || datatype == 3) {
    // Numeric keys become their rank among the distinct nonzero values (0
    // for a key of value 0, which keeps the rule above), packed with the
    // record number into one sort word.
    RowArray<uint64_t> order_bits(static_cast<size_t>(n));  // nonzero values as ordered bits
    RowArray<uint32_t> holders(static_cast<size_t>(n));     // and their records
    size_t m = 0;
    for (int32_t k = 0; k < n; ++k) {
      int32_t len;
      const char *p = key_text(k, kNumberKeyCut, &len);
      packed[static_cast<size_t>(k)] = static_cast<uint32_t>(k);
      uint64_t bits;
      if (datatype == 2) {
        const int32_t v = ParseLong(p, p + len);
        if (v == 0) continue;
        bits = static_cast<uint32_t>(v) ^ 0x80000000u;
      } else {
        const double v = ParseNumber(p, p + len);
        if (v == 0) continue;
        std::memcpy(&bits, &v, 8);
        bits = bits >> 63 ? ~bits : bits | (uint64_t{1} << 63);
      }
      order_bits[m] = bits;
      holders[m++] = static_cast<uint32_t>(k);
    }
    RadixSort(order_bits, holders, m);
    uint64_t distinct = 0;
    for (size_t i = 0; i < m; ++i) distinct += i == 0 || order_bits[i] != order_bits[i - 1];
    uint64_t rank = 0;
    for (size_t i = 0; i < m; ++i) {
      rank += i == 0 || order_bits[i] != order_bits[i - 1];
      const uint64_t r = ascending ? rank : distinct + 1 - rank;
      packed[holders[i]] |= r << 32;
    }
    ShellSortWords(packed.get(), n, m == static_cast<size_t>(n), SortParts(n));
    return RecordsOf(packed.get(), n);
  }
  if (datatype != 1) {  // any other type compares every key equal
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      const cell_info *r = GetOneSortLineSize(lpIndex, k + 1);
      extent[k] = {r->LineOffset, r->LineSize};
      order[static_cast<size_t>(k)] = k;
    }
    return order;
  }
  // Text keys become their rank among the distinct keys (equal texts, equal
  // rank), packed with the record number into one word: the sort then
  // compares and moves 8 bytes. Each part of the records numbers its own
  // distinct keys (the word holds that number first), the parts' keys are
  // then numbered together and sorted, and each word gets its key's rank.
  auto key_of = [&](int32_t k) {
    int32_t len;
    const auto *p = reinterpret_cast<const unsigned char *>(key_text(k, kCellCut, &len));
    return TextKey{Prefix(p, len), p, len, k};
  };
  {
    const size_t parts = SortParts(n);
    const auto first = [&](size_t i) { return static_cast<int32_t>(static_cast<int64_t>(n) * static_cast<int64_t>(i) / static_cast<int64_t>(parts)); };
    std::vector<DistinctTexts> local(parts);
    std::vector<char> failed(parts, 0);
    RunParts(parts, [&](size_t i) {
      try {
        for (int32_t k = first(i); k < first(i + 1); ++k)
          packed[static_cast<size_t>(k)] = static_cast<uint64_t>(local[i].Number(key_of(k))) << 32 |
                                           static_cast<uint32_t>(k);
      } catch (const std::bad_alloc &) {
        failed[i] = 1;
      }
    });
    for (const char f : failed)
      if (f != 0) throw std::bad_alloc();
    const std::vector<std::vector<uint32_t>> rank =
        RanksOfParts(parts, [&](size_t i) -> const DistinctTexts & { return local[i]; }, ascending);
    RunParts(parts, [&](size_t i) {
      const std::vector<uint32_t> &to = rank[i];
      for (int32_t k = first(i); k < first(i + 1); ++k) {
        uint64_t &w = packed[static_cast<size_t>(k)];
        w = static_cast<uint64_t>(to[w >> 32]) << 32 | (w & 0xffffffffu);
      }
    });
  }
  ShellSortWords(packed.get(), n, true, SortParts(n));
  return RecordsOf(packed.get(), n);
}

}  // namespace

int FilterStringCmp(const char *str1, const char *str2, int16_t aced, int16_t datatype) {
  const bool ascending = aced == 1;
  auto number_end = [](const char *s) {
    const size_t n = std::strlen(s);
    return s + (n < static_cast<size_t>(kNumberKeyCut) ? n : kNumberKeyCut);
  };
  switch (datatype) {
    case 1:
      return ascending ? lstrcmp(str1, str2) : lstrcmp(str2, str1);
    case 2: {
      const int32_t a = ParseLong(str1, number_end(str1)), b = ParseLong(str2, number_end(str2));
      if (a == 0 || b == 0) return 0;
      return ascending ? a > b : b > a;
    }
    case 3: {
      const double a = ParseNumber(str1, number_end(str1));
      const double b = ParseNumber(str2, number_end(str2));
      if (a == 0 || b == 0) return 0;
      return ascending ? a > b : b > a;
    }
    default:
      return 0;
  }
}

namespace {

// FilterCopySortData for the `count` rows of `rows` (see GatherRows);
// `length`, when known (not -1), is the bytes that `original` holds.
template <class Rows>
void CopyRows(char *lpData, int32_t size, const Rows &rows, size_t count, const char *original,
              int32_t length) {
  const auto room = static_cast<size_t>(size);
  if (original != nullptr) {
    const size_t src_bytes = length > 0 ? static_cast<size_t>(length) : 0;
    const int64_t n = GatherInParts(lpData, room, original, src_bytes, rows, count);
    std::memset(lpData + n, 0, static_cast<size_t>(size - n));
    return;
  }
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size));
  if (!work) {
    ErrMsg();
    return;
  }
  char *out = work.Lock();
  const int64_t n = GatherInParts(out, room, lpData, room, rows, count);
  // The rows, then zero bytes up to size (the work block's own zeros).
  CopyInParts(lpData, out, static_cast<size_t>(n));
  std::memset(lpData + n, 0, static_cast<size_t>(size - n));
}

}  // namespace

void FilterCopySortData(char *lpData, int32_t size,
                        const std::vector<std::pair<int32_t, int32_t>> &rows,
                        const char *original) {
  CopyRows(lpData, size, RowList{rows.data()}, rows.size(), original, -1);
}

void OrderByProc(char *lpData, int32_t size, const IndexView &lpIndex, int32_t col,
                 int16_t aced, int16_t datatype, const char *original, int32_t length) {
  WaitCursor wait;
  const int32_t nb_row = lpIndex.NbRow(), nb_col = lpIndex.NbCol();
  if (col > nb_col) return;
  // The records in use: one per row that has the key field, each with the
  // row's extent.
  int32_t n = 0;
  while (n < nb_row) {
    const cell_info *r = GetOneSortLineSize(lpIndex, n + 1);
    if (r == nullptr || r->LineSize <= 0) break;
    ++n;
  }
  try {
    const char *text = original != nullptr ? original : lpData;  // the same text
    const RowArray<Extent> extent(static_cast<size_t>(n));
    const std::vector<int32_t> order =
        SortRecords(text, lpIndex, n, aced == 1, datatype, extent.get());
    std::vector<std::pair<int32_t, int32_t>> rest;  // the rows without the key field
    if (n < nb_row) {
      std::vector<bool> has_key(static_cast<size_t>(nb_row) + 1);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t row = GetOneSortLineSize(lpIndex, k + 1)->row;
        if (row >= 1 && row <= nb_row) has_key[static_cast<size_t>(row)] = true;
      }
      RowFields fields(1);
      int32_t row = 0;
      const int32_t end = original != nullptr && length >= 0 ? RowsLength(text, length)
                                                             : TextRowsLength(text);
      WalkRows(text, end, fields, [&](const RowFields &r) {
        if (++row <= nb_row && !has_key[static_cast<size_t>(row)])
          rest.emplace_back(r.start(), r.eol() + 2 - r.start());
      });
    }
    const SortedRows rows{order.data(), order.size(), extent.get(), rest.data()};
    CopyRows(lpData, size, rows, order.size() + rest.size(), original, length);
  } catch (const std::bad_alloc &) {
    ErrMsg();
  }
}

namespace {

// One part's walk of the rows for OrderSourceByText: its records' key
// numbers (among the part's own distinct keys) and row extents, from
// `first` on in the shared arrays, and its rows without the key field.
struct SourcePart {
  DistinctTexts keys;
  std::vector<std::pair<int32_t, int32_t>> rest;
  int32_t first = 0;   // its first place in the shared arrays
  int32_t records = 0;
  int32_t first_fields = -1;  // the fields of its first row
  bool failed = false;
};

void WalkSourcePart(const unsigned char *p, int32_t end, const RowPart &cut, int32_t col,
                    uint32_t *key, Extent *extent, SourcePart &part) {
  int32_t n = part.first, field = 0;
  auto start = static_cast<int32_t>(cut.begin), row_start = start;
  int32_t key_start = 0, key_size = -1;
  const auto begin = static_cast<int32_t>(cut.begin);
  ScanFields(
      p + begin, static_cast<int32_t>(cut.end) - begin, Separator(),
      [&](int32_t rel) {
        const int32_t pos = begin + rel;
        if (++field == col) {
          key_start = start;
          key_size = pos - start;
        }
        start = pos + 1;
      },
      [&](int32_t rel) {
        const int32_t pos = begin + rel;
        if (++field == col) {
          key_start = start;
          key_size = pos - start;
        }
        if (part.first_fields < 0) part.first_fields = field;
        const int32_t line = pos + 2 - row_start;
        if (key_size >= 0) {
          const int32_t len = key_size < kCellCut ? key_size : kCellCut;
          const unsigned char *text = p + key_start;
          const uint64_t prefix =
              key_start + 8 <= end ? PrefixOfReadable(text, len) : Prefix(text, len);
          key[static_cast<size_t>(n)] = part.keys.Number(TextKey{prefix, text, len, n});
          extent[static_cast<size_t>(n)] = {row_start, line};
          ++n;
        } else {
          part.rest.emplace_back(row_start, line);
        }
        field = 0;
        key_size = -1;
        start = row_start = pos + 2;
      });
  part.records = n - part.first;
}

// Puts the records key[0, n) in sorted order in the keys' place; `parts`
// threads may share the sort.
void SortKeyRanks(uint32_t *key, int32_t n, size_t parts) {
  // Measured on two cores, the narrow sort on one thread is as fast as the
  // shared sort of full words on two.
  if (parts <= 2 && ShellSortKeysNarrow(key, n)) return;
  std::vector<uint64_t> packed(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k)
    packed[static_cast<size_t>(k)] =
        static_cast<uint64_t>(key[static_cast<size_t>(k)]) << 32 | static_cast<uint32_t>(k);
  ShellSortWords(packed.data(), n, true, parts);
  for (int32_t k = 0; k < n; ++k)
    key[static_cast<size_t>(k)] = static_cast<uint32_t>(packed[static_cast<size_t>(k)]);
}

}  // namespace

SourceOrder OrderSourceByText(char *lpData, int32_t size, const char *source, int32_t length,
                              int32_t col, bool ascending) {
  WaitCursor wait;
  const auto *p = reinterpret_cast<const unsigned char *>(source);
  const int32_t end = RowsLength(source, length);
  try {
    // The rows cut into parts, walked side by side; part i's records take
    // the places from the rows before it on, and are moved down to follow
    // those before once all are counted.
    const size_t parts = PartsFor(static_cast<size_t>(end));
    const std::vector<RowPart> cut =
        parts > 1 ? CutRows(p, 0, static_cast<size_t>(end), parts)
                  : std::vector<RowPart>{RowPart{0, static_cast<size_t>(end), 0}};
    std::vector<SourcePart> part(cut.size());
    RunParts(cut.size(), [&](size_t i) {
      part[i].first = CountLineEnds(source + cut[i].begin,
                                    static_cast<int32_t>(cut[i].end - cut[i].begin));
    });
    int32_t rows = 0;
    for (SourcePart &s : part) {
      const int32_t here = s.first;
      s.first = rows;
      rows += here;
    }
    // Left uninitialised: records [0, n) are written before they are read.
    const RowArray<uint32_t> key(static_cast<size_t>(rows));  // its number, then its rank
    const RowArray<Extent> extent(static_cast<size_t>(rows));
    RunParts(cut.size(), [&](size_t i) {
      try {
        WalkSourcePart(p, end, cut[i], col, key.get(), extent.get(), part[i]);
      } catch (const std::bad_alloc &) {
        part[i].failed = true;
      }
    });
    for (const SourcePart &s : part)
      if (s.failed) throw std::bad_alloc();
    if (col > part[0].first_fields) return SourceOrder::kBeyondFirstRow;
    // The parts' keys numbered together, and each record's key number
    // turned into its rank.
    const std::vector<std::vector<uint32_t>> rank = RanksOfParts(
        part.size(), [&](size_t i) -> const DistinctTexts & { return part[i].keys; }, ascending);
    RunParts(part.size(), [&](size_t i) {
      const std::vector<uint32_t> &to = rank[i];
      uint32_t *k = key.get() + part[i].first;
      for (int32_t r = 0; r < part[i].records; ++r) k[r] = to[k[r]];
    });
    int32_t n = 0;
    std::vector<std::pair<int32_t, int32_t>> rest;  // the rows without the key field
    for (const SourcePart &s : part) {
      if (s.first != n) {
        std::memmove(key.get() + n, key.get() + s.first, static_cast<size_t>(s.records) * sizeof(uint32_t));
        std::memmove(extent.get() + n, extent.get() + s.first, static_cast<size_t>(s.records) * sizeof(Extent));
      }
      n += s.records;
      rest.insert(rest.end(), s.rest.begin(), s.rest.end());
    }
    if (!SortIndexFits(n)) {
      ErrMsg();
      return SourceOrder::kNoIndex;
    }
    // The records in sorted order, in the keys' place.
    SortKeyRanks(key.get(), n, SortParts(n));
    const auto *order = reinterpret_cast<const int32_t *>(key.get());  // records below 2^31
    const auto sorted_count = static_cast<size_t>(n);
    const SortedRows sorted{order, sorted_count, extent.get(), rest.data()};
    CopyRows(lpData, size, sorted, sorted_count + rest.size(), source, length);
  } catch (const std::bad_alloc &) {
    ErrMsg();
  }
  return SourceOrder::kDone;
}

}  // namespace zav
