// Inside the scanning layer of simd.h: the plain forms of its primitives
// (which also finish the vector forms' last partial vector) and the table
// of one form's entry points.
#ifndef ZAV_CORE_SIMD_SCALAR_H
#define ZAV_CORE_SIMD_SCALAR_H

#include <cstddef>

#include "simd.h"

namespace zav::simd {

namespace scalar {
size_t CountPairs(const unsigned char *p, size_t n, unsigned char a, unsigned char b);
size_t CountFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t *last);
size_t NextFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t count,
                     size_t *out);
void PairMasks(const unsigned char *p, size_t n, ByteKey k0, ByteKey k1, size_t d, uint64_t *out);
void FieldMasks(const unsigned char *p, size_t n, unsigned char sep, uint64_t *seps,
                uint64_t *eols);
size_t CountWordBits(const uint64_t *words, size_t n);
}  // namespace scalar

struct Ops {
  size_t (*count_pairs)(const unsigned char *, size_t, unsigned char, unsigned char);
  size_t (*count_field_ends)(const unsigned char *, size_t, unsigned char, size_t *);
  size_t (*next_field_ends)(const unsigned char *, size_t, unsigned char, size_t, size_t *);
  void (*pair_masks)(const unsigned char *, size_t, ByteKey, ByteKey, size_t, uint64_t *);
  void (*field_masks)(const unsigned char *, size_t, unsigned char, uint64_t *, uint64_t *);
  size_t (*count_word_bits)(const uint64_t *, size_t);
};

// The vector forms, each from its own file built for its instruction set;
// only on x86 processors.
const Ops &Sse2Ops();
const Ops &Avx2Ops();

}  // namespace zav::simd

#endif  // ZAV_CORE_SIMD_SCALAR_H
