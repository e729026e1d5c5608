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
// Each key is converted once, before sorting, into a small record (a
// number, or an 8-byte big-endian prefix with the text's extent), so that a
// comparison is a few instructions.
//
// Rows that lack the key field have no record: they follow the sorted rows
// in the order they had. The block is rewritten once, at the end.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "block.h"
#include "frame.h"
#include "number.h"
#include "rowwalk.h"
#include "sqlfilter.h"

namespace zav {

namespace {

struct TextKey {
  uint64_t prefix;  // the first 8 bytes, big-endian, zero-padded
  const unsigned char *text;
  int32_t len;
  int32_t rec;
};
struct IntKey {
  int32_t value;
  int32_t rec;
};
struct FloatKey {
  double value;
  int32_t rec;
};

template <class T, class After>
void ShellSort(T *a, int32_t n, After after) {
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t j = gap; j < n; ++j) {
      const T cell = a[j];
      int32_t i = j - gap;
      while (i >= 0 && after(a[i], cell)) {
        a[i + gap] = a[i];
        i -= gap;
      }
      a[i + gap] = cell;
    }
  }
}

uint64_t Prefix(const unsigned char *p, int32_t len) {
  uint64_t v = 0;
  const int32_t m = len < 8 ? len : 8;
  for (int32_t i = 0; i < 8; ++i) v = (v << 8) | (i < m ? p[i] : 0u);
  return v;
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

template <class Key>
std::vector<int32_t> RecordsOf(const std::vector<Key> &keys) {
  std::vector<int32_t> order(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].rec;
  return order;
}

// The record numbers (from 0) in sorted order.
std::vector<int32_t> SortRecords(const char *lpData, const IndexView &lpIndex, int32_t n,
                                 bool ascending, int16_t datatype) {
  auto key_text = [&](int32_t k, int32_t cut, int32_t *len) {
    const cell_info *r = GetOneSortLineSize(lpIndex, k + 1);
    *len = r->size < cut ? r->size : cut;
    return lpData + r->offset;
  };
  if (datatype == 2 || datatype == 3) {
    const bool is_int = datatype == 2;
    std::vector<IntKey> ints;
    std::vector<FloatKey> floats;
    (is_int ? ints.resize(static_cast<size_t>(n)) : floats.resize(static_cast<size_t>(n)));
    for (int32_t k = 0; k < n; ++k) {
      int32_t len;
      const char *p = key_text(k, kNumberKeyCut, &len);
      if (is_int)
        ints[static_cast<size_t>(k)] = {ParseLong(p, p + len), k};
      else
        floats[static_cast<size_t>(k)] = {ParseNumber(p, p + len), k};
    }
    auto sort = [&](auto &keys) {
      using Key = typename std::decay_t<decltype(keys)>::value_type;
      if (ascending)
        ShellSort(keys.data(), n, [](const Key &a, const Key &b) {
          return a.value > b.value && a.value != 0 && b.value != 0;
        });
      else
        ShellSort(keys.data(), n, [](const Key &a, const Key &b) {
          return b.value > a.value && a.value != 0 && b.value != 0;
        });
      return RecordsOf(keys);
    };
    return is_int ? sort(ints) : sort(floats);
  }
  std::vector<TextKey> keys(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    int32_t len;
    const auto *p = reinterpret_cast<const unsigned char *>(key_text(k, kCellCut, &len));
    keys[static_cast<size_t>(k)] = {Prefix(p, len), p, len, k};
  }
  if (datatype == 1) {
    if (ascending)
      ShellSort(keys.data(), n,
                [](const TextKey &a, const TextKey &b) { return CompareText(a, b) > 0; });
    else
      ShellSort(keys.data(), n,
                [](const TextKey &a, const TextKey &b) { return CompareText(b, a) > 0; });
  }
  return RecordsOf(keys);  // any other type compares every key equal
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

void FilterCopySortData(char *lpData, int32_t size,
                        const std::vector<std::pair<int32_t, int32_t>> &rows) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size));
  if (!work) {
    ErrMsg();
    return;
  }
  char *out = work.Lock();
  int64_t n = 0;
  for (const auto &[offset, length] : rows) {
    std::memcpy(out + n, lpData + offset, static_cast<size_t>(length));
    n += length;
  }
  // The rows, then zero bytes up to size (the work block's own zeros).
  std::memcpy(lpData, out, static_cast<size_t>(n));
  std::memset(lpData + n, 0, static_cast<size_t>(size - n));
}

void OrderByProc(char *lpData, int32_t size, const IndexView &lpIndex, int32_t col,
                 int16_t aced, int16_t datatype) {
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
    const std::vector<int32_t> order = SortRecords(lpData, lpIndex, n, aced == 1, datatype);
    std::vector<std::pair<int32_t, int32_t>> rows;
    rows.reserve(static_cast<size_t>(nb_row));
    for (const int32_t k : order) {
      const cell_info *r = GetOneSortLineSize(lpIndex, k + 1);
      rows.emplace_back(r->LineOffset, r->LineSize);
    }
    if (n < nb_row) {
      std::vector<bool> has_key(static_cast<size_t>(nb_row) + 1);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t row = GetOneSortLineSize(lpIndex, k + 1)->row;
        if (row >= 1 && row <= nb_row) has_key[static_cast<size_t>(row)] = true;
      }
      RowFields fields(1);
      int32_t row = 0;
      WalkRows(lpData, TextRowsLength(lpData), fields, [&](const RowFields &r) {
        if (++row <= nb_row && !has_key[static_cast<size_t>(row)])
          rows.emplace_back(r.start(), r.eol() + 2 - r.start());
      });
    }
    FilterCopySortData(lpData, size, rows);
  } catch (const std::bad_alloc &) {
    ErrMsg();
  }
}

}  // namespace zav
