// The Shell sort of the sort words, on one thread or shared.
//
// One thread: every pass inserts, except that with strict keys a pass whose
// gap is exactly half the previous one merges. Insertion with a strict weak
// order is stable, so a pass leaves each chain sorted by key, equal keys in
// the order they stood; such a chain interleaves two chains of the previous
// pass, both sorted already, and merging them by key, equal keys by their
// place in the chain, gives that same order in one linear step. With strict
// keys of at most 8 bits and chains long beside the keys' range, a pass is
// instead a stable counting sort of every chain at once: one pass to count
// (and copy), one to put each word in its place, any gap alike.
// When key and record fit 32 bits together, the one-thread sort of such
// keys runs on narrow words instead (shellsort_narrow.h).
//
// Shared: the chains of a pass are independent, and so are the classes of
// positions modulo the last gap of a run of halving gaps (see SortShared),
// so the threads take whole classes, and a run ends for all before the
// next begins.
//   many classes (64 or more per thread): each thread works in place on
//     adjacent classes, so that threads seldom write the same cache line;
//   at least one class per thread: the classes are gathered one after the
//     other into a buffer, each thread sorts its classes there, contiguous,
//     the same way, and the words are put back;
//   fewer classes than threads: with strict keys a pass is a stable sort
//     of each chain by key (see above: a stable order is unique), which the
//     threads make together, each on its share of every chain, as a stable
//     radix sort of the key. A key of 0 compares equal to every key, which is no weak order:
//     without strict keys such a pass runs as it is, on one thread.
// Every path moves the words as the one-thread sort does, so the result
// never depends on the number of threads.
#include "shellsort.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shellsort_narrow.h"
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

// The pass `gap` over a[0, n) with strict keys below `buckets`: each chain
// sorted by a stable counting sort of the key, all chains in one sweep.
// `copy` has room for n words, `count` for gap * buckets counts.
void CountPass(uint64_t *a, int64_t n, int64_t gap, uint32_t buckets, uint64_t *copy,
               int32_t *count) {
  std::fill(count, count + gap * buckets, 0);
  // Word t is in chain t % gap, whose counts are at `chain`.
  int32_t *chain = count;
  int64_t c = 0;
  for (int64_t t = 0; t < n; ++t) {
    const uint64_t w = a[t];
    copy[t] = w;
    ++chain[Key(w)];
    if (++c == gap) {
      c = 0;
      chain = count;
    } else {
      chain += buckets;
    }
  }
  // Each chain's counts become the place of its first word of each key.
  for (int64_t k = 0; k < gap; ++k) {
    int32_t *counts = count + k * buckets;
    int32_t sum = 0;
    for (uint32_t b = 0; b < buckets; ++b) {
      const int32_t here = counts[b];
      counts[b] = sum;
      sum += here;
    }
  }
  chain = count;
  c = 0;
  for (int64_t t = 0; t < n; ++t) {
    const uint64_t w = copy[t];
    a[c + static_cast<int64_t>(chain[Key(w)]++) * gap] = w;
    if (++c == gap) {
      c = 0;
      chain = count;
    } else {
      chain += buckets;
    }
  }
}

// The one-thread sort.
void SortAlone(uint64_t *a, int64_t n, bool strict) {
  std::vector<uint64_t> tmp;
  // The counting passes: keys of at most 8 bits, strict.
  uint32_t buckets = 0;
  if (strict) {
    uint32_t max_key = 0;
    for (int64_t i = 0; i < n; ++i) max_key = std::max(max_key, Key(a[i]));
    if (max_key < 256) buckets = max_key + 1;
  }
  std::unique_ptr<uint64_t[]> copy;
  std::vector<int32_t> count;
  int64_t previous = 0;
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    // Worth it when the counts take at most half a word per word.
    if (buckets != 0 && gap * buckets * 2 <= n) {
      if (!copy) {
        copy.reset(new uint64_t[static_cast<size_t>(n)]);  // written before read
        count.resize(static_cast<size_t>(gap * buckets));
      }
      CountPass(a, n, gap, buckets, copy.get(), count.data());
    } else if (strict && previous == 2 * gap) {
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
// Radix digits of at most 8 bits, and at most 64 threads: the counts of a
// radix pass (chains x threads x buckets) stay small.
constexpr int kDigitBitsMax = 8;
constexpr size_t kThreadsMax = 64;

// One pass over the chain b[0, len) of a gathered class: its chains of
// words `stride` apart, inserted or (`merge`) merged through `room`.
void ClassPass(uint64_t *b, int64_t len, int64_t stride, bool merge, uint64_t *room) {
  if (!merge) {
    InsertChains(b, len, stride, 0, stride);
    return;
  }
  for (int64_t j = 0; j < stride && j < len; ++j) {
    const int64_t m = ChainLength(len, stride, j);
    MergeChain(b + j, room, m, stride);
    for (int64_t t = 0; t < m; ++t) b[j + t * stride] = room[t];
  }
}

void SortShared(uint64_t *a, int64_t n, bool strict, size_t parts) {
  uint32_t max_key = 0;
  for (int64_t i = 0; i < n; ++i) max_key = std::max(max_key, Key(a[i]));
  int key_bits = 1;
  while (key_bits < 32 && (max_key >> key_bits) != 0) ++key_bits;
  const int digits = (key_bits + kDigitBitsMax - 1) / kDigitBitsMax;
  const int width = (key_bits + digits - 1) / digits;
  const size_t buckets = size_t{1} << width;

  // The passes in runs: a run goes on while each gap is exactly half the
  // one before, so that every gap of a run is a multiple of its last, H.
  // A chain of any pass of the run then lies within one class of the
  // positions modulo H: a thread that owns whole classes makes all the
  // passes of a run on them without waiting for the others, and after the
  // first pass of a run, each pass merges when the keys are strict.
  std::vector<std::pair<int64_t, int64_t>> runs;  // first and last gap
  for (int64_t gap = n / 2; gap > 0; gap /= 2) {
    if (!runs.empty() && runs.back().second == 2 * gap)
      runs.back().second = gap;
    else
      runs.emplace_back(gap, gap);
  }

  // Left uninitialised: every word is written before it is read, and the
  // threads touch their pages first.
  const std::unique_ptr<uint64_t[]> one(new uint64_t[static_cast<size_t>(n)]);
  const std::unique_ptr<uint64_t[]> two(new uint64_t[static_cast<size_t>(n)]);
  // Merge room of the runs made in place: their chains are short.
  const size_t in_place_chain = static_cast<size_t>(n / kChainsInPlace + 2);
  std::vector<std::vector<uint64_t>> room(parts, std::vector<uint64_t>(in_place_chain));
  // Per chain (of the radix passes, which have fewer chains than
  // threads), per thread, per bucket: counts, and where the thread's words
  // of each bucket go.
  std::vector<int64_t> counts(parts * parts * buckets);
  auto count_of = [&](int64_t c, size_t w) {
    return counts.data() + (static_cast<size_t>(c) * parts + w) * buckets;
  };
  std::vector<std::vector<int64_t>> place(parts, std::vector<int64_t>(buckets));

  Team::Run(parts, [&](size_t w, size_t size, Team &team) {
    // total * k / size, rounded down, without the product (no 128-bit
    // integers on 32-bit targets).
    const auto share = [&](int64_t total, size_t k) {
      const int64_t n = static_cast<int64_t>(size), kk = static_cast<int64_t>(k);
      return total / n * kk + total % n * kk / n;
    };
    const int64_t threads = static_cast<int64_t>(size);
    for (const auto &[first, last] : runs) {
      // The gaps of the run from `threads` on are shared by classes modulo
      // h, the smallest of them; the gaps below come one by one.
      int64_t h = first;
      while (h / 2 >= last && h / 2 >= threads) h /= 2;
      if (first < threads) {
        // none of the run's gaps leaves a class per thread
      } else if (h >= kChainsInPlace * threads) {
        // In place: this thread's classes are [c0, c1) modulo h; in a pass
        // of gap g = h * 2^k its chains are [c0 + j*h, c1 + j*h).
        const int64_t c0 = share(h, w), c1 = share(h, w + 1);
        uint64_t *tmp = room[w].data();
        for (int64_t g = first; g >= h; g /= 2) {
          const bool merge = strict && g != first;
          for (int64_t j = 0; j * h < g; ++j) {
            if (!merge) {
              InsertChains(a, n, g, c0 + j * h, c1 + j * h);
              continue;
            }
            for (int64_t c = c0 + j * h; c < c1 + j * h; ++c) {
              const int64_t len = ChainLength(n, g, c);
              MergeChain(a + c, tmp, len, g);
              for (int64_t m = 0; m < len; ++m) a[c + m * g] = tmp[m];
            }
          }
        }
        team.Wait();
      } else {
        // Gathered: class c, the words c, c + h, ..., lies at q*c + min(c, r)
        // in the buffer, where the passes of the run become passes of gaps
        // g / h within it.
        const int64_t q = n / h, r = n % h;
        const auto start = [&](int64_t c) { return q * c + std::min(c, r); };
        const int64_t c0 = share(h, w), c1 = share(h, w + 1);
        for (int64_t c = c0; c < c1; ++c) {
          const int64_t len = ChainLength(n, h, c), s = start(c);
          uint64_t *b = one.get() + s;
          for (int64_t t = 0; t < len; ++t) b[t] = a[c + t * h];
          for (int64_t g = first; g >= h; g /= 2)
            ClassPass(b, len, g / h, strict && g != first, two.get() + s);
        }
        team.Wait();
        // Put back: this thread writes its share of the positions.
        const int64_t p0 = share(n, w), p1 = share(n, w + 1);
        int64_t c = p0 % h, t = p0 / h;
        for (int64_t p = p0; p < p1; ++p) {
          a[p] = one[static_cast<size_t>(start(c) + t)];
          if (++c == h) {
            c = 0;
            ++t;
          }
        }
        team.Wait();
      }
      const int64_t rest = first < threads ? first : h == last ? 0 : h / 2;
      if (rest == 0) {
        // the whole run is done
      } else if (strict) {
        // Fewer classes than threads: each pass of the run sorts each of
        // its chains by a stable radix sort of the key, the threads side by
        // side on a share of every chain. Chain c lies at q*c + min(c, r)
        // in the buffers while it is sorted.
        for (int64_t g = rest; g >= last; g /= 2) {
          const int64_t q = n / g, r = n % g;
          const auto start = [&](int64_t c) { return q * c + std::min(c, r); };
          uint64_t *src = one.get(), *dst = two.get();
          for (int d = 0; d < digits; ++d) {
            const int shift = d * width;
            const auto bucket = [&](uint64_t word) { return (Key(word) >> shift) & (buckets - 1); };
            for (int64_t c = 0; c < g; ++c) {
              const int64_t len = ChainLength(n, g, c), s0 = start(c);
              const int64_t t0 = share(len, w), t1 = share(len, w + 1);
              int64_t *mine = count_of(c, w);
              std::fill(mine, mine + buckets, 0);
              if (d == 0) {
                for (int64_t t = t0; t < t1; ++t) {
                  const uint64_t word = a[c + t * g];
                  src[s0 + t] = word;
                  ++mine[bucket(word)];
                }
              } else {
                for (int64_t t = t0; t < t1; ++t) ++mine[bucket(src[s0 + t])];
              }
            }
            team.Wait();
            const bool final_digit = d + 1 == digits;
            for (int64_t c = 0; c < g; ++c) {
              const int64_t len = ChainLength(n, g, c), s0 = start(c);
              const int64_t t0 = share(len, w), t1 = share(len, w + 1);
              // Where this thread's words of each bucket go: after every
              // smaller bucket, and after the words of earlier threads.
              std::vector<int64_t> &at = place[w];
              int64_t sum = 0;
              for (size_t k = 0; k < buckets; ++k) {
                for (size_t v = 0; v < size; ++v) {
                  if (v == w) at[k] = sum;
                  sum += count_of(c, v)[k];
                }
              }
              for (int64_t t = t0; t < t1; ++t) {
                const uint64_t word = src[s0 + t];
                const int64_t to = at[bucket(word)]++;
                if (final_digit)
                  a[c + to * g] = word;
                else
                  dst[s0 + to] = word;
              }
            }
            team.Wait();
            std::swap(src, dst);
          }
        }
      } else {
        if (w == 0)
          for (int64_t g = rest; g >= last; g /= 2) InsertChains(a, n, g, 0, g);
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
    if (strict && ShellSortNarrow(a, n)) return;
    SortAlone(a, n, strict);
    return;
  }
  SortShared(a, n, strict, std::min(parts, kThreadsMax));
}

}  // namespace zav
