// Growing arrays and a text-keyed hash map kept in global memory blocks, so
// that every work area of the cross-tab is a block like any other (and a
// failed allocation is seen, not thrown).
#ifndef ZAV_CROSSTAB_BLOCKARRAY_H
#define ZAV_CROSSTAB_BLOCKARRAY_H

#include <cstdint>
#include <cstring>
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

// Maps a text (pointer and length, not copied: it must stay in place) to
// the id it was first inserted with. Open addressing, at most half full.
class TextMap {
 public:
  // -1 when the text is not there.
  int32_t Find(const char *p, int32_t len) const {
    if (mask_ == 0) return -1;
    const uint32_t h = Hash(p, len);
    for (uint32_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot &s = slots_[i];
      if (s.id == 0) return -1;
      if (s.hash == h && s.len == len && std::memcmp(s.key, p, static_cast<size_t>(len)) == 0)
        return s.id - 1;
    }
  }
  // Adds a text that is not there yet. False when memory ran out.
  bool Insert(const char *p, int32_t len, int32_t id) {
    if ((count_ + 1) * 2 > static_cast<int64_t>(mask_) + 1 && !Grow()) return false;
    Place(Slot{p, len, id + 1, Hash(p, len)});
    ++count_;
    return true;
  }

 private:
  struct Slot {
    const char *key;
    int32_t len;
    int32_t id;  // id + 1; 0 marks a free slot (blocks come zero-filled)
    uint32_t hash;
  };

  static uint32_t Hash(const char *p, int32_t len) {
    return static_cast<uint32_t>(HashBytes(p, len));
  }

  void Place(const Slot &s) {
    uint32_t i = s.hash & mask_;
    while (slots_[i].id != 0) i = (i + 1) & mask_;
    slots_[i] = s;
  }

  bool Grow() {
    const int64_t cap = mask_ == 0 ? 64 : (static_cast<int64_t>(mask_) + 1) * 2;
    BlockArray<Slot> bigger;
    if (!bigger.Resize(cap)) return false;
    std::swap(bigger, slots_array_);
    slots_ = slots_array_.data();
    const uint32_t old_cap = mask_ == 0 ? 0 : mask_ + 1;
    mask_ = static_cast<uint32_t>(cap - 1);
    for (uint32_t i = 0; i < old_cap; ++i)
      if (bigger[i].id != 0) Place(bigger[i]);
    return true;
  }

  BlockArray<Slot> slots_array_;
  Slot *slots_ = nullptr;
  uint32_t mask_ = 0;
  int64_t count_ = 0;
};


// Maps 64-bit keys to dense ids 0, 1, 2 ... in order of first insertion.
// Open addressing, at most half full.
class KeyMap {
 public:
  // The id of `key`, adding it when new; -1 when memory ran out.
  int32_t Id(uint64_t key) {
    if ((count_ + 1) * 2 > static_cast<int64_t>(mask_) + 1 && !Grow()) return -1;
    for (uint32_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
      Slot &s = slots_[i];
      if (s.id == 0) {
        s = Slot{key, static_cast<int32_t>(++count_)};
        return s.id - 1;
      }
      if (s.key == key) return s.id - 1;
    }
  }
  int64_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t key;
    int32_t id;  // id + 1; 0 marks a free slot
  };
  static uint32_t Hash(uint64_t k) {
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(k >> 32);
  }
  bool Grow() {
    const int64_t cap = mask_ == 0 ? 64 : (static_cast<int64_t>(mask_) + 1) * 2;
    BlockArray<Slot> bigger;
    if (!bigger.Resize(cap)) return false;
    std::swap(bigger, slots_array_);
    slots_ = slots_array_.data();
    const uint32_t old_cap = mask_ == 0 ? 0 : mask_ + 1;
    mask_ = static_cast<uint32_t>(cap - 1);
    for (uint32_t i = 0; i < old_cap; ++i) {
      if (bigger[i].id == 0) continue;
      uint32_t j = Hash(bigger[i].key) & mask_;
      while (slots_[j].id != 0) j = (j + 1) & mask_;
      slots_[j] = bigger[i];
    }
    return true;
  }

  BlockArray<Slot> slots_array_;
  Slot *slots_ = nullptr;
  uint32_t mask_ = 0;
  int64_t count_ = 0;
};

}  // namespace zav

#endif  // ZAV_CROSSTAB_BLOCKARRAY_H
