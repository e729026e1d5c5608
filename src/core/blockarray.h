// Growing arrays and a text-keyed hash map kept in global memory blocks, so
// that every work area of an operation (the cross-tab's, today) is a block
// like any other (and a failed allocation is seen, not thrown).
#ifndef ZAV_CORE_BLOCKARRAY_H
#define ZAV_CORE_BLOCKARRAY_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "block.h"
#include "hash.h"

namespace zav {

// A zero-filled array of trivially copyable T that doubles as it grows.
template <class T>
class BlockArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Grows the array to `n` elements, the new ones zero. False when memory
  // ran out (or the block would pass 2 GB); the array is then unchanged.
  bool Resize(int64_t n) {
    if (n > cap_ && !Grow(n)) return false;
    n_ = n;
    return true;
  }
  // Room for `n` elements without growing; false when memory ran out.
  bool Reserve(int64_t n) { return n <= cap_ || Grow(n); }
  bool Push(const T &v) {
    if (n_ == cap_ && !Grow(cap_ < 1024 ? 1024 : cap_ * 2)) return false;
    data_[n_++] = v;
    return true;
  }
  T &operator[](int64_t i) { return data_[i]; }
  const T &operator[](int64_t i) const { return data_[i]; }
  int64_t size() const { return n_; }
  T *data() { return data_; }
  const T *data() const { return data_; }

 private:
  bool Grow(int64_t cap) {
    const int64_t bytes = cap * static_cast<int64_t>(sizeof(T));
    if (bytes > INT32_MAX) return false;
    if (!block_) {
      block_ = GlobalBlock::Alloc(static_cast<uint32_t>(bytes == 0 ? 1 : bytes));
      if (!block_) return false;
    } else if (!block_.ReAlloc(static_cast<uint32_t>(bytes))) {
      return false;
    }
    data_ = reinterpret_cast<T *>(block_.Lock());
    cap_ = cap;
    return true;
  }

  GlobalBlock block_;
  T *data_ = nullptr;
  int64_t n_ = 0, cap_ = 0;
};

// A fixed array of n trivially copyable T for an operation's per-row work,
// its elements undefined until written. An array of many rows lives in a
// block of its own, whose large pages make reading it in random order (as a
// sort's gather does) much cheaper than on the heap's small pages; smaller
// arrays, and one too large for a block, come from the heap. Throws
// std::bad_alloc when memory ran out.
template <class T>
class RowArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit RowArray(size_t n) {
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
    if (bytes >= kInBlock && bytes <= INT32_MAX) {
      block_ = GlobalBlock::Alloc(static_cast<uint32_t>(bytes));
      if (block_) {
        data_ = reinterpret_cast<T *>(block_.Lock());
        return;
      }
    }
    heap_.reset(new T[n]);  // throws when memory ran out
    data_ = heap_.get();
  }
  T *get() const { return data_; }
  T &operator[](size_t i) const { return data_[i]; }

 private:
  static constexpr uint64_t kInBlock = uint64_t{1} << 20;  // where blocks get large pages

  GlobalBlock block_;
  std::unique_ptr<T[]> heap_;
  T *data_ = nullptr;
};

// Open addressing over slots that keep their hash and their id + 1 (0 marks
// a free slot: blocks come zero-filled), never more than half full.
template <class Slot>
class OpenTable {
 protected:
  // Room for one more slot; false when memory ran out.
  bool MakeRoom() {
    if ((count_ + 1) * 2 <= static_cast<int64_t>(mask_) + 1) return true;
    const int64_t cap = mask_ == 0 ? 64 : (static_cast<int64_t>(mask_) + 1) * 2;
    BlockArray<Slot> bigger;
    if (!bigger.Resize(cap)) return false;
    std::swap(bigger, slots_);
    const uint32_t old_cap = mask_ == 0 ? 0 : mask_ + 1;
    mask_ = static_cast<uint32_t>(cap - 1);
    for (uint32_t i = 0; i < old_cap; ++i)
      if (bigger[i].id != 0) Probe(bigger[i].hash, [](const Slot &) { return false; }) = bigger[i];
    return true;
  }
  // The first slot on the probe path of `hash` that is free or that `match`
  // accepts. The table must not be empty of slots (MakeRoom first).
  template <class Match>
  Slot &Probe(uint32_t hash, Match &&match) {
    for (uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot &s = slots_[i];
      if (s.id == 0 || match(s)) return s;
    }
  }
  bool empty() const { return mask_ == 0; }

  BlockArray<Slot> slots_;
  uint32_t mask_ = 0;
  int64_t count_ = 0;
};

struct TextSlot {
  const char *key;
  int32_t len;
  int32_t id;
  uint32_t hash;
};

// Maps a text (pointer and length, not copied: it must stay in place) to
// the id it was first inserted with.
class TextMap : OpenTable<TextSlot> {
 public:
  // -1 when the text is not there.
  int32_t Find(const char *p, int32_t len) {
    if (empty()) return -1;
    const uint32_t h = static_cast<uint32_t>(HashBytes(p, len));
    return Probe(h, [&](const TextSlot &s) {
             return s.hash == h && s.len == len &&
                    std::memcmp(s.key, p, static_cast<size_t>(len)) == 0;
           }).id - 1;
  }
  // Adds a text that is not there yet. False when memory ran out.
  bool Insert(const char *p, int32_t len, int32_t id) {
    if (!MakeRoom()) return false;
    const uint32_t h = static_cast<uint32_t>(HashBytes(p, len));
    Probe(h, [](const TextSlot &) { return false; }) = TextSlot{p, len, id + 1, h};
    ++count_;
    return true;
  }
};

struct KeySlot {
  uint64_t key;
  int32_t id;
  uint32_t hash;
};

// Maps 64-bit keys to dense ids 0, 1, 2 ... in order of first insertion.
class KeyMap : OpenTable<KeySlot> {
 public:
  // The id of `key`, adding it when new; -1 when memory ran out.
  int32_t Id(uint64_t key) {
    if (!MakeRoom()) return -1;
    const uint32_t h = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    KeySlot &s = Probe(h, [&](const KeySlot &slot) { return slot.key == key; });
    if (s.id == 0) s = KeySlot{key, static_cast<int32_t>(++count_), h};
    return s.id - 1;
  }
  int64_t size() const { return count_; }
};

}  // namespace zav

#endif  // ZAV_CORE_BLOCKARRAY_H
