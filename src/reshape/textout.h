// A bounded writer for the new text that a reshaping operation builds in its
// work block. Every write is checked against the room the host's buffer has
// for the result; once a write would pass it, the writer refuses it and all
// later ones, so an operation builds its text in one pass and asks at the end
// whether it fitted.
#ifndef ZAV_RESHAPE_TEXTOUT_H
#define ZAV_RESHAPE_TEXTOUT_H

#include <cstdint>
#include <cstring>

namespace zav {

class TextOut {
 public:
  // `limit`: the most text bytes allowed (the buffer's size less its zero).
  TextOut(char *base, int32_t limit) : base_(base), limit_(limit < 0 ? 0 : limit) {}

  bool Put(const char *p, int32_t n) {
    if (n <= 0) return ok_;
    if (!ok_ || n > limit_ - length_) return ok_ = false;
    std::memcpy(base_ + length_, p, static_cast<size_t>(n));
    length_ += n;
    return true;
  }
  bool Put(char c) { return Put(&c, 1); }
  // The same byte `n` times.
  bool Fill(char c, int32_t n) {
    if (n <= 0) return ok_;
    if (!ok_ || n > limit_ - length_) return ok_ = false;
    std::memset(base_ + length_, c, static_cast<size_t>(n));
    length_ += n;
    return true;
  }

  // Room for n more bytes at the end of the text, or nullptr (the writer
  // stays usable); Commit(used) then counts the bytes written there.
  char *Reserve(int32_t n) {
    return ok_ && n <= limit_ - length_ ? base_ + length_ : nullptr;
  }
  void Commit(int32_t used) { length_ += used; }

  bool ok() const { return ok_; }
  int32_t length() const { return length_; }

 private:
  char *base_;
  int32_t limit_;
  int32_t length_ = 0;
  bool ok_ = true;
};

// Copies a cell: most are short, and a call to memcpy would cost more than
// the copy. Touches no byte outside [src, src + n) and [dst, dst + n).
inline void CopyCell(char *dst, const char *src, int32_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else if (n > 16) {
    std::memcpy(dst, src, static_cast<size_t>(n));
  } else {
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

}  // namespace zav

#endif  // ZAV_RESHAPE_TEXTOUT_H
