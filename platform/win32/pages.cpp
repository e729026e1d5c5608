// Large blocks over VirtualAlloc.
//
// A 32-bit process has 2 GiB of address space (4 GiB when large-address-aware
// on 64-bit Windows), too little to reserve generously per block as the posix
// backend does. A block here reserves and commits only what it holds,
// rounded up to the allocation granularity (64 KiB), and when it grows, at
// least an eighth more than it had, so that growth in small steps costs few
// system calls: its address space is never more than 9/8 of its size plus
// 64 KiB. It grows in place by reserving the range right after its end (a
// block is then several reservations that lie end to end); only when that
// range is taken does it move, by one copy of the bytes in use. Pages come
// zero-filled from the system.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "os.h"

namespace zav::os {
namespace {

constexpr uint64_t kGranule = uint64_t{64} << 10;

uint64_t RoundUp(uint64_t n, uint64_t step) { return (n + step - 1) / step * step; }

char *Reserve(void *at, uint64_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX) return nullptr;
  return static_cast<char *>(
      VirtualAlloc(at, static_cast<SIZE_T>(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

}  // namespace

// mingw builds have no address sanitizer to keep blocks on the heap for.
bool LargePagesAvailable() { return true; }

bool MapPages(uint64_t bytes, Pages *out) {
  const uint64_t want = RoundUp(bytes, kGranule);
  char *base = Reserve(nullptr, want);
  if (base == nullptr) return false;
  *out = Pages{base, want, 0};
  return true;
}

bool GrowPages(Pages *p, uint64_t bytes, uint64_t keep) {
  if (bytes <= p->usable) return true;
  const uint64_t step = p->usable + p->usable / 8;
  // The roomy size first, then the exact one: near the end of the address
  // space only the latter may be had.
  for (const uint64_t want : {RoundUp(bytes > step ? bytes : step, kGranule), RoundUp(bytes, kGranule)}) {
    char *const end = p->base + p->usable;
    if (Reserve(end, want - p->usable) == end) {
      p->usable = want;
      return true;
    }
  }
  for (const uint64_t want : {RoundUp(bytes > step ? bytes : step, kGranule), RoundUp(bytes, kGranule)}) {
    Pages moved;
    if (!MapPages(want, &moved)) continue;
    std::memcpy(moved.base, p->base, static_cast<size_t>(keep));
    UnmapPages(*p);
    *p = moved;
    return true;
  }
  return false;
}

// Releases each reservation of the block: its pages are all committed, so
// one region of VirtualQuery is one reservation.
void UnmapPages(const Pages &p) {
  char *at = p.base;
  char *const end = p.base + p.usable;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(at, &info, sizeof info) == 0 || info.AllocationBase != at) return;
    VirtualFree(at, 0, MEM_RELEASE);
    at += info.RegionSize;
  }
}

}  // namespace zav::os
