// The bytes of a result rewritten in place that cannot go to their place
// yet, because the text they would cover has not been read: a queue (first
// in, first out) kept as a ring inside a block reserved up front for the
// most the caller can ever hold there. The ring starts small and doubles
// inside the block when it fills, so only the memory that the queue really
// needs is touched, and nothing is moved but at a doubling.
#ifndef ZAV_RESHAPE_PENDING_H
#define ZAV_RESHAPE_PENDING_H

#include <cstdint>
#include <cstring>

namespace zav {

class PendingBytes {
 public:
  // `room`: the block's bytes, a power of two, at least the most that will
  // ever wait (the ring doubles up to it, never past).
  PendingBytes(char *base, int64_t room)
      : base_(base), room_(room), ring_(room < kFirstRing ? room : kFirstRing) {}

  int64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Room for n more bytes in one piece at the end of the queue, or nullptr
  // when the ring wraps there; Commit(used) then counts what was written.
  char *Reserve(int64_t n) {
    Grow(n);
    const int64_t tail = (head_ + size_) & (ring_ - 1);
    return tail + n <= ring_ ? base_ + tail : nullptr;
  }
  void Commit(int64_t used) { size_ += used; }

  void Put(char c) {
    Grow(1);
    base_[(head_ + size_) & (ring_ - 1)] = c;
    ++size_;
  }
  void Put(const char *p, int64_t n) {
    if (n <= 0) return;
    Grow(n);
    const int64_t tail = (head_ + size_) & (ring_ - 1);
    const int64_t first = n < ring_ - tail ? n : ring_ - tail;
    std::memcpy(base_ + tail, p, static_cast<size_t>(first));
    std::memcpy(base_, p + first, static_cast<size_t>(n - first));
    size_ += n;
  }

  // Moves the first n bytes (n <= size()) to dst.
  void Take(char *dst, int64_t n) {
    const int64_t first = n < ring_ - head_ ? n : ring_ - head_;
    std::memcpy(dst, base_ + head_, static_cast<size_t>(first));
    std::memcpy(dst + first, base_, static_cast<size_t>(n - first));
    head_ = (head_ + n) & (ring_ - 1);
    size_ -= n;
    if (size_ == 0) head_ = 0;
  }

 private:
  static constexpr int64_t kFirstRing = int64_t{1} << 16;

  // Doubles the ring until n more bytes fit; the part of the queue that had
  // wrapped to the ring's start moves to just after its old end.
  void Grow(int64_t n) {
    while (size_ + n > ring_ && ring_ < room_) {
      const int64_t wrapped = head_ + size_ - ring_;
      if (wrapped > 0) std::memcpy(base_ + ring_, base_, static_cast<size_t>(wrapped));
      ring_ *= 2;
    }
  }

  char *base_;
  int64_t room_;
  int64_t ring_;
  int64_t head_ = 0, size_ = 0;
};

}  // namespace zav

#endif  // ZAV_RESHAPE_PENDING_H
