// The one scanner of a data block's line ends and separators.
//
// simd::FieldMasks classifies the text 64 bytes to a word into separators
// and CR LF pairs; FieldEndScanner takes those masks a stretch at a time
// and applies the scanners' precedence, so that the bits left are exactly
// the field ends that a byte-by-byte walk sees:
//   - the separator wins over CR LF: with CR as separator every CR is a
//     field break and there is no line end;
//   - the LF of a line end is consumed: with LF as separator, an LF right
//     after a CR is no separator;
//   - a lone CR or LF is cell content.
// Everything that looks for line ends goes through it: the field walk
// (ScanFields) of the index builders and the row and cell walks, the row
// count and the table's shape (scan.cpp).
#ifndef ZAV_CORE_SCAN_H
#define ZAV_CORE_SCAN_H

#include <cstddef>
#include <cstdint>

#include "simd.h"

namespace zav {

using simd::CountBits;
inline int LowestBit(uint64_t m) { return __builtin_ctzll(m); }
inline int HighestBit(uint64_t m) { return 63 - __builtin_clzll(m); }
// The bits below bit b (b in 0..63).
inline uint64_t BitsBelow(int b) { return (uint64_t{1} << b) - 1; }

// The field ends of p[begin, end), a stretch of masks at a time; p[end] must
// be readable (a line end's LF, or the text's zero) unless p[end - 1] is an
// LF (a source read where the host keeps it), and so must p[begin - 1]
// when begin > 0. Word w of a stretch stands for the bytes from
// base() + 64w; seps(w) and eols(w) hold the separators and line ends (the
// CR's position) that the scanners see.
class FieldEndScanner {
 public:
  static constexpr size_t kWords = 32;

  FieldEndScanner(const unsigned char *p, size_t begin, size_t end, unsigned char sep)
      : p_(p), next_(begin), end_(end), sep_(sep) {
    // An LF at begin belongs to the line end before it.
    if (sep == '\n' && begin > 0 && p[begin - 1] == '\r' && p[begin] == '\n') carry_ = 1;
  }

  // Classifies the next stretch; false once the text is done.
  bool Next() {
    if (next_ >= end_) return false;
    base_ = next_;
    const size_t n = end_ - base_ < kWords * 64 ? end_ - base_ : kWords * 64;
    words_ = (n + 63) / 64;
    next_ = base_ + n;
    simd::FieldMasks(p_ + base_, n, sep_, seps_, eols_);
    if (sep_ == '\r') {
      for (size_t w = 0; w < words_; ++w) eols_[w] = 0;
    } else if (sep_ == '\n') {
      for (size_t w = 0; w < words_; ++w) {
        seps_[w] &= ~((eols_[w] << 1) | carry_);
        carry_ = eols_[w] >> 63;
      }
    }
    return true;
  }

  size_t base() const { return base_; }
  size_t words() const { return words_; }
  uint64_t seps(size_t w) const { return seps_[w]; }
  uint64_t eols(size_t w) const { return eols_[w]; }
  // The stretch's words, for counting them at once (simd::CountWordBits).
  const uint64_t *seps_words() const { return seps_; }
  const uint64_t *eols_words() const { return eols_; }

 private:
  const unsigned char *p_;
  size_t next_, end_, base_ = 0, words_ = 0;
  unsigned char sep_;
  uint64_t carry_ = 0;
  uint64_t seps_[kWords], eols_[kWords];
};

// Calls on_end(pos, eol) for every field end in p[begin, end), in text
// order, as FieldEndScanner sees them (eol: a line end, pos being its CR),
// until on_end returns false; returns false then. The bounds are those of
// FieldEndScanner.
template <class OnEnd>
inline bool WalkFieldEnds(const unsigned char *p, size_t begin, size_t end, unsigned char sep,
                          OnEnd &&on_end) {
  FieldEndScanner scan(p, begin, end, sep);
  while (scan.Next()) {
    for (size_t w = 0; w < scan.words(); ++w) {
      const uint64_t eols = scan.eols(w);
      const auto at = static_cast<int32_t>(scan.base() + 64 * w);
      for (uint64_t m = scan.seps(w) | eols; m != 0; m &= m - 1) {
        const int bit = LowestBit(m);
        if (!on_end(at + bit, ((eols >> bit) & 1) != 0)) return false;
      }
    }
  }
  return true;
}

// Calls on_sep(pos) for every separator and on_eol(pos) for every line end
// (pos of the CR) in [0, end), in text order, as FieldEndScanner sees them.
// `end` must lie just after a line end (RowsLength), or at the text's zero.
template <class OnSep, class OnEol>
inline void ScanFields(const unsigned char *p, int32_t end, unsigned char sep,
                       OnSep &&on_sep, OnEol &&on_eol) {
  if (end <= 0) return;
  WalkFieldEnds(p, 0, static_cast<size_t>(end), sep, [&](int32_t pos, bool eol) {
    if (eol)
      on_eol(pos);
    else
      on_sep(pos);
    return true;
  });
}

// The line ends in p[begin, end) (p[end] readable), and in *last the
// position of the last of them (left alone when there is none).
size_t CountLineEnds(const unsigned char *p, size_t begin, size_t end, unsigned char sep,
                     size_t *last);

// Whether p[0, n) holds a zero byte; in parts side by side when the call
// may use threads.
bool HasZeroByte(const char *p, size_t n);
// The bytes a pass that also looks for zero bytes checks at a time, just
// before it works on them, so that its own reading finds them in the cache.
constexpr size_t kZeroCheckStretch = size_t{1} << 16;

}  // namespace zav

#endif  // ZAV_CORE_SCAN_H
