// The one-thread Shell sort on narrow words: key << shift | record, 32
// bits, so that a pass moves half the bytes. With strict keys a pass is a
// stable sort of each chain by key (insertion is stable), which for keys
// of at most 8 bits is a counting sort:
//   chains of two or three words: insertion, as the procedure states it;
//   chains short beside the keys' range: each chain counted on its own, a
//     block of adjacent chains at a time, row by row, in place;
//   long chains: all chains at once, from one buffer to the other. The
//     counts of the next pass's chains come from the runs of equal keys
//     that the sorted chains will hold, without a sweep of their own: the
//     run of key v in chain c takes the places c + gap * s for s in
//     [a, b), and as gap mod (gap / 2) is 0 or 1, those places lie in one
//     chain of the next pass or in a cyclic range of them.
#include "shellsort_narrow.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zav {

namespace {

struct Narrow {
  int shift;
  uint32_t Key(uint32_t w) const { return w >> shift; }
};

void InsertPass(uint32_t *a, int64_t n, int64_t gap, Narrow k) {
  for (int64_t j = gap; j < n; ++j) {
    const uint32_t cell = a[j];
    const uint32_t key = k.Key(cell);
    int64_t i = j - gap;
    while (i >= 0 && k.Key(a[i]) > key) {
      a[i + gap] = a[i];
      i -= gap;
    }
    a[i + gap] = cell;
  }
}

// The pass `gap` as a stable counting sort of each chain on its own, in
// place, for chains short beside the keys' range: the chains are taken
// kBlock side by side, row by row, so that their words and counts stay in
// a few cache lines. `tmp` has room for kBlock words per row, `at` for
// kBlock * buckets counts.
constexpr int64_t kBlock = 16;

void BlockCountPass(uint32_t *a, int64_t n, int64_t gap, uint32_t buckets, Narrow k,
                    uint32_t *tmp, int32_t *at) {
  const int64_t rows = (n + gap - 1) / gap;
  for (int64_t r0 = 0; r0 < gap; r0 += kBlock) {
    const int64_t width = std::min(kBlock, gap - r0);
    std::fill(at, at + width * buckets, 0);
    // The row t holds the block's words r0 + t * gap + j below n.
    const auto row_width = [&](int64_t t) {
      return std::min(width, n - t * gap - r0);
    };
    for (int64_t t = 0; t < rows; ++t) {
      const uint32_t *row = a + t * gap + r0;
      uint32_t *keep = tmp + t * kBlock;
      const int64_t m = row_width(t);
      for (int64_t j = 0; j < m; ++j) {
        const uint32_t w = row[j];
        keep[j] = w;
        ++at[j * buckets + k.Key(w)];
      }
    }
    for (int64_t j = 0; j < width; ++j) {
      int32_t sum = 0;
      for (uint32_t v = 0; v < buckets; ++v) {
        const int32_t here = at[j * buckets + v];
        at[j * buckets + v] = sum;
        sum += here;
      }
    }
    for (int64_t t = 0; t < rows; ++t) {
      const uint32_t *keep = tmp + t * kBlock;
      const int64_t m = row_width(t);
      for (int64_t j = 0; j < m; ++j) {
        const uint32_t w = keep[j];
        a[r0 + j + static_cast<int64_t>(at[j * buckets + k.Key(w)]++) * gap] = w;
      }
    }
  }
}

// The counts per chain and key (chain c's at c * buckets) of the words of
// `in` in the chains of `gap`.
void CountChains(const uint32_t *in, int64_t n, int64_t gap, uint32_t buckets, Narrow k,
                 int32_t *count) {
  std::fill(count, count + gap * buckets, 0);
  int32_t *chain = count;
  int64_t c = 0;
  for (int64_t t = 0; t < n; ++t) {
    ++chain[k.Key(in[t])];
    if (++c == gap) {
      c = 0;
      chain = count;
    } else {
      chain += buckets;
    }
  }
}

// Room for the counting passes: `slot` for gap * buckets places, and for
// the counts of the next pass `diff` for (gap / 2 + 1) * buckets and
// `base` for buckets.
struct CountRoom {
  uint32_t *slot;
  int32_t *diff;
  int32_t *base;
};

// The pass `gap` as a stable counting sort of every chain, from `in` to
// `out`, given the counts of its chains. When `next` is not null, it
// receives the counts of the chains of gap / 2 (there must be such a
// pass), found from the runs of equal keys (see above).
void CountPass(const uint32_t *in, uint32_t *out, int64_t n, int64_t gap, uint32_t buckets,
               Narrow k, const int32_t *count, int32_t *next, CountRoom room) {
  uint32_t *const slot = room.slot;
  const int64_t half = gap / 2;
  const auto h = static_cast<uint32_t>(half);
  const bool cyclic = next != nullptr && half > 1 && gap % half == 1;
  if (next != nullptr) std::fill(next, next + half * buckets, 0);
  if (cyclic) {
    std::fill(room.diff, room.diff + (half + 1) * buckets, 0);
    std::fill(room.base, room.base + buckets, 0);
  }
  for (int64_t c = 0; c < gap; ++c) {
    int64_t sum = 0;
    // The chain of the next pass that the place c + gap * sum lies in.
    uint32_t m = static_cast<uint32_t>(c);
    if (next != nullptr)
      while (m >= h) m -= h;
    for (uint32_t v = 0; v < buckets; ++v) {
      const size_t i = static_cast<size_t>(c) * buckets + v;
      const int32_t cnt = count[i];
      slot[i] = static_cast<uint32_t>(c + gap * sum);
      sum += cnt;
      if (next == nullptr) continue;
      if (!cyclic) {
        next[static_cast<size_t>(m) * buckets + v] += cnt;
        continue;
      }
      auto rest = static_cast<uint32_t>(cnt);
      if (rest >= h) {
        room.base[v] += static_cast<int32_t>(rest / h);
        rest %= h;
      }
      if (rest != 0) {
        int32_t *diff = room.diff + v;
        diff[static_cast<size_t>(m) * buckets] += 1;
        const uint32_t stop = m + rest;
        if (stop <= h) {
          diff[static_cast<size_t>(stop) * buckets] -= 1;
        } else {
          diff[0] += 1;
          diff[static_cast<size_t>(stop - h) * buckets] -= 1;
        }
      }
      m += static_cast<uint32_t>(cnt) % h;
      if (m >= h) m -= h;
    }
  }
  if (cyclic) {
    for (uint32_t v = 0; v < buckets; ++v) {
      int32_t running = room.base[v];
      for (uint32_t c = 0; c < h; ++c) {
        running += room.diff[static_cast<size_t>(c) * buckets + v];
        next[static_cast<size_t>(c) * buckets + v] = running;
      }
    }
  }
  const auto g = static_cast<uint32_t>(gap);
  uint32_t *chain = slot;
  int64_t c = 0;
  for (int64_t t = 0; t < n; ++t) {
    const uint32_t w = in[t];
    uint32_t &at = chain[k.Key(w)];
    out[at] = w;
    at += g;
    if (++c == gap) {
      c = 0;
      chain = slot;
    } else {
      chain += buckets;
    }
  }
}

// A pass counts over the whole array when its chains are this many times
// longer than the keys' range, else block by block: measured on a million
// words with 8 keys, the block passes cost about as much per word, but
// the whole array's counts and second buffer cost their first touch.
constexpr int64_t kWholeCounts = 128;

// The form of narrow words for keys up to max_key (1 to 255) and records
// up to max_record, if there is one.
bool NarrowFor(uint32_t max_key, uint32_t max_record, Narrow *k) {
  if (max_key == 0 || max_key > 255) return false;
  int key_bits = 1;
  while ((max_key >> key_bits) != 0) ++key_bits;
  k->shift = 32 - key_bits;
  return (static_cast<uint64_t>(max_record) >> k->shift) == 0;
}

// Sorts the narrow words one[0, n) (keys below `buckets`); `two`, empty
// or room for n words, is the second buffer. Returns where the sorted
// words lie (in one or two).
const uint32_t *SortNarrow(uint32_t *one, std::unique_ptr<uint32_t[]> &two, int64_t n,
                           uint32_t buckets, Narrow k) {
  uint32_t *words = one;
  std::vector<uint32_t> tmp, slot;
  std::vector<int32_t> count, next, diff, base(buckets), block_counts;
  bool counted = false;  // `count` holds the counts of the pass to come
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    if (gap * buckets * kWholeCounts <= n) {
      const size_t cells = static_cast<size_t>(gap * buckets);
      if (!two) two.reset(new uint32_t[static_cast<size_t>(n)]);  // written before read
      if (count.size() < cells) count.resize(cells);
      if (next.size() < cells) next.resize(cells);
      if (slot.size() < cells) slot.resize(cells);
      if (diff.size() < cells + buckets) diff.resize(cells + buckets);
      if (!counted) CountChains(words, n, gap, buckets, k, count.data());
      uint32_t *out = words == one ? two.get() : one;
      const bool more = gap > 1;
      CountPass(words, out, n, gap, buckets, k, count.data(), more ? next.data() : nullptr,
                {slot.data(), diff.data(), base.data()});
      words = out;
      count.swap(next);
      counted = more;
    } else if (n / gap < 4) {  // chains of two or three words
      InsertPass(words, n, gap, k);
    } else {
      tmp.resize(static_cast<size_t>((n / gap + 1) * kBlock));
      block_counts.resize(static_cast<size_t>(kBlock * buckets));
      BlockCountPass(words, n, gap, buckets, k, tmp.data(), block_counts.data());
    }
  }
  return words;
}

}  // namespace

bool ShellSortNarrow(uint64_t *a, int64_t n) {
  uint32_t max_key = 0, max_record = 0;
  for (int64_t i = 0; i < n; ++i) {
    max_key = std::max(max_key, static_cast<uint32_t>(a[i] >> 32));
    max_record = std::max(max_record, static_cast<uint32_t>(a[i]));
  }
  Narrow k{0};
  if (!NarrowFor(max_key, max_record, &k)) return false;
  // Left uninitialised: every word is written before it is read.
  std::unique_ptr<uint32_t[]> one(new uint32_t[static_cast<size_t>(n)]), two;
  for (int64_t i = 0; i < n; ++i)
    one[i] = static_cast<uint32_t>(a[i] >> 32) << k.shift | static_cast<uint32_t>(a[i]);
  const uint32_t *words = SortNarrow(one.get(), two, n, max_key + 1, k);
  const uint32_t mask = (uint32_t{1} << k.shift) - 1;
  for (int64_t i = 0; i < n; ++i)
    a[i] = static_cast<uint64_t>(k.Key(words[i])) << 32 | (words[i] & mask);
  return true;
}

bool ShellSortKeysNarrow(uint32_t *keys, int32_t n) {
  uint32_t max_key = 0, min_key = 0xffffffffu;
  for (int32_t i = 0; i < n; ++i) {
    max_key = std::max(max_key, keys[i]);
    min_key = std::min(min_key, keys[i]);
  }
  Narrow k{0};
  if (n < 2 || min_key == 0 || !NarrowFor(max_key, static_cast<uint32_t>(n - 1), &k)) return false;
  // The keys' own array is the first buffer.
  std::unique_ptr<uint32_t[]> two;
  for (int32_t i = 0; i < n; ++i) keys[i] = keys[i] << k.shift | static_cast<uint32_t>(i);
  const uint32_t *words = SortNarrow(keys, two, n, max_key + 1, k);
  const uint32_t mask = (uint32_t{1} << k.shift) - 1;
  for (int32_t i = 0; i < n; ++i) keys[i] = words[i] & mask;
  return true;
}

}  // namespace zav
