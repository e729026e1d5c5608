#include "threads.h"

#include <atomic>
#include <cstring>

#include "datablock.h"
#include "simd.h"
#include "workpool.h"

namespace zav {

namespace {

thread_local int32_t t_threads = 1;

// Below this many bytes per part, starting a thread costs more than it saves.
std::atomic<size_t> g_min_part_bytes{size_t{1} << 20};

thread_local uint64_t t_workers_asked = 0;

}  // namespace

int32_t CallThreads() { return t_threads; }

void SetMinPartBytes(size_t bytes) {
  g_min_part_bytes.store(bytes < 1 ? 1 : bytes, std::memory_order_relaxed);
}

uint64_t WorkersAsked() { return t_workers_asked; }

ThreadsScope::ThreadsScope(int32_t threads) : saved_(t_threads) {
  t_threads = threads < 1 ? 1 : threads;
}

ThreadsScope::~ThreadsScope() { t_threads = saved_; }

void RunParts(size_t n, const std::function<void(size_t)> &part) {
  if (n == 0) return;
  if (n == 1) {
    part(0);
    return;
  }
  // More parts than threads are taken by whichever thread is free, so a
  // slow part or a core another process holds does not hold up the call.
  const size_t threads = static_cast<size_t>(CallThreads());
  const size_t helpers = (threads < n ? threads : n) - 1;
  t_workers_asked += RunOnPool(n, helpers, part, TAB);
}

size_t PartsFor(size_t bytes) {
  const size_t threads = static_cast<size_t>(CallThreads());
  if (threads <= 1) return 1;
  const size_t by_size = bytes / g_min_part_bytes.load(std::memory_order_relaxed);
  if (by_size <= 1) return 1;
  return by_size < threads ? by_size : threads;
}

void CopyInParts(char *dst, const char *src, size_t bytes) {
  const size_t parts = PartsFor(bytes);
  if (parts <= 1) {
    std::memcpy(dst, src, bytes);
    return;
  }
  RunParts(parts, [&](size_t i) {
    const size_t a = bytes * i / parts, b = bytes * (i + 1) / parts;
    std::memcpy(dst + a, src + a, b - a);
  });
}

std::vector<RowPart> CutRows(const unsigned char *p, size_t begin, size_t end, size_t parts) {
  std::vector<RowPart> out;
  if (parts < 1) parts = 1;
  const size_t step = (end - begin) / parts;
  size_t at = begin;
  for (size_t i = 0; i < parts && at < end; ++i) {
    size_t stop = end;
    if (i + 1 < parts) {
      // The part ends after the first CR LF whose LF stands at or past its
      // share (a bare LF may stand inside a field).
      size_t q = begin + step * (i + 1);
      if (q <= at) q = at + 1;
      while (q < end) {
        const void *lf = std::memchr(p + q, '\n', end - q);
        if (lf == nullptr) break;
        const size_t at_lf = static_cast<size_t>(static_cast<const unsigned char *>(lf) - p);
        if (p[at_lf - 1] == '\r') {
          stop = at_lf + 1;
          break;
        }
        q = at_lf + 1;
      }
    }
    out.push_back(RowPart{at, stop, 0});
    at = stop;
  }
  return out;
}

std::vector<RowPart> SplitRows(const unsigned char *p, size_t begin, size_t end,
                               unsigned char sep, int64_t first_field, size_t parts) {
  std::vector<RowPart> out = CutRows(p, begin, end, parts);
  // The field numbers: each part's field ends, counted side by side, then
  // summed in order.
  std::vector<int64_t> ends(out.size(), 0);
  RunParts(out.size(), [&](size_t i) {
    size_t last = 0;
    ends[i] = static_cast<int64_t>(
        simd::CountFieldEnds(p + out[i].begin, out[i].end - out[i].begin, sep, &last));
  });
  int64_t k = first_field;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].first_field = k;
    k += ends[i];
  }
  return out;
}

}  // namespace zav
