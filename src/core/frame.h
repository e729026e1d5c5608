// The pieces of the frame that every table operation shares: the wait
// cursor, the messages, and the check of the host's buffer.
#ifndef ZAV_CORE_FRAME_H
#define ZAV_CORE_FRAME_H

#include <cstdint>

#include "platform.h"

namespace zav {

inline constexpr char kMemoryError[] = "memory error";
inline constexpr char kNoFit[] = "result does not fit in buffer";
inline constexpr char kInvalidBlock[] = "invalid data block";

// Shows the wait cursor for its lifetime and puts the previous one back.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursor(0, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;

 private:
  HCURSOR previous_;
};

// A message box without owner and without a caption of its own, OK only.
void ShowMessage(const char *text);
// "memory error", caption "error".
void ErrMsg();
// "result does not fit in buffer".
void NoFitMsg();

// True when the host's buffer holds a data block: a non-null pointer, a
// positive size and a terminating zero within the first `size` bytes, at
// *length when that is given. Otherwise shows "invalid data block" and
// returns false.
bool ValidBlock(const char *lpData, int32_t size, int32_t *length = nullptr);

}  // namespace zav

#endif  // ZAV_CORE_FRAME_H
