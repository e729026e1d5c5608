// The Shell sort of the sort words, on one thread or shared.
//
// One thread: every pass inserts, except that with strict keys a pass whose
// gap is exactly half the previous one merges. Insertion with a strict weak
// order is stable, so a pass leaves each chain sorted by key, equal keys in
// the order they stood; such a chain interleaves two chains of the previous
// pass, both sorted already, and merging them by key, equal keys by their
// place in the chain, gives that same order in one linear step.
//
// Shared: the chains of a pass are independent, so the threads take whole
// chains of it, and a pass ends for all before the next begins.
//   many chains (64 or more per thread): each thread works in place on a
//     run of adjacent chains, so that threads seldom write the same cache
//     line;
//   at least one chain per thread: the chains are gathered one after the
//     other into a buffer, each thread sorts its chains there, contiguous,
//     the same way, and the words are put back;
//   fewer chains than threads: with strict keys a pass is a stable sort of
//     each chain by key (see above: a stable order is unique), which the
//     threads make together, chain by chain, as a stable radix sort of the
//     key. A key of 0 compares equal to every key, which is no weak order:
//     without strict keys such a pass runs as it is, on one thread.
// Every path moves the words as the one-thread sort does, so the result
// never depends on the number of threads.
#include "shellsort.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "threads.h"

namespace zav {

namespace {

inline uint32_t Key(uint64_t w) { return static_cast<uint32_t>(w >> 32); }
inline bool After(uint64_t a, uint64_t b) { return Key(a) > Key(b) && Key(b) != 0; }

inline int64_t ChainLength(int64_t n, int64_t gap, int64_t c) { return (n - c + gap - 1) / gap; }

// Inserts the words of chains [c0, c1) of the pass `gap`, row by row (the
// order of the one-thread pass, restricted to those chains).
void InsertChains(uint64_t *a, int64_t n, int64_t gap, int64_t c0, int64_t c1) {
  for (int64_t base = gap; base < n; base += gap) {
    const int64_t stop = std::min(base + c1, n);
    for (int64_t j = base + c0; j < stop; ++j) {
      const uint64_t cell = a[j];
      int64_t i = j - gap;
      while (i >= 0 && After(a[i], cell)) {
        a[i + gap] = a[i];
        i -= gap;
      }
      a[i + gap] = cell;
    }
  }
}

// Merges the chain of `len` words `stride` apart at `in` (places 2i and
// 2j + 1 hold the two sorted chains of the previous pass) into `out`,
// contiguous.
void MergeChain(const uint64_t *in, uint64_t *out, int64_t len, int64_t stride) {
  const int64_t na = (len + 1) / 2, nb = len / 2;
  const int64_t step = 2 * stride;
  int64_t i = 0, j = 0, k = 0;
  while (i < na && j < nb) {
    const uint64_t x = in[i * step];
    const uint64_t y = in[stride + j * step];
    // x stands at chain place 2i, y at 2j + 1. Written without a branch:
    // which side comes next is not predictable.
    const bool take_y = static_cast<bool>(static_cast<int>(After(x, y)) |
                                          (static_cast<int>(!After(y, x)) & static_cast<int>(i > j)));
    out[k++] = take_y ? y : x;
    j += take_y;
    i += !take_y;
  }
  while (i < na) out[k++] = in[(i++) * step];
  while (j < nb) out[k++] = in[stride + (j++) * step];
}

// The one-thread sort.
void SortAlone(uint64_t *a, int64_t n, bool strict) {
  std::vector<uint64_t> tmp;
  int64_t previous = 0;
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    if (strict && previous == 2 * gap) {
      for (int64_t r = 0; r < gap; ++r) {
        const int64_t len = ChainLength(n, gap, r);
        tmp.resize(static_cast<size_t>(len));
        MergeChain(a + r, tmp.data(), len, gap);
        for (int64_t m = 0; m < len; ++m) a[r + m * gap] = tmp[static_cast<size_t>(m)];
      }
    } else {
      InsertChains(a, n, gap, 0, gap);
    }
    previous = gap;
  }
}

// Threads that run one body side by side and meet at a barrier between
// steps. The team is as large as the threads that could be started.
class Team {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t generation = generation_;
    if (++arrived_ == size_) {
      arrived_ = 0;
      ++generation_;
      changed_.notify_all();
    } else {
      changed_.wait(lock, [&] { return generation_ != generation; });
    }
  }

  // Runs body(w, size, team) for w in [0, size), size at most `parts`; body
  // calls Wait() at the same steps in every member and must not throw.
  template <class Body>
  static void Run(size_t parts, const Body &body) {
    Team team;
    std::vector<std::thread> threads;
    try {
      threads.reserve(parts - 1);
      for (size_t i = 1; i < parts; ++i)
        threads.emplace_back([&team, &body, i] {
          team.AwaitStart();
          body(i, team.size_, team);
        });
    } catch (...) {
      // Fewer threads: the team is the ones that started.
    }
    {
      std::lock_guard<std::mutex> lock(team.mutex_);
      team.size_ = threads.size() + 1;
      team.started_ = true;
    }
    team.changed_.notify_all();
    body(0, team.size_, team);
    for (std::thread &t : threads) t.join();
  }

 private:
  void AwaitStart() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return started_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t size_ = 0;
  bool started_ = false;
  size_t arrived_ = 0;
  uint64_t generation_ = 0;
};

constexpr int64_t kChainsInPlace = 64;  // chains per thread for the in-place passes
constexpr int kDigitBitsMax = 11;

void SortShared(uint64_t *a, int64_t n, bool strict, size_t parts) {
  uint32_t max_key = 0;
  for (int64_t i = 0; i < n; ++i) max_key = std::max(max_key, Key(a[i]));
  int key_bits = 1;
  while (key_bits < 32 && (max_key >> key_bits) != 0) ++key_bits;
  const int digits = (key_bits + kDigitBitsMax - 1) / kDigitBitsMax;
  const int width = (key_bits + digits - 1) / digits;
  const size_t buckets = size_t{1} << width;

  std::vector<uint64_t> one(static_cast<size_t>(n)), two(static_cast<size_t>(n));
  // Merge room of the in-place passes: their chains are short.
  const size_t in_place_chain = static_cast<size_t>(n / kChainsInPlace + 2);
  std::vector<std::vector<uint64_t>> room(parts, std::vector<uint64_t>(in_place_chain));
  // Per digit, per thread, per bucket: counts, then where the thread's
  // words of that bucket go.
  std::vector<int64_t> counts(static_cast<size_t>(digits) * parts * buckets);
  auto count_of = [&](int d, size_t w) {
    return counts.data() + (static_cast<size_t>(d) * parts + w) * buckets;
  };
  std::vector<std::vector<int64_t>> place(parts, std::vector<int64_t>(buckets));

  Team::Run(parts, [&](size_t w, size_t size, Team &team) {
    const auto share = [&](int64_t total, size_t k) {
      return static_cast<int64_t>(static_cast<__int128>(total) * static_cast<int64_t>(k) /
                                  static_cast<int64_t>(size));
    };
    const int64_t threads = static_cast<int64_t>(size);
    int64_t previous = 0;
    for (int64_t gap = n / 2; gap > 0; gap /= 2) {
      const bool merge = strict && previous == 2 * gap;
      previous = gap;
      if (gap >= kChainsInPlace * threads) {
        const int64_t c0 = share(gap, w), c1 = share(gap, w + 1);
        if (merge) {
          uint64_t *tmp = room[w].data();
          for (int64_t c = c0; c < c1; ++c) {
            const int64_t len = ChainLength(n, gap, c);
            MergeChain(a + c, tmp, len, gap);
            for (int64_t m = 0; m < len; ++m) a[c + m * gap] = tmp[m];
          }
        } else {
          InsertChains(a, n, gap, c0, c1);
        }
        team.Wait();
      } else if (gap >= threads) {
        // Chain c starts at q*c + min(c, r) in the buffer.
        const int64_t q = n / gap, r = n % gap;
        const auto start = [&](int64_t c) { return q * c + std::min(c, r); };
        const int64_t c0 = share(gap, w), c1 = share(gap, w + 1);
        for (int64_t c = c0; c < c1; ++c) {
          const int64_t len = ChainLength(n, gap, c), s = start(c);
          uint64_t *chain = one.data() + s;
          for (int64_t t = 0; t < len; ++t) chain[t] = a[c + t * gap];
          if (merge) {
            MergeChain(chain, two.data() + s, len, 1);
            std::copy(two.data() + s, two.data() + s + len, chain);
          } else {
            InsertChains(chain, len, 1, 0, 1);
          }
        }
        team.Wait();
        // Put back: this thread writes its share of the positions.
        const int64_t p0 = share(n, w), p1 = share(n, w + 1);
        int64_t c = p0 % gap, t = p0 / gap;
        for (int64_t p = p0; p < p1; ++p) {
          a[p] = one[static_cast<size_t>(start(c) + t)];
          if (++c == gap) {
            c = 0;
            ++t;
          }
        }
        team.Wait();
      } else if (strict) {
        for (int64_t c = 0; c < gap; ++c) {
          const int64_t len = ChainLength(n, gap, c);
          const int64_t t0 = share(len, w), t1 = share(len, w + 1);
          uint64_t *src = one.data(), *dst = two.data();
          int64_t *mine = count_of(0, w);
          std::fill(mine, mine + buckets, 0);
          for (int64_t t = t0; t < t1; ++t) {
            src[t] = a[c + t * gap];
            ++mine[Key(src[t]) & (buckets - 1)];
          }
          team.Wait();
          for (int d = 0; d < digits; ++d) {
            const int shift = d * width;
            const bool last = d + 1 == digits;
            if (d > 0) {
              mine = count_of(d, w);
              std::fill(mine, mine + buckets, 0);
              for (int64_t t = t0; t < t1; ++t) ++mine[(Key(src[t]) >> shift) & (buckets - 1)];
              team.Wait();
            }
            // Where this thread's words of each bucket go: after every
            // smaller bucket, and after the words of earlier threads.
            std::vector<int64_t> &at = place[w];
            int64_t sum = 0;
            for (size_t k = 0; k < buckets; ++k) {
              for (size_t v = 0; v < size; ++v) {
                if (v == w) at[k] = sum;
                sum += count_of(d, v)[k];
              }
            }
            for (int64_t t = t0; t < t1; ++t) {
              const uint64_t word = src[t];
              const int64_t to = at[(Key(word) >> shift) & (buckets - 1)]++;
              if (last)
                a[c + to * gap] = word;
              else
                dst[to] = word;
            }
            team.Wait();
            std::swap(src, dst);
          }
        }
      } else {
        if (w == 0) InsertChains(a, n, gap, 0, gap);
        team.Wait();
      }
    }
  });
}

}  // namespace

size_t SortParts(int32_t n) { return PartsFor(static_cast<size_t>(n < 0 ? 0 : n) * 32); }

void ShellSortWords(uint64_t *a, int32_t n, bool strict, size_t parts) {
  if (n < 2) return;
  if (parts <= 1) {
    SortAlone(a, n, strict);
    return;
  }
  SortShared(a, n, strict, parts);
}

}  // namespace zav
