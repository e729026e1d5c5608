// Large blocks over VirtualAlloc.
//
// A 32-bit process has 2 GiB of address space (4 GiB when large-address-aware
// on 64-bit Windows), too little to reserve generously per block as the posix
// backend does. A block here reserves and commits only what it holds,
// rounded up to the allocation granularity (64 KiB), and when it grows, at
// least an eighth more than it had, so that growth in small steps costs few
// system calls: its address space is never more than Roomiest(size). It
// grows in place by reserving the range right after its end (a block is
// then several reservations that lie end to end); only when that range is
// taken does it move, by one copy of the bytes in use. Fresh pages come
// zero-filled from the system.
//
// Fresh pages are dear, though: the first touch of each 4 KiB page is a
// fault in which the system finds and clears a page (about 1 ms per MiB
// under Wine, where no huge pages are to be had), and an export allocates
// and frees blocks the size of the table, or of its index, on every call.
// So a freed block is kept, reserved and committed, for the next ones: up
// to kKeptBlocks blocks of kKeptBytes in all, the oldest given back first.
// A new block takes the leading reservations of a kept one when they hold
// it within Roomiest(size); a growing block takes those that lie right
// after its end (where a block that grew the same way before left them),
// so that an index built again grows through the same pages without a
// system call. The rest of a kept block stays kept. Kept bytes are not
// zero: Pages::dirty tells the owner how far they may hold old data
// (common/memory.cpp clears what it hands out). Whenever the system refuses
// a reservation, every kept block is given back and the request tried once
// more, so keeping never makes an allocation fail.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "os.h"

namespace zav::os {
namespace {

constexpr uint64_t kGranule = uint64_t{64} << 10;
constexpr int kKeptBlocks = 8;
constexpr uint64_t kKeptBytes = uint64_t{256} << 20;

uint64_t RoundUp(uint64_t n, uint64_t step) { return (n + step - 1) / step * step; }
uint64_t Max(uint64_t a, uint64_t b) { return a > b ? a : b; }

// The most address space a block of `bytes` takes.
uint64_t Roomiest(uint64_t bytes) { return RoundUp(bytes + bytes / 8, kGranule) + kGranule; }

char *Reserve(void *at, uint64_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX) return nullptr;
  return static_cast<char *>(
      VirtualAlloc(at, static_cast<SIZE_T>(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

// The size of the reservation that starts at `at`, or 0 when none does. A
// block's pages are all committed, so one region of VirtualQuery is one
// reservation.
uint64_t ReservationAt(char *at) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(at, &info, sizeof info) == 0 || info.AllocationBase != at) return 0;
  return info.RegionSize;
}

// Gives each reservation of the block back to the system.
void Release(const Pages &p) {
  for (char *at = p.base; at < p.base + p.usable;) {
    const uint64_t n = ReservationAt(at);
    if (n == 0) return;
    VirtualFree(at, 0, MEM_RELEASE);
    at += n;
  }
}

// Moves the leading reservations of `from` that hold at least `need` and
// at most `most` bytes into *front; false (from as it was) when there are
// no such.
bool CutFront(Pages *from, uint64_t need, uint64_t most, Pages *front) {
  uint64_t got = 0;
  while (got < need && got < from->usable) {
    const uint64_t n = ReservationAt(from->base + got);
    if (n == 0) return false;
    got += n;
  }
  if (got < need || got > most) return false;
  *front = Pages{from->base, got, from->dirty < got ? from->dirty : got, 0};
  from->base += got;
  from->usable -= got;
  from->dirty = from->dirty > got ? from->dirty - got : 0;
  return true;
}

// The kept blocks, oldest first. All zero bytes (SRWLOCK_INIT is zero) and
// trivially destructible, as the handle table is; KeptRelease gives them
// back when the module goes away.
struct Kept {
  SRWLOCK lock;
  Pages blocks[kKeptBlocks];
  int count;
  uint64_t bytes;
  bool closed;  // after KeptRelease: nothing more is kept
};
Kept g_kept;

class KeptLock {
 public:
  KeptLock() { AcquireSRWLockExclusive(&g_kept.lock); }
  ~KeptLock() { ReleaseSRWLockExclusive(&g_kept.lock); }
  KeptLock(const KeptLock &) = delete;
  KeptLock &operator=(const KeptLock &) = delete;
};

// Drops kept block i from the list (under the lock).
void Forget(int i) {
  g_kept.bytes -= g_kept.blocks[i].usable;
  for (int j = i + 1; j < g_kept.count; ++j) g_kept.blocks[j - 1] = g_kept.blocks[j];
  --g_kept.count;
}

// Takes the leading reservations of a kept block for a new block of
// `bytes` (the newest kept block that has them first).
bool TakeKept(uint64_t bytes, Pages *out) {
  KeptLock lock;
  for (int i = g_kept.count - 1; i >= 0; --i) {
    Pages &k = g_kept.blocks[i];
    if (!CutFront(&k, RoundUp(bytes, kGranule), Roomiest(bytes), out)) continue;
    g_kept.bytes -= out->usable;
    if (k.usable == 0) Forget(i);
    return true;
  }
  return false;
}

// Takes the kept reservations that start at `end` and bring the block that
// ends there to at least `need` and at most `most` more bytes. A kept block
// there whose reservations do not fit is given back, so that the range
// after `end` may be reserved afresh.
bool TakeKeptAt(char *end, uint64_t need, uint64_t most, Pages *out) {
  Pages misfit{};
  {
    KeptLock lock;
    for (int i = 0; i < g_kept.count; ++i) {
      Pages &k = g_kept.blocks[i];
      if (k.base != end) continue;
      if (CutFront(&k, need, most, out)) {
        g_kept.bytes -= out->usable;
        if (k.usable == 0) Forget(i);
        return true;
      }
      misfit = k;
      Forget(i);
      break;
    }
  }
  if (misfit.base != nullptr) Release(misfit);
  return false;
}

// Gives back the kept blocks that lie in [from, to); false when there are
// none. A block grows into the range after its end, which such a block
// would otherwise make it leave by a move.
bool ReleaseKeptWithin(const char *from, const char *to) {
  Pages gone[kKeptBlocks];
  int n = 0;
  {
    KeptLock lock;
    for (int i = g_kept.count - 1; i >= 0; --i) {
      const Pages &k = g_kept.blocks[i];
      if (k.base + k.usable <= from || k.base >= to) continue;
      gone[n++] = k;
      Forget(i);
    }
  }
  for (int i = 0; i < n; ++i) Release(gone[i]);
  return n > 0;
}

// Gives every kept block back; false when none was kept.
bool ReleaseKept() {
  Pages gone[kKeptBlocks];
  int n = 0;
  {
    KeptLock lock;
    n = g_kept.count;
    for (int i = 0; i < n; ++i) gone[i] = g_kept.blocks[i];
    g_kept.count = 0;
    g_kept.bytes = 0;
  }
  for (int i = 0; i < n; ++i) Release(gone[i]);
  return n > 0;
}

struct KeptRelease {
  ~KeptRelease() {
    {
      KeptLock lock;
      g_kept.closed = true;
    }
    ReleaseKept();
  }
};
KeptRelease g_kept_release;

bool MapOnce(uint64_t bytes, Pages *out) {
  if (TakeKept(bytes, out)) return true;
  const uint64_t want = RoundUp(bytes, kGranule);
  char *base = Reserve(nullptr, want);
  if (base == nullptr) return false;
  *out = Pages{base, want, 0, 0};
  return true;
}

bool GrowOnce(Pages *p, uint64_t bytes, uint64_t keep) {
  char *const end = p->base + p->usable;
  Pages next;
  if (TakeKeptAt(end, bytes - p->usable, Roomiest(bytes) - p->usable, &next)) {
    if (next.dirty > 0) p->dirty = Max(p->dirty, p->usable + next.dirty);
    p->usable += next.usable;
    return true;
  }
  const uint64_t step = p->usable + p->usable / 8;
  // The roomy size first, in place or moved, then the exact one: near the
  // end of the address space only the latter may be had. (Growing in place
  // by the exact size while something lies a little after the block would
  // make it creep on, one granule per call, until it had to move anyway.)
  for (const uint64_t want : {RoundUp(Max(bytes, step), kGranule), RoundUp(bytes, kGranule)}) {
    if (Reserve(end, want - p->usable) == end ||
        (ReleaseKeptWithin(end, p->base + want) && Reserve(end, want - p->usable) == end)) {
      p->usable = want;
      return true;
    }
    Pages moved;
    if (!MapOnce(want, &moved)) continue;
    std::memcpy(moved.base, p->base, static_cast<size_t>(keep));
    moved.dirty = Max(moved.dirty, keep);
    UnmapPages(*p);
    *p = moved;
    return true;
  }
  return false;
}

}  // namespace

// mingw builds have no address sanitizer to keep blocks on the heap for.
bool LargePagesAvailable() { return true; }

bool MapPages(uint64_t bytes, Pages *out) {
  if (bytes == 0 || bytes > SIZE_MAX) return false;
  return MapOnce(bytes, out) || (ReleaseKept() && MapOnce(bytes, out));
}

bool GrowPages(Pages *p, uint64_t bytes, uint64_t keep) {
  if (bytes <= p->usable) return true;
  if (bytes > SIZE_MAX) return false;
  return GrowOnce(p, bytes, keep) || (ReleaseKept() && GrowOnce(p, bytes, keep));
}

void UnmapPages(const Pages &p) {
  Pages gone[kKeptBlocks];
  int n = 0;
  bool kept = false;
  {
    KeptLock lock;
    if (!g_kept.closed && p.usable <= kKeptBytes) {
      while (g_kept.count == kKeptBlocks || g_kept.bytes + p.usable > kKeptBytes) {
        gone[n++] = g_kept.blocks[0];
        Forget(0);
      }
      g_kept.blocks[g_kept.count++] = p;
      g_kept.bytes += p.usable;
      kept = true;
    }
  }
  for (int i = 0; i < n; ++i) Release(gone[i]);
  if (!kept) Release(p);
}

}  // namespace zav::os
