// Ownership of the platform's global memory blocks.
//
// Every work block of the library is one of these: allocated movable and
// zero-filled, locked only while in use, and unlocked and freed by the
// destructor on every return path unless handed over with Release().
#ifndef ZAV_CORE_BLOCK_H
#define ZAV_CORE_BLOCK_H

#include <cstdint>
#include <utility>

#include "platform.h"

namespace zav {

class GlobalBlock {
 public:
  GlobalBlock() = default;
  explicit GlobalBlock(HGLOBAL h) : handle_(h) {}
  ~GlobalBlock() { Reset(); }
  GlobalBlock(GlobalBlock &&o) noexcept
      : handle_(std::exchange(o.handle_, 0)), data_(std::exchange(o.data_, nullptr)) {}
  GlobalBlock &operator=(GlobalBlock &&o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, 0);
      data_ = std::exchange(o.data_, nullptr);
    }
    return *this;
  }
  GlobalBlock(const GlobalBlock &) = delete;
  GlobalBlock &operator=(const GlobalBlock &) = delete;

  // A new zero-filled block; empty (false) when memory ran out.
  static GlobalBlock Alloc(uint32_t bytes) {
    return GlobalBlock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
  }

  explicit operator bool() const { return handle_ != 0; }
  HGLOBAL handle() const { return handle_; }
  uint32_t size() const { return handle_ == 0 ? 0 : GlobalSize(handle_); }

  // Locks the block (once) and returns its bytes.
  char *Lock() {
    if (data_ == nullptr && handle_ != 0)
      data_ = static_cast<char *>(GlobalLock(handle_));
    return data_;
  }
  void Unlock() {
    if (data_ != nullptr) GlobalUnlock(handle_);
    data_ = nullptr;
  }
  char *data() const { return data_; }

  // Enlarges the block to `bytes`, the new bytes zero. The block may move:
  // a locked block is locked again at its new place. False when memory ran
  // out; the block is then as it was.
  bool ReAlloc(uint32_t bytes) {
    const bool was_locked = data_ != nullptr;
    Unlock();
    const bool ok = GlobalReAlloc(handle_, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT) != 0;
    if (was_locked) Lock();
    return ok;
  }

  // Hands the (unlocked) block over to the caller.
  HGLOBAL Release() {
    Unlock();
    return std::exchange(handle_, 0);
  }

  void Reset() {
    Unlock();
    if (handle_ != 0) GlobalFree(handle_);
    handle_ = 0;
  }

 private:
  HGLOBAL handle_ = 0;
  char *data_ = nullptr;
};

}  // namespace zav

#endif  // ZAV_CORE_BLOCK_H
