// The vector forms of the primitives of simd.h, written once over a vector
// type: simd_sse2.cpp and simd_avx2.cpp instantiate them, each compiled for
// its instruction set. Everything here stays local to the file that
// includes it (an unnamed namespace), so no function built for AVX2 can
// stand in for a plain one at link time.
//
// A traits type T gives: V, kWidth, Load, Splat, Eq, Or, And, Mask (one bit
// per byte, low bit first), Count (the bits set in a mask) and CountWord
// (the bits set in 64).
#ifndef ZAV_CORE_SIMD_KERNELS_H
#define ZAV_CORE_SIMD_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "simd.h"
#include "simd_scalar.h"

namespace zav::simd {
namespace {

template <class T>
size_t CountPairsV(const unsigned char *p, size_t n, unsigned char a, unsigned char b) {
  const typename T::V va = T::Splat(a), vb = T::Splat(b);
  size_t count = 0, i = 0;
  for (; i + T::kWidth <= n; i += T::kWidth)
    count += T::Count(T::Mask(T::And(T::Eq(T::Load(p + i), va), T::Eq(T::Load(p + i + 1), vb))));
  return count + scalar::CountPairs(p + i, n - i, a, b);
}

template <class T>
size_t CountFieldEndsV(const unsigned char *p, size_t n, unsigned char sep, size_t *last) {
  const typename T::V vsep = T::Splat(sep), vcr = T::Splat('\r'), vlf = T::Splat('\n');
  size_t count = 0, i = 0;
  for (; i + T::kWidth <= n; i += T::kWidth) {
    const typename T::V v = T::Load(p + i);
    const uint32_t m = T::Mask(
        T::Or(T::Eq(v, vsep), T::And(T::Eq(v, vcr), T::Eq(T::Load(p + i + 1), vlf))));
    if (m != 0) {
      count += T::Count(m);
      *last = i + static_cast<size_t>(31 - __builtin_clz(m));
    }
  }
  size_t tail_last = 0;
  const size_t tail = scalar::CountFieldEnds(p + i, n - i, sep, &tail_last);
  if (tail != 0) *last = i + tail_last;
  return count + tail;
}

template <class T>
size_t NextFieldEndsV(const unsigned char *p, size_t n, unsigned char sep, size_t count,
                      size_t *out) {
  const typename T::V vsep = T::Splat(sep), vcr = T::Splat('\r'), vlf = T::Splat('\n');
  size_t found = 0, i = 0;
  if (count == 0) return 0;
  for (; i + T::kWidth <= n; i += T::kWidth) {
    const typename T::V v = T::Load(p + i);
    for (uint32_t m = T::Mask(T::Or(T::Eq(v, vsep),
                                    T::And(T::Eq(v, vcr), T::Eq(T::Load(p + i + 1), vlf))));
         m != 0; m &= m - 1) {
      out[found] = i + static_cast<size_t>(__builtin_ctz(m));
      if (++found == count) return found;
    }
  }
  const size_t more = scalar::NextFieldEnds(p + i, n - i, sep, count - found, out + found);
  for (size_t j = found; j < found + more; ++j) out[j] += i;
  return found + more;
}

template <class T>
void PairMasksV(const unsigned char *p, size_t n, ByteKey k0, ByteKey k1, size_t d, uint64_t *out) {
  const typename T::V f0 = T::Splat(k0.fold), v0 = T::Splat(k0.value);
  const typename T::V f1 = T::Splat(k1.fold), v1 = T::Splat(k1.value);
  size_t w = 0;
  for (; (w + 1) * 64 <= n; ++w) {
    const unsigned char *q = p + w * 64;
    uint64_t m = 0;
    for (size_t k = 0; k < 64; k += T::kWidth)
      m |= static_cast<uint64_t>(T::Mask(T::And(T::Eq(T::Or(T::Load(q + k), f0), v0),
                                                T::Eq(T::Or(T::Load(q + k + d), f1), v1))))
           << k;
    out[w] = m;
  }
  if (w * 64 < n) scalar::PairMasks(p + w * 64, n - w * 64, k0, k1, d, out + w);
}

template <class T>
void FieldMasksV(const unsigned char *p, size_t n, unsigned char sep, uint64_t *seps,
                 uint64_t *eols) {
  const typename T::V vsep = T::Splat(sep), vcr = T::Splat('\r'), vlf = T::Splat('\n');
  size_t w = 0;
  // The words before the last: the CR LF test loads the bytes one further.
  for (; (w + 1) * 64 < n; ++w) {
    const unsigned char *q = p + w * 64;
    uint64_t s = 0, e = 0;
    for (size_t k = 0; k < 64; k += T::kWidth) {
      const typename T::V v = T::Load(q + k);
      s |= static_cast<uint64_t>(T::Mask(T::Eq(v, vsep))) << k;
      e |= static_cast<uint64_t>(T::Mask(T::And(T::Eq(v, vcr), T::Eq(T::Load(q + k + 1), vlf))))
           << k;
    }
    seps[w] = s;
    eols[w] = e;
  }
  if ((w + 1) * 64 == n) {
    // A last word that ends at p[n]: p[n] is read only after a CR, as the
    // plain form reads it, so a text may end with its LF where the host's
    // bytes end.
    const unsigned char *q = p + w * 64;
    uint64_t s = 0, cr = 0, lf = 0;
    for (size_t k = 0; k < 64; k += T::kWidth) {
      const typename T::V v = T::Load(q + k);
      s |= static_cast<uint64_t>(T::Mask(T::Eq(v, vsep))) << k;
      cr |= static_cast<uint64_t>(T::Mask(T::Eq(v, vcr))) << k;
      lf |= static_cast<uint64_t>(T::Mask(T::Eq(v, vlf))) << k;
    }
    const uint64_t next_lf = (cr >> 63) != 0 && q[64] == '\n' ? uint64_t{1} << 63 : 0;
    seps[w] = s;
    eols[w] = cr & ((lf >> 1) | next_lf);
    ++w;
  }
  if (w * 64 < n) scalar::FieldMasks(p + w * 64, n - w * 64, sep, seps + w, eols + w);
}

template <class T>
size_t CountWordBitsV(const uint64_t *words, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += T::CountWord(words[i]);
  return count;
}

template <class T>
constexpr Ops OpsOf() {
  return Ops{&CountPairsV<T>, &CountFieldEndsV<T>, &NextFieldEndsV<T>,
             &PairMasksV<T>,  &FieldMasksV<T>,     &CountWordBitsV<T>};
}

}  // namespace
}  // namespace zav::simd

#endif  // ZAV_CORE_SIMD_KERNELS_H
