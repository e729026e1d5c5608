// The C runtime's byte searches, 16 bytes at a time, and its short copies.
//
// mingw-w64 programs call the system's C runtime (msvcrt.dll) for strlen,
// memchr, strchr and memcpy, and mingw-w64's own static strnlen. Under Wine
// the four searches look at one byte per step (about 1.2 GB/s here, against
// some 15 GB/s for the loops below), and the library runs them over whole
// data blocks several times per export: the block's length at the export,
// the search for its zero and for its end in the checks of every operation,
// the line ends of a row insertion, libstdc++'s std::string_view::find.
// Wine's memcpy is quick for long copies but takes a call, a dispatch and
// string instructions for the short ones that the operations make per cell;
// those are done here in a few moves, the long ones still go to the
// runtime's memmove. Defined here, in a file of this backend, they are what
// the linker takes for every caller in the module that links the backend
// (the DLL, zav.exe, the test and benchmark programs) before it would reach
// the system's import library; scripts/win-exports-test.sh checks that
// ZAVLIB.DLL imports none of them.
//
// Each loop reads the aligned 16-byte pieces that hold the bytes the
// function may look at, and ignores what such a piece holds before or after
// them: an aligned piece never crosses a page, so no read reaches a page
// that the caller's bytes do not touch. Every target of this backend has
// SSE2 (cmake/mingw-i686.cmake).
#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>

namespace {

inline const __m128i *PieceOf(const void *p) {
  return reinterpret_cast<const __m128i *>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{15});
}

inline unsigned Offset(const void *p) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 15);
}

// Bit i set where byte i of the piece equals the byte of `v`.
inline unsigned Equal(const __m128i *piece, __m128i v) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(piece), v)));
}

// Bit i set where byte i of the piece is zero or equals the byte of `v`.
inline unsigned ZeroOrEqual(const __m128i *piece, __m128i v) {
  const __m128i bytes = _mm_load_si128(piece);
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, v))));
}

inline const char *At(const __m128i *piece, unsigned bits) {
  return reinterpret_cast<const char *>(piece) + __builtin_ctz(bits);
}

// Unaligned loads and stores of 4, 8 and 16 bytes.
typedef uint32_t __attribute__((may_alias, aligned(1))) Word;
inline const __m128i *Vector(const char *p) { return reinterpret_cast<const __m128i *>(p); }
inline __m128i *Vector(char *p) { return reinterpret_cast<__m128i *>(p); }
inline __m128i Load16(const char *p) { return _mm_loadu_si128(Vector(p)); }
inline void Store16(char *p, __m128i v) { _mm_storeu_si128(Vector(p), v); }
inline __m128i Load8(const char *p) { return _mm_loadl_epi64(Vector(p)); }
inline void Store8(char *p, __m128i v) { _mm_storel_epi64(Vector(p), v); }

// Copies longer than this go to the runtime.
constexpr size_t kShortCopy = 256;

}  // namespace

extern "C" {

size_t strlen(const char *s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i *piece = PieceOf(s);
  unsigned bits = Equal(piece, zero) >> Offset(s) << Offset(s);
  while (bits == 0) bits = Equal(++piece, zero);
  return static_cast<size_t>(At(piece, bits) - s);
}

size_t strnlen(const char *s, size_t max) {
  if (max == 0) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i *piece = PieceOf(s);
  // The pieces up to the one that holds s[max - 1]; max may reach past the
  // address space, where the last byte is the last one there is.
  const char *last = reinterpret_cast<uintptr_t>(s) + (max - 1) < reinterpret_cast<uintptr_t>(s)
                         ? reinterpret_cast<const char *>(UINTPTR_MAX)
                         : s + (max - 1);
  const __m128i *const final_piece = PieceOf(last);
  unsigned bits = Equal(piece, zero) >> Offset(s) << Offset(s);
  while (bits == 0 && piece != final_piece) bits = Equal(++piece, zero);
  if (bits == 0) return max;
  const size_t n = static_cast<size_t>(At(piece, bits) - s);
  return n < max ? n : max;
}

void *memchr(const void *s, int c, size_t n) {
  if (n == 0) return nullptr;
  const __m128i v = _mm_set1_epi8(static_cast<char>(c));
  const char *const p = static_cast<const char *>(s);
  const char *last = reinterpret_cast<uintptr_t>(p) + (n - 1) < reinterpret_cast<uintptr_t>(p)
                         ? reinterpret_cast<const char *>(UINTPTR_MAX)
                         : p + (n - 1);
  const __m128i *piece = PieceOf(p);
  const __m128i *const final_piece = PieceOf(last);
  unsigned bits = Equal(piece, v) >> Offset(p) << Offset(p);
  while (bits == 0 && piece != final_piece) bits = Equal(++piece, v);
  if (bits == 0) return nullptr;
  const char *const hit = At(piece, bits);
  return hit <= last ? const_cast<char *>(hit) : nullptr;
}

char *strchr(const char *s, int c) {
  const __m128i v = _mm_set1_epi8(static_cast<char>(c));
  const __m128i *piece = PieceOf(s);
  unsigned bits = ZeroOrEqual(piece, v) >> Offset(s) << Offset(s);
  while (bits == 0) bits = ZeroOrEqual(++piece, v);
  const char *const hit = At(piece, bits);
  return *hit == static_cast<char>(c) ? const_cast<char *>(hit) : nullptr;
}

void *memmove(void *dst, const void *src, size_t n);

// A short copy moves pieces of 16, 8, 4 or single bytes, the first and the
// last ones overlapping when n is not a multiple of the piece; memcpy's
// bytes never overlap, so the order of loads and stores is free.
void *memcpy(void *dst, const void *src, size_t n) {
  char *const d = static_cast<char *>(dst);
  const char *const s = static_cast<const char *>(src);
  if (n <= 16) {
    if (n >= 8) {
      const __m128i a = Load8(s), b = Load8(s + n - 8);
      Store8(d, a);
      Store8(d + n - 8, b);
    } else if (n >= 4) {
      const Word a = *reinterpret_cast<const Word *>(s);
      const Word b = *reinterpret_cast<const Word *>(s + n - 4);
      *reinterpret_cast<Word *>(d) = a;
      *reinterpret_cast<Word *>(d + n - 4) = b;
    } else if (n > 0) {
      const char a = s[0], b = s[n / 2], c = s[n - 1];
      d[0] = a;
      d[n / 2] = b;
      d[n - 1] = c;
    }
    return dst;
  }
  if (n > kShortCopy) return memmove(dst, src, n);
  const __m128i last = Load16(s + n - 16);
  for (size_t i = 0; i + 16 < n; i += 16) Store16(d + i, Load16(s + i));
  Store16(d + n - 16, last);
  return dst;
}

}  // extern "C"
