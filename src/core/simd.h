// Byte scanning primitives over block text, in three forms: plain C++, SSE2
// (16 bytes at a time) and AVX2 (32 at a time). The form is chosen once, at
// the first call, from what the processor offers; every form gives the same
// results, so callers never see which one ran.
//
// Conventions: p points at block text, n is a byte count; where a primitive
// looks one byte (or d bytes) ahead, those bytes must be readable: block
// text always ends with its zero.
#ifndef ZAV_CORE_SIMD_H
#define ZAV_CORE_SIMD_H

#include <cstddef>
#include <cstdint>

namespace zav::simd {

enum class Level { kScalar = 0, kSse2 = 1, kAvx2 = 2 };

// The widest form this processor runs.
Level BestLevel();
// The form in use (BestLevel() unless SetLevel chose another).
Level CurrentLevel();
// Uses `level`, or BestLevel() when the processor lacks it; for the tests
// that compare the forms. Not to be called while another thread scans.
void SetLevel(Level level);

// One byte to look for: b matches when (b | fold) == value. A letter
// searched without regard to case has fold 0x20 and its small letter as
// value (so exactly its two cases match); any other byte has fold 0.
struct ByteKey {
  unsigned char fold;
  unsigned char value;
};
ByteKey KeyOf(unsigned char c, bool any_case);

// The positions i in [0, n) with p[i] == a and p[i + 1] == b; p[n] readable.
size_t CountPairs(const unsigned char *p, size_t n, unsigned char a, unsigned char b);

// The field ends in [0, n): the bytes equal to sep and the CRs followed by
// an LF (p[n] readable); sep must be neither CR nor LF. *last gets the
// position of the last of them, and is left alone when there is none.
size_t CountFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t *last);

// The position of field end number `index` (from 0, as CountFieldEnds
// counts them) in [0, n), or n when there are no more than `index`.
size_t FindFieldEnd(const unsigned char *p, size_t n, unsigned char sep, size_t index);

// Writes the positions of the first (up to) `count` field ends in [0, n)
// to out, in order; returns how many there were.
size_t NextFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t count,
                     size_t *out);

// The separators and CR LF pairs of p[0, n) as bit masks, 64 bytes to a
// word: bit j of word w stands for p[64w + j], set in seps[w] when that
// byte is `sep` and in eols[w] when it is a CR followed by an LF (p[n] is
// read only when p[n - 1] is a CR, so a text read where the host keeps it
// may end at its last LF). The (n + 63) / 64 words are written; bits past
// n are clear.
// The raw classes only: which of them the scanners take is scan.h's.
void FieldMasks(const unsigned char *p, size_t n, unsigned char sep, uint64_t *seps,
                uint64_t *eols);

// The bits set in m, summed in place: the baseline instruction set has no
// population count, and the library call the compiler makes instead costs
// more than this.
inline int CountBits(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555u);
  m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
  m = (m + (m >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<int>((m * 0x0101010101010101u) >> 56);
}

// The bits set in words[0, n), with POPCNT where the form has it.
size_t CountWordBits(const uint64_t *words, size_t n);

// The places of p[0, n) where p[i] matches k0 and p[i + d] matches k1, as
// bit masks 64 bytes to a word (bit j of word w for p[64w + j]): the
// (n + 63) / 64 words are written, bits past n clear. Reads p[0, n + d).
void PairMasks(const unsigned char *p, size_t n, ByteKey k0, ByteKey k1, size_t d, uint64_t *out);

}  // namespace zav::simd

#endif  // ZAV_CORE_SIMD_H
