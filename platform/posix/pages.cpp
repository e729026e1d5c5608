// Large blocks over mmap.
//
// Each block reserves 4 GiB of address space, so it never moves, and is made
// usable in growing parts (mprotect), at least half of what is usable already
// each time, so that growth in small steps costs few system calls. Its pages
// come zero-filled from the system on first touch, as huge pages where the
// system offers them. A 64-bit process has address space to spare for this.
#include <sys/mman.h>

#include "os.h"

namespace zav::os {
namespace {

constexpr uint64_t kReserve = uint64_t{1} << 32;     // every DWORD size fits
constexpr uint64_t kCommitStep = uint64_t{2} << 20;  // a huge page

uint64_t RoundUp(uint64_t n, uint64_t step) { return (n + step - 1) / step * step; }

bool Commit(Pages *p, uint64_t bytes) {
  if (bytes <= p->usable) return true;
  const uint64_t half_more = p->usable + p->usable / 2;
  uint64_t want = RoundUp(bytes > half_more ? bytes : half_more, kCommitStep);
  if (want > kReserve) want = kReserve;
  if (mprotect(p->base + p->usable, want - p->usable, PROT_READ | PROT_WRITE) != 0) return false;
  p->usable = want;
  return true;
}

}  // namespace

bool LargePagesAvailable() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

bool MapPages(uint64_t bytes, Pages *out) {
  if (bytes > kReserve) return false;
  void *base = mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return false;
#if defined(MADV_HUGEPAGE)
  madvise(base, kReserve, MADV_HUGEPAGE);
#endif
  Pages p{static_cast<char *>(base), 0, 0};
  if (!Commit(&p, bytes)) {
    munmap(base, kReserve);
    return false;
  }
  *out = p;
  return true;
}

bool GrowPages(Pages *p, uint64_t bytes, uint64_t /*keep*/) {
  return bytes <= kReserve && Commit(p, bytes);
}

void UnmapPages(const Pages &p) { munmap(p.base, kReserve); }

}  // namespace zav::os
