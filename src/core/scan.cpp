// The passes over a whole block that tell its extent and shape, each one
// walk of the field-end scanner (scan.h), cut into parts read side by side
// when the call may use threads.
#include "scan.h"

#include <cstring>
#include <vector>

#include "cellwalk.h"
#include "datablock.h"
#include "threads.h"

namespace zav {

size_t CountLineEnds(const unsigned char *p, size_t begin, size_t end, unsigned char sep,
                     size_t *last) {
  size_t count = 0;
  FieldEndScanner scan(p, begin, end, sep);
  while (scan.Next()) {
    for (size_t w = 0; w < scan.words(); ++w) {
      const uint64_t eols = scan.eols(w);
      if (eols == 0) continue;
      count += static_cast<size_t>(CountBits(eols));
      *last = scan.base() + 64 * w + static_cast<size_t>(HighestBit(eols));
    }
  }
  return count;
}

int32_t CountLineEnds(const char *lpData, int32_t end) {
  if (end <= 0) return 0;
  size_t unused = 0;
  return static_cast<int32_t>(CountLineEnds(reinterpret_cast<const unsigned char *>(lpData), 0,
                                            static_cast<size_t>(end), Separator(), &unused));
}

namespace {

// The fields of the first row (up to its line end), or 0 without one.
int32_t FirstRowFields(const unsigned char *p, size_t length, unsigned char sep) {
  int64_t seps = 0;
  FieldEndScanner scan(p, 0, length, sep);
  while (scan.Next()) {
    for (size_t w = 0; w < scan.words(); ++w) {
      const uint64_t eols = scan.eols(w);
      if (eols == 0) {
        seps += CountBits(scan.seps(w));
        continue;
      }
      seps += CountBits(scan.seps(w) & BitsBelow(LowestBit(eols)));
      return static_cast<int32_t>(seps + 1);
    }
  }
  return 0;
}

}  // namespace

int32_t FirstRowColumns(const char *lpData, int32_t length) {
  if (lpData == nullptr || length <= 0) return 0;
  return FirstRowFields(reinterpret_cast<const unsigned char *>(lpData),
                        static_cast<size_t>(length), Separator());
}

TableShape ShapeOf(const char *lpData, int32_t length, bool *zero) {
  TableShape s;
  if (zero != nullptr) *zero = false;
  if (lpData == nullptr || length <= 0) return s;
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const unsigned char sep = Separator();
  const auto n = static_cast<size_t>(length);
  // Any cut will do for counting: a line end belongs to the part that holds
  // its CR, and each part reads the byte after its end.
  const size_t parts = PartsFor(n);
  std::vector<size_t> counts(parts, 0), lasts(parts, 0);
  std::vector<char> any(parts, 0), zeros(parts, 0);
  RunParts(parts, [&](size_t i) {
    const size_t begin = n / parts * i, end = i + 1 == parts ? n : n / parts * (i + 1);
    size_t last = 0;
    if (zero == nullptr) {
      counts[i] = CountLineEnds(p, begin, end, sep, &last);
    } else {
      // Each stretch is checked for zeros right before it is scanned, while
      // it is in the cache.
      for (size_t at = begin; at < end; at += kZeroCheckStretch) {
        const size_t to = end - at < kZeroCheckStretch ? end : at + kZeroCheckStretch;
        if (std::memchr(p + at, 0, to - at) != nullptr) {
          zeros[i] = 1;
          return;
        }
        counts[i] += CountLineEnds(p, at, to, sep, &last);
      }
    }
    lasts[i] = last;
    any[i] = counts[i] != 0;
  });
  size_t rows = 0, last = 0;
  bool found = false;
  for (size_t i = 0; i < parts; ++i) {
    if (zeros[i]) {
      *zero = true;
      return TableShape{};
    }
    rows += counts[i];
    if (any[i]) last = lasts[i], found = true;
  }
  if (!found) return s;
  s.end = static_cast<int32_t>(last + 2);
  s.rows = static_cast<int32_t>(rows);
  s.cols = FirstRowFields(p, n, sep);
  return s;
}

TableShape ShapeOf(const char *lpData) {
  return ShapeOf(lpData, lpData != nullptr ? static_cast<int32_t>(std::strlen(lpData)) : 0);
}

bool ScanRowShape(const char *lpData, size_t length, RowShape *out, bool check_zero) {
  if (length == 0) {
    *out = RowShape{};
    return true;
  }
  *out = RowShape{};
  const auto *p = reinterpret_cast<const unsigned char *>(lpData);
  const unsigned char sep = Separator();
  // The last byte of every row is its LF, which no field end needs to see:
  // scanning up to it keeps every read within p[0, length).
  const int32_t end = RowsLength(lpData, static_cast<int32_t>(length));
  const int32_t columns = end > 0 ? FirstRowFields(p, static_cast<size_t>(end) - 1, sep) : 0;
  struct Part {
    int64_t rows = 0, ragged = 0, first_ragged = 0;  // first_ragged: 1-based in the part
    bool zero = false;
  };
  std::vector<RowPart> cut = CutRows(p, 0, static_cast<size_t>(end), PartsFor(length));
  // The bytes after the last row are checked for zeros by the last part.
  if (cut.empty()) cut.push_back(RowPart{0, 0, 0});
  std::vector<Part> parts(cut.size());
  RunParts(cut.size(), [&](size_t i) {
    Part &r = parts[i];
    const size_t stop = i + 1 == cut.size() ? length : cut[i].end;
    // Each stretch is checked for zeros before it is scanned, while it is
    // in the cache.
    int64_t fields = 1;
    for (size_t at = cut[i].begin; at < stop && !r.zero; at += kZeroCheckStretch) {
      const size_t to = stop - at < kZeroCheckStretch ? stop : at + kZeroCheckStretch;
      if (check_zero && std::memchr(p + at, 0, to - at) != nullptr) r.zero = true;
      const size_t rows_end = cut[i].end > cut[i].begin ? cut[i].end - 1 : cut[i].end;
      const size_t rows_to = to < rows_end ? to : rows_end;
      if (at >= rows_to) continue;
      FieldEndScanner scan(p, at, rows_to, sep);
      while (scan.Next()) {
        for (size_t w = 0; w < scan.words(); ++w) {
          uint64_t seps = scan.seps(w);
          for (uint64_t eols = scan.eols(w); eols != 0; eols &= eols - 1) {
            const uint64_t below = BitsBelow(LowestBit(eols));
            fields += CountBits(seps & below);
            seps &= ~below;
            ++r.rows;
            if (fields != columns && r.ragged++ == 0) r.first_ragged = r.rows;
            fields = 1;
          }
          fields += CountBits(seps);
        }
      }
    }
  });
  int64_t rows = 0;
  for (const Part &r : parts) {
    if (r.zero) return false;
    if (r.ragged > 0 && out->ragged_rows == 0)
      out->first_ragged_row = static_cast<int32_t>(rows + r.first_ragged);
    out->ragged_rows += static_cast<int32_t>(r.ragged);
    rows += r.rows;
  }
  out->rows = static_cast<int32_t>(rows);
  out->columns = rows > 0 ? columns : 0;
  return true;
}

bool HasZeroByte(const char *p, size_t n) {
  const size_t parts = PartsFor(n);
  if (parts <= 1) return n > 0 && std::memchr(p, 0, n) != nullptr;
  std::vector<char> found(parts, 0);
  RunParts(parts, [&](size_t i) {
    const size_t begin = n / parts * i, end = i + 1 == parts ? n : n / parts * (i + 1);
    found[i] = std::memchr(p + begin, 0, end - begin) != nullptr;
  });
  for (const char f : found)
    if (f) return true;
  return false;
}

}  // namespace zav
