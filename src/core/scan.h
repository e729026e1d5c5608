// The one forward pass that finds the separators and line ends of a data
// block, shared by the index builders.
//
// Calls on_sep(pos) for every separator and on_eol(pos) for every CR LF (pos
// of the CR) in [0, end), in text order, with the scanners' precedence: a
// separator wins over CR LF, and the LF of a line end is consumed. `end` must
// lie just after a line end (RowsLength), so p[pos + 1] is always readable.
// Sixteen bytes are classified at a time where SSE2 is there.
#ifndef ZAV_CORE_SCAN_H
#define ZAV_CORE_SCAN_H

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zav {

template <class OnSep, class OnEol>
inline void ScanFields(const unsigned char *p, int32_t end, unsigned char sep,
                       OnSep &&on_sep, OnEol &&on_eol) {
  int32_t resume = 0;  // first position not consumed by a line end
  auto visit = [&](int32_t pos) {
    if (pos < resume) return;
    if (p[pos] == sep) {
      on_sep(pos);
    } else if (p[pos] == '\r' && p[pos + 1] == '\n') {
      on_eol(pos);
      resume = pos + 2;
    }
  };
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i vsep = _mm_set1_epi8(static_cast<char>(sep));
  const __m128i vcr = _mm_set1_epi8('\r');
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, vsep), _mm_cmpeq_epi8(v, vcr))));
    while (mask != 0) {
      visit(i + __builtin_ctz(mask));
      mask &= mask - 1;
    }
  }
#endif
  for (; i < end; ++i)
    if (p[i] == sep || p[i] == '\r') visit(i);
}

// The number of positions i in [0, end) with p[i] == a and p[i + 1] == b;
// p[end] must be readable.
inline int32_t CountPairs(const unsigned char *p, int32_t end, unsigned char a,
                          unsigned char b) {
  int32_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(static_cast<char>(a));
  const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
  for (; i + 16 <= end; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
    // Pairs are sparse (a line end every few dozen bytes): clearing the
    // lowest bit costs less than a population count without POPCNT.
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(
             _mm_and_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(next, vb))));
         m != 0; m &= m - 1)
      ++count;
  }
#endif
  for (; i < end; ++i) count += p[i] == a && p[i + 1] == b;
  return count;
}

}  // namespace zav

#endif  // ZAV_CORE_SCAN_H
