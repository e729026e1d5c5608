// The SSE2 form of the scanning primitives (simd_kernels.h), 16 bytes at a
// time. Built with -msse2; chosen at run time only where the processor has
// SSE2 (every x86-64 processor does).
#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <cstdint>

#include "simd_kernels.h"

namespace zav::simd {
namespace {

struct Sse2 {
  using V = __m128i;
  static constexpr size_t kWidth = 16;
  static V Load(const unsigned char *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }
  static V Splat(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
  static V Eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static uint32_t Mask(V v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
  // Without POPCNT (not part of SSE2): the bits summed in place.
  static size_t Count(uint32_t m) {
    m = m - ((m >> 1) & 0x5555u);
    m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
    m = (m + (m >> 4)) & 0x0f0fu;
    return (m + (m >> 8)) & 0x1fu;
  }
  static size_t CountWord(uint64_t m) { return static_cast<size_t>(CountBits(m)); }
};

constexpr Ops kOps = OpsOf<Sse2>();

}  // namespace

const Ops &Sse2Ops() { return kOps; }

}  // namespace zav::simd
#endif
