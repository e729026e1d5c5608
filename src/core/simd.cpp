// The scanning primitives' plain forms and the choice of form.
//
// The choice is a table of entry points (Ops), picked at the first call from
// the processor's features (__builtin_cpu_supports reads CPUID) and kept in
// an atomic pointer, so a call costs one load and one indirect jump.
#include "simd.h"

#include <atomic>

#include "simd_scalar.h"

namespace zav::simd {

namespace scalar {

namespace {
// Gives byte-at-a-time forms of the scanning primitives and sends each public call to the form in
// use. Most public functions go through Active(), which on first use asks BestLevel() for the
// widest level and publishes that level's Ops table; SetLevel() publishes another one.
// FindFieldEnd has no entry in the table and is built on CountFieldEnds instead.
inline bool Matches(unsigned char c, ByteKey k) { return (c | k.fold) == k.value; }
}  // namespace

// Pairs may overlap: with a and b both 'x', the text "xxx" holds two, at 0 and 1.
size_t CountPairs(const unsigned char *p, size_t n, unsigned char a, unsigned char b) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += p[i] == a && p[i + 1] == b;
  return count;
}

size_t CountFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t *last) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i] == sep || (p[i] == '\r' && p[i + 1] == '\n')) ++count, *last = i;
  return count;
}

// The walk stops at the count-th end, so out needs room for count positions. For "a,b" and a CR
// LF, with a comma as sep, n = 5 and count = 8, it writes 1 and 3 and returns 2.
size_t NextFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t count,
                     size_t *out) {
  size_t found = 0;
  for (size_t i = 0; i < n && found < count; ++i)
    if (p[i] == sep || (p[i] == '\r' && p[i + 1] == '\n')) out[found++] = i;
  return found;
}

void PairMasks(const unsigned char *p, size_t n, ByteKey k0, ByteKey k1, size_t d, uint64_t *out) {
  for (size_t w = 0; w * 64 < n; ++w) {
    uint64_t m = 0;
    // The last word may be partial: n = 70 gives stops of 64 and 6, and bits 6 to 63 of the second
    // word stay clear.
    const size_t stop = n - w * 64 < 64 ? n - w * 64 : 64;
    for (size_t j = 0; j < stop; ++j) {
      const unsigned char *q = p + w * 64 + j;
      // The cast comes before the shift because j reaches 63, too far for an int.
      m |= static_cast<uint64_t>(Matches(q[0], k0) && Matches(q[d], k1)) << j;
    }
    out[w] = m;
  }
}

// With CR as sep, the CR of a CR LF is set in both masks; the caller decides which one counts.
void FieldMasks(const unsigned char *p, size_t n, unsigned char sep, uint64_t *seps,
                uint64_t *eols) {
  for (size_t w = 0; w * 64 < n; ++w) {
    uint64_t s = 0, e = 0;
    const size_t stop = n - w * 64 < 64 ? n - w * 64 : 64;
    for (size_t j = 0; j < stop; ++j) {
      const unsigned char *q = p + w * 64 + j;
      s |= static_cast<uint64_t>(q[0] == sep) << j;
      e |= static_cast<uint64_t>(q[0] == '\r' && q[1] == '\n') << j;
    }
    seps[w] = s;
    eols[w] = e;
  }
}

size_t CountWordBits(const uint64_t *words, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += static_cast<size_t>(CountBits(words[i]));
  return count;
}

}  // namespace scalar

namespace {

constexpr Ops kScalarOps{&scalar::CountPairs, &scalar::CountFieldEnds, &scalar::NextFieldEnds,
                         &scalar::PairMasks,  &scalar::FieldMasks,     &scalar::CountWordBits};

// Active() and SetLevel() keep the address of the result, so each table must last as long as the
// program.
const Ops &OpsFor(Level level) {
  switch (level) {
#if defined(__x86_64__) || defined(__i386__)
    case Level::kAvx2:
      return Avx2Ops();
    case Level::kSse2:
      return Sse2Ops();
#endif
    default:
      return kScalarOps;
  }
}

Level Detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // The AVX2 form is built with POPCNT instructions too, so a processor must have both.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return Level::kAvx2;
  if (__builtin_cpu_supports("sse2")) return Level::kSse2;
#endif
  return Level::kScalar;
}

// Means nothing until ops is set, which is why CurrentLevel() calls Active() first.
std::atomic<Level> current{Level::kScalar};
std::atomic<const Ops *> ops{nullptr};

// Threads that find ops null together each store the same choice, so no lock is needed. current is
// stored before the release of ops, so a thread that sees the table also sees its level.
const Ops &Active() {
  const Ops *o = ops.load(std::memory_order_acquire);
  if (o != nullptr) return *o;
  const Level level = BestLevel();
  current.store(level, std::memory_order_relaxed);
  ops.store(&OpsFor(level), std::memory_order_release);
  return OpsFor(level);
}

}  // namespace

Level BestLevel() {
  static const Level best = Detect();
  return best;
}

Level CurrentLevel() {
  Active();
  return current.load(std::memory_order_relaxed);
}

// The comparison relies on Level being numbered from narrowest to widest: kAvx2 (2) on a processor
// whose best is kSse2 (1) becomes kSse2. A call before the first scan holds, as Active() then
// finds ops already set.
void SetLevel(Level level) {
  if (static_cast<int>(level) > static_cast<int>(BestLevel())) level = BestLevel();
  current.store(level, std::memory_order_relaxed);
  ops.store(&OpsFor(level), std::memory_order_release);
}

ByteKey KeyOf(unsigned char c, bool any_case) {
  const unsigned char small = static_cast<unsigned char>(c | 0x20);
  // Only letters are folded. Setting 0x20 in '[' gives '{', so a fold there would make two
  // different characters match.
  if (any_case && small >= 'a' && small <= 'z') return ByteKey{0x20, small};
  return ByteKey{0, c};
}

size_t CountPairs(const unsigned char *p, size_t n, unsigned char a, unsigned char b) {
  return Active().count_pairs(p, n, a, b);
}

size_t CountFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t *last) {
  return Active().count_field_ends(p, n, sep, last);
}

size_t FindFieldEnd(const unsigned char *p, size_t n, unsigned char sep, size_t index) {
  // Whole stretches are counted with the vector form; the stretch that
  // holds the wanted end is then read byte by byte.
  constexpr size_t kStretch = 4096;
  size_t at = 0, unused = 0;
  for (; at + kStretch <= n; at += kStretch) {
    const size_t ends = CountFieldEnds(p + at, kStretch, sep, &unused);
    // With index 10 and 7 ends in the first stretch, index drops to 3; a second stretch with 5
    // ends then holds the wanted one. When ends equals index, the wanted end lies further on, so
    // the test must be strict. A CR LF split between stretches is counted once, with its CR.
    if (ends > index) break;
    index -= ends;
  }
  for (; at < n; ++at)
    if (p[at] == sep || (p[at] == '\r' && p[at + 1] == '\n')) {
      if (index == 0) return at;
      --index;
    }
  return n;
}

size_t NextFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t count,
                     size_t *out) {
  return Active().next_field_ends(p, n, sep, count, out);
}

void PairMasks(const unsigned char *p, size_t n, ByteKey k0, ByteKey k1, size_t d, uint64_t *out) {
  Active().pair_masks(p, n, k0, k1, d, out);
}

void FieldMasks(const unsigned char *p, size_t n, unsigned char sep, uint64_t *seps,
                uint64_t *eols) {
  Active().field_masks(p, n, sep, seps, eols);
}

size_t CountWordBits(const uint64_t *words, size_t n) { return Active().count_word_bits(words, n); }

}  // namespace zav::simd
