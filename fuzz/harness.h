// What the harnesses share: a host buffer of `size` bytes followed by guard
// bytes, a quiet message hook, and a reader of fuzz input bytes.
#ifndef ZAV_FUZZ_HARNESS_H
#define ZAV_FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zavlib.h"

// ASan's poisoning when the compiler has it, else nothing.
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace zav::fuzz {

inline int16_t Quiet(void *, const char *, const char *, uint32_t) { return 1; }

// The input's first bytes as parameters, the rest as texts.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}
  uint8_t Byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  // A small signed number, mostly in -2..13.
  int32_t Small() { return static_cast<int32_t>(Byte() % 16) - 2; }
  // The text up to the next zero byte (or the end), without zero bytes.
  std::vector<char> Text() {
    const uint8_t *z = static_cast<const uint8_t *>(std::memchr(p_, 0, n_));
    const size_t len = z != nullptr ? static_cast<size_t>(z - p_) : n_;
    std::vector<char> t(p_, p_ + len);
    p_ += len;
    n_ -= len;
    if (n_ > 0) --n_, ++p_;
    return t;
  }
  // All bytes left, zero bytes included.
  std::vector<char> Rest() {
    std::vector<char> t(p_, p_ + n_);
    p_ += n_;
    n_ = 0;
    return t;
  }

 private:
  const uint8_t *p_;
  size_t n_;
};

// `text` and its zero, `room` spare bytes, then the guard.
class Buffer {
 public:
  static constexpr size_t kGuard = 32;
  // `size` zero bytes, then the guard.
  explicit Buffer(size_t size) : bytes_(size + kGuard, '\x5a'), size_(size) {
    std::memset(bytes_.data(), 0, size_);
  }
  Buffer(const std::vector<char> &text, size_t room)
      : bytes_(text.size() + 1 + room + kGuard, '\x5a'), size_(text.size() + 1 + room) {
    std::memset(bytes_.data(), 0, size_);
    // An empty vector's data() may be null, which memcpy must not be given.
    if (!text.empty()) std::memcpy(bytes_.data(), text.data(), text.size());
  }
  ~Buffer() { ASAN_UNPOISON_MEMORY_REGION(bytes_.data() + size_, kGuard); }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;
  char *data() { return bytes_.data(); }
  int32_t size() const { return static_cast<int32_t>(size_); }
  // Under ASan, any read or write of the guard is reported where it happens
  // (until the next check).
  void PoisonGuard() { ASAN_POISON_MEMORY_REGION(bytes_.data() + size_, kGuard); }
  // Aborts when a byte at or beyond `size` changed.
  void CheckGuard() {
    ASAN_UNPOISON_MEMORY_REGION(bytes_.data() + size_, kGuard);
    for (size_t i = size_; i < bytes_.size(); ++i)
      if (bytes_[i] != '\x5a') std::abort();
  }
  // Aborts when a byte at or beyond `size` changed, or the text lost its zero.
  void Check() {
    CheckGuard();
    if (std::memchr(bytes_.data(), 0, size_) == nullptr) std::abort();
  }

 private:
  std::vector<char> bytes_;
  size_t size_;
};

}  // namespace zav::fuzz

#endif  // ZAV_FUZZ_HARNESS_H
