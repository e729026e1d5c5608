// Global memory handles, on every backend.
//
// Handle numbers are 16-bit (the ABI passes them as such), drawn from a table
// of 65535 slots. Freed numbers are not reused at once: the next number is
// searched from the one after the last issued, so a stale handle that the
// host passes back is seen as unused for as long as possible. Each slot keeps
// the block's address, its size and a lock count.
//
// Large blocks (an index over a big table grows to hundreds of megabytes in
// steps of a few kilobytes) get pages of their own from the system
// (os::MapPages), which come zero-filled and grow mostly without a copy; how
// much address space they take is the backend's choice (os.h). Bytes beyond
// the most that was ever handed out (Pages::dirty) are known to be zero and
// are not cleared again; a backend that hands out the pages of a freed block
// again says how far they hold its old bytes, and those are cleared as they
// are handed out. Sanitizer builds keep every block on the heap, where the
// sanitizer watches its bounds.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "os.h"
#include "platform.h"
#include "testing.h"

namespace {

struct Slot {
  void *data = nullptr;
  DWORD size = 0;
  int locks = 0;
  bool used = false;
  // A large block's pages; pages.base is null for a heap block.
  zav::os::Pages pages;
};

constexpr uint64_t kLargeBlock = uint64_t{1} << 20;  // from 1 MiB on

// A new large block of `bytes` zero bytes in `s`, or false (s untouched).
bool AllocLarge(Slot &s, DWORD bytes) {
  if (!zav::os::LargePagesAvailable()) return false;
  Slot large;
  if (!zav::os::MapPages(bytes, &large.pages)) return false;
  large.data = large.pages.base;
  large.used = true;
  large.size = bytes;
  // Pages that a freed block had may still hold its bytes.
  zav::os::Pages &pages = large.pages;
  if (pages.dirty > 0)
    std::memset(pages.base, 0, static_cast<size_t>(pages.dirty < bytes ? pages.dirty : bytes));
  if (pages.dirty < bytes) pages.dirty = bytes;
  large.locks = s.locks;
  s = large;
  return true;
}

void FreeData(Slot &s) {
  if (s.pages.base != nullptr)
    zav::os::UnmapPages(s.pages);
  else
    std::free(s.data);
}

constexpr uint32_t kSlots = 65536;  // slot 0 stays unused: handle 0 is "none"

struct Table {
  Slot slots[kSlots];
  uint32_t next = 0;  // the next handle to try; 0 before the first (then 1)
  int live = 0;
  int fail_countdown = 0;
  int calls = 0;
};

// All zero bytes, so the table lies in .bss (not in the library's file)
// and in zero pages that the system makes present only where slots are
// used: a process pays for the handles it takes, not for all 65535.
// Trivially destructible, so blocks may still be used while the process
// exits.
Table g_table;
static_assert(std::is_trivially_destructible_v<Table>);

Table &table() { return g_table; }

// The table's lock, apart from it: a std::mutex is not trivially
// destructible everywhere (winpthreads), and it is never destroyed either.
std::mutex &table_mutex() {
  static std::mutex *const m = new std::mutex;
  return *m;
}

// True when the test switch says this call must fail.
bool InjectFailure(Table &t) {
  ++t.calls;
  if (t.fail_countdown > 0 && --t.fail_countdown == 0) return true;
  return false;
}

Slot *Find(Table &t, HGLOBAL h) {
  if (h == 0 || !t.slots[h].used) return nullptr;
  return &t.slots[h];
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, DWORD bytes) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  if (InjectFailure(t)) return 0;
  uint32_t h = t.next == 0 ? 1 : t.next;
  for (uint32_t tried = 0; tried < kSlots - 1; ++tried) {
    if (!t.slots[h].used) break;
    h = h + 1 == kSlots ? 1 : h + 1;
  }
  if (t.slots[h].used) return 0;
  // Every block is handed out zero-filled: GMEM_ZEROINIT is what the library
  // always asks for, and zeros cost nothing for fresh pages.
  Slot fresh;
  if (bytes < kLargeBlock || !AllocLarge(fresh, bytes)) {
    void *data = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (data == nullptr) return 0;
    fresh = Slot{data, bytes, 0, true, {}};
  }
  t.slots[h] = fresh;
  t.next = h + 1 == kSlots ? 1 : h + 1;
  ++t.live;
  return static_cast<HGLOBAL>(h);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT /*flags*/) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  Slot *s = Find(t, h);
  if (s == nullptr) return 0;
  if (InjectFailure(t)) return 0;
  if (s->pages.base != nullptr) {
    if (bytes > s->pages.usable && !zav::os::GrowPages(&s->pages, bytes, s->size)) return 0;
    s->data = s->pages.base;
    // Grown bytes are zero (with or without GMEM_ZEROINIT); only bytes that
    // were handed out before may hold anything else.
    const uint64_t dirty = s->pages.dirty;
    if (bytes > s->size && dirty > s->size)
      std::memset(static_cast<char *>(s->data) + s->size, 0,
                  static_cast<size_t>((bytes < dirty ? bytes : dirty) - s->size));
    if (bytes > dirty) s->pages.dirty = bytes;
    s->size = bytes;
    return h;
  }
  if (bytes >= kLargeBlock) {
    Slot large;
    large.locks = s->locks;
    if (AllocLarge(large, bytes)) {
      std::memcpy(large.data, s->data, s->size);
      std::free(s->data);
      *s = large;
      return h;
    }
  }
  void *data = std::realloc(s->data, bytes == 0 ? 1 : bytes);
  if (data == nullptr) return 0;
  // Grown bytes are zero with or without GMEM_ZEROINIT, as every new block
  // is: no caller ever sees what the heap had there before.
  if (bytes > s->size)
    std::memset(static_cast<char *>(data) + s->size, 0, bytes - s->size);
  s->data = data;
  s->size = bytes;
  return h;
}

void *GlobalLock(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  Slot *s = Find(t, h);
  if (s == nullptr) return nullptr;
  ++s->locks;
  return s->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  Slot *s = Find(t, h);
  if (s == nullptr || s->locks == 0) return 0;
  return static_cast<BOOL>(--s->locks != 0);
}

HGLOBAL GlobalFree(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  Slot *s = Find(t, h);
  if (s == nullptr) return h;
  FreeData(*s);
  *s = Slot{};
  --t.live;
  return 0;
}

DWORD GlobalSize(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  Slot *s = Find(t, h);
  return s == nullptr ? 0 : s->size;
}

namespace zav::testing {

void FailAllocation(int n) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  t.fail_countdown = n;
}

int AllocationCalls() {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  return t.calls;
}

void ResetAllocationCalls() {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  t.calls = 0;
}

int LiveBlocks() {
  Table &t = table();
  std::lock_guard<std::mutex> guard(table_mutex());
  return t.live;
}

}  // namespace zav::testing
