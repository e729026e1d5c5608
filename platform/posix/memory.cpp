// Global memory handles over the C heap.
//
// Handle numbers are 16-bit (the ABI passes them as such), drawn from a table
// of 65535 slots. Freed numbers are not reused at once: the next number is
// searched from the one after the last issued, so a stale handle that the
// host passes back is seen as unused for as long as possible. Each slot keeps
// the block's address, its size and a lock count.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform.h"
#include "testing.h"

namespace {

struct Slot {
  void *data = nullptr;
  DWORD size = 0;
  int locks = 0;
  bool used = false;
};

constexpr uint32_t kSlots = 65536;  // slot 0 stays unused: handle 0 is "none"

struct Table {
  std::mutex mutex;
  std::vector<Slot> slots = std::vector<Slot>(kSlots);
  uint32_t next = 1;
  int live = 0;
  int fail_countdown = 0;
  int calls = 0;
};

Table &table() {
  static Table *t = new Table;  // never destroyed: blocks may outlive exit
  return *t;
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
  std::lock_guard<std::mutex> guard(t.mutex);
  if (InjectFailure(t)) return 0;
  uint32_t h = t.next;
  for (uint32_t tried = 0; tried < kSlots - 1; ++tried) {
    if (!t.slots[h].used) break;
    h = h + 1 == kSlots ? 1 : h + 1;
  }
  if (t.slots[h].used) return 0;
  // Every block is handed out zero-filled: GMEM_ZEROINIT is what the library
  // always asks for, and zeros cost nothing for fresh pages.
  void *data = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (data == nullptr) return 0;
  t.slots[h] = Slot{data, bytes, 0, true};
  t.next = h + 1 == kSlots ? 1 : h + 1;
  ++t.live;
  return static_cast<HGLOBAL>(h);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT /*flags*/) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  Slot *s = Find(t, h);
  if (s == nullptr) return 0;
  if (InjectFailure(t)) return 0;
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
  std::lock_guard<std::mutex> guard(t.mutex);
  Slot *s = Find(t, h);
  if (s == nullptr) return nullptr;
  ++s->locks;
  return s->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  Slot *s = Find(t, h);
  if (s == nullptr || s->locks == 0) return 0;
  return static_cast<BOOL>(--s->locks != 0);
}

HGLOBAL GlobalFree(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  Slot *s = Find(t, h);
  if (s == nullptr) return h;
  std::free(s->data);
  *s = Slot{};
  --t.live;
  return 0;
}

DWORD GlobalSize(HGLOBAL h) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  Slot *s = Find(t, h);
  return s == nullptr ? 0 : s->size;
}

namespace zav::testing {

void FailAllocation(int n) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  t.fail_countdown = n;
}

int AllocationCalls() {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  return t.calls;
}

void ResetAllocationCalls() {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  t.calls = 0;
}

int LiveBlocks() {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.mutex);
  return t.live;
}

}  // namespace zav::testing
