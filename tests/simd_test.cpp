// Every form of the scanning primitives (plain, SSE2, AVX2, as far as this
// processor runs them) against naive loops, on random bytes from a small
// alphabet rich in the bytes they look for, at every alignment and every
// length up to a few vectors, and on one long block.
#include "simd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zav::simd::simd_test {
namespace {

// Upper-cases ASCII a-z only, as the search folds.
unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool Matches(unsigned char c, ByteKey k) { return (c | k.fold) == k.value; }

size_t NaiveCountPairs(const unsigned char *p, size_t n, unsigned char a, unsigned char b) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) count += p[i] == a && p[i + 1] == b;
  return count;
}

size_t NaiveFieldEnds(const unsigned char *p, size_t n, unsigned char sep, size_t *last) {
  size_t count = 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i] == sep || (p[i] == '\r' && p[i + 1] == '\n')) ++count, *last = i;
  return count;
}

class SimdTest : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (static_cast<int>(GetParam()) > static_cast<int>(BestLevel()))
      GTEST_SKIP() << "this processor lacks the form";
    SetLevel(GetParam());
    ASSERT_EQ(CurrentLevel(), GetParam());
  }
  void TearDown() override { SetLevel(BestLevel()); }

  // Random bytes: field ends, both cases of a few letters, the bytes that
  // differ from them only in bit 5 ('@', '`', '\x0d' ^ 0x20, ...), high bytes.
  static std::vector<unsigned char> RandomBytes(size_t n, std::mt19937 &rng) {
    static const unsigned char kAlphabet[] = {'\t', '\r', '\n', 'a', 'A', 'b', 'B', 'z',
                                              'Z',  '@',  '`',  '-', ',', 0x2d, 0xc1, 0xe1,
                                              '[',  '{',  '7',  0x80};
    std::vector<unsigned char> v(n + 64);
    for (auto &c : v) c = kAlphabet[rng() % sizeof kAlphabet];
    return v;
  }
};

TEST_P(SimdTest, CountsAgreeWithNaiveLoopsAtEveryAlignmentAndLength) {
  std::mt19937 rng(17);
  for (int round = 0; round < 4; ++round) {
    const std::vector<unsigned char> bytes = RandomBytes(256, rng);
    for (size_t from = 0; from < 64; ++from) {
      for (size_t n = 0; n + from <= 200; ++n) {
        const unsigned char *p = bytes.data() + from;
        ASSERT_EQ(CountPairs(p, n, '\r', '\n'), NaiveCountPairs(p, n, '\r', '\n'))
            << "from " << from << " n " << n;
        for (const unsigned char sep : {'\t', ',', 'a'}) {
          size_t last = 9999, want_last = 9999;
          ASSERT_EQ(CountFieldEnds(p, n, sep, &last), NaiveFieldEnds(p, n, sep, &want_last))
              << "from " << from << " n " << n << " sep " << int{sep};
          ASSERT_EQ(last, want_last) << "from " << from << " n " << n;
          for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{40}}) {
            std::vector<size_t> want, got(count + 1, 7777);
            for (size_t i = 0; i < n && want.size() < count; ++i)
              if (p[i] == sep || (p[i] == '\r' && p[i + 1] == '\n')) want.push_back(i);
            got.resize(NextFieldEnds(p, n, sep, count, got.data()));
            ASSERT_EQ(got, want) << "from " << from << " n " << n << " count " << count;
            if (!want.empty() && count > 0) {
              ASSERT_EQ(FindFieldEnd(p, n, sep, want.size() - 1), want.back());
            }
          }
          ASSERT_EQ(FindFieldEnd(p, n, sep, NaiveFieldEnds(p, n, sep, &want_last)), n);
          // The masks: one bit per byte, 64 to a word, clear past n.
          std::vector<uint64_t> seps((n + 63) / 64 + 1, ~uint64_t{0}), eols(seps);
          FieldMasks(p, n, sep, seps.data(), eols.data());
          for (size_t w = 0; w < (n + 63) / 64; ++w) {
            uint64_t want_seps = 0, want_eols = 0;
            for (size_t j = 0; j < 64 && w * 64 + j < n; ++j) {
              const unsigned char *q = p + w * 64 + j;
              want_seps |= uint64_t{q[0] == sep} << j;
              want_eols |= uint64_t{q[0] == '\r' && q[1] == '\n'} << j;
            }
            ASSERT_EQ(seps[w], want_seps) << "from " << from << " n " << n << " word " << w;
            ASSERT_EQ(eols[w], want_eols) << "from " << from << " n " << n << " word " << w;
          }
          ASSERT_EQ(seps[(n + 63) / 64], ~uint64_t{0}) << "no word written past the last";
          // Counted over the words, the masks give the counts of the ends.
          size_t unused = 0;
          ASSERT_EQ(
              CountWordBits(seps.data(), (n + 63) / 64) + CountWordBits(eols.data(), (n + 63) / 64),
              NaiveFieldEnds(p, n, sep, &unused))
              << "from " << from << " n " << n;
        }
      }
    }
  }
}

// A text that ends with its LF may end where the host's bytes end (a
// filter's source): the masks read nothing past it, which the sanitizer
// build sees as a read past the block, and a CR LF across two words counts.
TEST_P(SimdTest, FieldMasksReadNothingPastATextEndingWithItsLineEnd) {
  std::mt19937 rng(41);
  for (const size_t n : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{128}, size_t{2048}}) {
    std::vector<unsigned char> random = RandomBytes(n, rng);
    random.resize(n);
    random[n - 1] = '\n';
    if (n > 64) random[63] = '\r', random[64] = '\n';
    // A block of exactly n bytes, so that p[n] lies outside it.
    const std::unique_ptr<unsigned char[]> block(new unsigned char[n]);
    std::memcpy(block.get(), random.data(), n);
    std::vector<uint64_t> seps((n + 63) / 64), eols(seps);
    FieldMasks(block.get(), n, '\t', seps.data(), eols.data());
    for (size_t w = 0; w < seps.size(); ++w) {
      uint64_t want_eols = 0;
      for (size_t j = 0; j < 64 && w * 64 + j + 1 < n; ++j)
        want_eols |= uint64_t{block[w * 64 + j] == '\r' && block[w * 64 + j + 1] == '\n'} << j;
      ASSERT_EQ(eols[w], want_eols) << "n " << n << " word " << w;
    }
    if (n > 64) {
      EXPECT_NE(eols[0] >> 63, 0u) << "the CR LF across the first two words";
    }
  }
}

TEST_P(SimdTest, PairMasksAgreeWithNaiveLoopsAtEveryAlignmentAndLength) {
  std::mt19937 rng(29);
  const std::vector<unsigned char> bytes = RandomBytes(300, rng);
  const unsigned char needles[][2] = {{'A', 'b'}, {'a', 'a'}, {'@', 'Z'}, {0xc1, '\r'},
                                      {'[', '7'}, {'-', '\t'}};
  for (const auto &nd : needles) {
    for (const bool any_case : {false, true}) {
      const ByteKey k0 = KeyOf(nd[0], any_case), k1 = KeyOf(nd[1], any_case);
      for (size_t d = 0; d < 5; ++d) {
        for (size_t from = 0; from < 70; ++from) {
          for (size_t n = 0; n + from <= 200; ++n) {
            const unsigned char *p = bytes.data() + from;
            std::vector<uint64_t> masks((n + 63) / 64 + 1, ~uint64_t{0});
            PairMasks(p, n, k0, k1, d, masks.data());
            for (size_t w = 0; w < (n + 63) / 64; ++w) {
              uint64_t want = 0;
              for (size_t j = 0; j < 64 && w * 64 + j < n; ++j)
                want |= uint64_t{Matches(p[w * 64 + j], k0) && Matches(p[w * 64 + j + d], k1)} << j;
              ASSERT_EQ(masks[w], want) << "from " << from << " n " << n << " d " << d;
            }
            ASSERT_EQ(masks[(n + 63) / 64], ~uint64_t{0}) << "no word written past the last";
          }
        }
      }
    }
  }
}

// The pair's second byte may be the last one readable: a block of exactly
// n + d bytes, so that the sanitizer build sees any read past it, with a
// match at its last place.
TEST_P(SimdTest, PairMasksReadNothingPastTheLastSecondByte) {
  std::mt19937 rng(43);
  for (const size_t n : {size_t{1}, size_t{31}, size_t{64}, size_t{65}, size_t{200}}) {
    for (const size_t d : {size_t{0}, size_t{2}, size_t{40}}) {
      const std::vector<unsigned char> random = RandomBytes(n + d, rng);
      const std::unique_ptr<unsigned char[]> block(new unsigned char[n + d]);
      std::memcpy(block.get(), random.data(), n + d);
      block[n - 1] = 'a';
      block[n - 1 + d] = d == 0 ? 'a' : 'B';
      const ByteKey k0 = KeyOf('A', true), k1 = KeyOf(d == 0 ? 'a' : 'b', true);
      std::vector<uint64_t> masks((n + 63) / 64);
      PairMasks(block.get(), n, k0, k1, d, masks.data());
      EXPECT_NE((masks[(n - 1) / 64] >> ((n - 1) % 64)) & 1, 0u) << "n " << n << " d " << d;
    }
  }
}

TEST_P(SimdTest, LongBlock) {
  std::mt19937 rng(5);
  const size_t n = 1 << 20;
  const std::vector<unsigned char> bytes = RandomBytes(n, rng);
  size_t last = 0, want_last = 0;
  EXPECT_EQ(CountFieldEnds(bytes.data(), n, '\t', &last),
            NaiveFieldEnds(bytes.data(), n, '\t', &want_last));
  EXPECT_EQ(last, want_last);
  EXPECT_EQ(CountPairs(bytes.data(), n, '\r', '\n'), NaiveCountPairs(bytes.data(), n, '\r', '\n'));
  // Field end number 100000, counted across the long stretches.
  size_t index = 0, at = 0;
  for (; at < n; ++at)
    if ((bytes[at] == '\t' || (bytes[at] == '\r' && bytes[at + 1] == '\n')) && index++ == 100000) break;
  EXPECT_EQ(FindFieldEnd(bytes.data(), n, '\t', 100000), at);
  // The masks of a pair over the whole block hold every match.
  const ByteKey k0 = KeyOf('a', true), k1 = KeyOf('B', true);
  std::vector<uint64_t> masks(n / 64);
  PairMasks(bytes.data(), n, k0, k1, 2, masks.data());
  size_t found = 0, want = 0;
  for (const uint64_t m : masks) found += static_cast<size_t>(__builtin_popcountll(m));
  for (size_t i = 0; i < n; ++i) want += Fold(bytes[i]) == 'A' && Fold(bytes[i + 2]) == 'B';
  EXPECT_EQ(found, want);
}

std::string FormName(const ::testing::TestParamInfo<Level> &info) {
  switch (info.param) {
    case Level::kSse2: return "Sse2";
    case Level::kAvx2: return "Avx2";
    default: return "Scalar";
  }
}
INSTANTIATE_TEST_SUITE_P(Forms, SimdTest,
                         ::testing::Values(Level::kScalar, Level::kSse2, Level::kAvx2), FormName);

// A key matches exactly the bytes that fold (A-Z = a-z) to its byte, or, for
// a case-sensitive key, that byte alone.
TEST(SimdKeyTest, KeyMatchesExactlyTheFoldedByte) {
  for (int c = 0; c < 256; ++c)
    for (int b = 0; b < 256; ++b) {
      const auto uc = static_cast<unsigned char>(c), ub = static_cast<unsigned char>(b);
      ASSERT_EQ(Matches(ub, KeyOf(uc, true)), Fold(ub) == Fold(uc)) << c << " " << b;
      ASSERT_EQ(Matches(ub, KeyOf(uc, false)), ub == uc) << c << " " << b;
    }
}

}  // namespace
}  // namespace zav::simd::simd_test
