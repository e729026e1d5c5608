// The AVX2 form of the scanning primitives (simd_kernels.h), 32 bytes at a
// time. Built with -mavx2 -mpopcnt; chosen at run time only where the
// processor has both, so nothing outside this file may be built with them.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#include "simd_kernels.h"

namespace zav::simd {
namespace {

struct Avx2 {
  using V = __m256i;
  static constexpr size_t kWidth = 32;
  static V Load(const unsigned char *p) {
    return _mm256_loadu_si256(reinterpret_cast<const V *>(p));
  }
  static V Splat(unsigned char c) { return _mm256_set1_epi8(static_cast<char>(c)); }
  static V Eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static uint32_t Mask(V v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
  static size_t Count(uint32_t m) { return static_cast<size_t>(_mm_popcnt_u32(m)); }
  static size_t CountWord(uint64_t m) {
    return Count(static_cast<uint32_t>(m)) + Count(static_cast<uint32_t>(m >> 32));
  }
};

constexpr Ops kOps = OpsOf<Avx2>();

}  // namespace

const Ops &Avx2Ops() { return kOps; }

}  // namespace zav::simd
#endif
