// The two frames of a call into the library.
//
// A table operation runs inside a CallReport: it records what the operation
// reports instead of showing it, and no lock is held around the operation.
//   Modern  (zav_… functions): the table is checked and given its zero, the
//           status is the first one reported, nothing is shown, and for a
//           result that would not fit the call is tried again on a private
//           copy with more room to learn the capacity it needs.
//   Legacy  (the zavlib.h exports): once the operation is over, the
//           recorded messages are shown in order, with no lock of the
//           library held (a hook may call back into it), and the status
//           becomes the thread's last status (ZavGetLastError).
// Exceptions never cross the C boundary: an allocation that throws is the
// memory error.
#ifndef ZAV_EXPORTS_CALL_H
#define ZAV_EXPORTS_CALL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "datablock.h"
#include "frame.h"
#include "report.h"
#include "threads.h"
#include "zav.h"

namespace zav {

void SetLastStatus(zav_status status);
// The threads the host allows each legacy export (ZavSetThreads), default 1.
int32_t LegacyThreads();

// Runs `body` (returning the legacy result) as a legacy export. `succeeded`
// tells a result that counts as done although a message was shown (a chart
// drawn without its labels).
template <class R, class Body, class Succeeded>
R LegacyCall(R failure, Body &&body, Succeeded &&succeeded) noexcept {
  R value = failure;
  zav_status status = ZAV_OK;
  std::vector<ReportedMessage> messages;
  try {
    CallReport report;
    try {
      value = body();
    } catch (...) {
      report.Record(kMemoryError, "error");
      value = failure;
    }
    status = report.status();
    messages = report.TakeMessages();
  } catch (...) {  // no memory for the report itself
    status = ZAV_NO_MEMORY;
    messages.clear();
    value = failure;
  }
  if (status != ZAV_OK && succeeded(value)) status = ZAV_OK;
  for (const ReportedMessage &m : messages)
    MessageBox(0, m.text.c_str(), m.has_caption ? m.caption.c_str() : nullptr, MB_OK);
  SetLastStatus(status);  // after the hooks, which may have called in again
  return value;
}

template <class R, class Body>
R LegacyCall(R failure, Body &&body) noexcept {
  return LegacyCall(failure, static_cast<Body &&>(body), [](const R &) { return false; });
}

// The options of a legacy export's separator text (FilterInit's rule: NULL,
// "" and \t give TAB, else its first byte).
inline zav_options LegacyOptions(const char *lpSep) {
  zav_options o{};
  o.separator = lpSep == nullptr || lpSep[0] == 0 || std::strcmp(lpSep, "\\t") == 0 ? '\t'
                                                                                  : lpSep[0];
  o.threads = LegacyThreads();
  return o;
}

// A legacy block's text: its length, the bytes before its first zero,
// when the block holds one within `size` (otherwise the block message has
// been shown: false). The options then tell the modern call that the text
// holds no zero byte, so that no pass of its own looks for one again.
inline bool LegacyText(const char *lpData, int32_t size, zav_options *options, size_t *length) {
  int32_t n = 0;
  if (!ValidBlock(lpData, size, &n)) return false;
  options->flags |= ZAV_TEXT_CHECKED;
  *length = static_cast<size_t>(n);
  return true;
}

// The separator text that FilterInit reads for a separator byte of the
// options (0: TAB).
struct SeparatorText {
  explicit SeparatorText(const zav_options *options)
      : text{options != nullptr && options->separator != 0 ? options->separator : '\t', 0} {}
  char text[2];
};

// Puts the thread's separator back when a modern call ends, so that a call
// leaves nothing behind.
class SeparatorScope {
 public:
  SeparatorScope() { std::memcpy(saved_, TAB, sizeof saved_); }
  ~SeparatorScope() { std::memcpy(TAB, saved_, sizeof saved_); }
  SeparatorScope(const SeparatorScope &) = delete;
  SeparatorScope &operator=(const SeparatorScope &) = delete;

 private:
  char saved_[sizeof TAB];
};

// Whether the options hold no flags but those defined (zav.h).
inline bool KnownFlags(const zav_options *options) {
  return options == nullptr ||
         (options->flags & ~uint32_t{ZAV_TEXT_CHECKED | ZAV_NO_ZERO_FILL}) == 0;
}
// Whether the host has checked the text for zero bytes itself.
inline bool TextChecked(const zav_options *options) {
  return options != nullptr && (options->flags & ZAV_TEXT_CHECKED) != 0;
}
// Whether the buffer after a rewritten table's zero is to be zero up to the
// capacity (the host has not said that it needs none of those bytes).
inline bool ZeroFillsRoom(const zav_options *options) {
  return options == nullptr || (options->flags & ZAV_NO_ZERO_FILL) == 0;
}

// Who looks for zero bytes in a modern call's table (unless the host has,
// ZAV_TEXT_CHECKED): the frame, in a pass of its own before the operation,
// or an operation that reads the whole text anyway and checks it in the same
// pass. Such an operation reports ZAV_BAD_INPUT (ReportStatus) for a zero
// byte before it has shown anything, leaving the table as it found it; the
// frame then puts back the byte that the zero after the text replaced.
enum class ZeroCheck { kByFrame, kByOperation };

// Checks a modern call's table and options; on success the table holds its
// zero and *size the capacity the operations may use.
zav_status OpenTable(char *table, size_t length, size_t capacity, const zav_options *options,
                     int32_t *size, ZeroCheck check = ZeroCheck::kByFrame);

// Runs `op(buffer, size)` in a report of its own; the first status reported.
// With `hand_over`, a report open around the call (a legacy export's) takes
// over what this one collected, to show it.
template <class Op>
zav_status Attempt(Op &op, char *buffer, int32_t size, bool hand_over = false) noexcept {
  CallReport *outer = CallReport::Current();
  try {
    CallReport report;
    try {
      op(buffer, size);
    } catch (...) {
      report.Record(kMemoryError, "error");
    }
    const zav_status status = report.status();
    if (hand_over && outer != nullptr) outer->Absorb(report);
    return status;
  } catch (...) {
    return ZAV_NO_MEMORY;
  }
}

// The text length of a buffer of `size` bytes that holds its zero.
inline size_t TextLength(const char *buffer, int32_t size) {
  const void *zero = std::memchr(buffer, 0, static_cast<size_t>(size));
  return zero != nullptr ? static_cast<size_t>(static_cast<const char *>(zero) - buffer)
                         : static_cast<size_t>(size);
}

// The capacity that op's result needs, found by running it on copies of the
// table with twice the room each time; 0 when that cannot be found out.
template <class Op>
size_t NeededCapacity(Op &op, const char *table, int32_t size) {
  const size_t length = TextLength(table, size);
  int64_t room = static_cast<int64_t>(size) * 2 + 64;
  for (;;) {
    if (room > INT32_MAX) room = INT32_MAX;
    std::vector<char> copy;
    try {
      copy.assign(static_cast<size_t>(room), 0);
    } catch (...) {
      return 0;
    }
    std::memcpy(copy.data(), table, length + 1);
    const zav_status status = Attempt(op, copy.data(), static_cast<int32_t>(room));
    if (status == ZAV_OK) return TextLength(copy.data(), static_cast<int32_t>(room)) + 1;
    if (status != ZAV_NO_FIT || room == INT32_MAX) return 0;
    room *= 2;
  }
}

// The modern frame of a table operation: `op(buffer, size)` runs the
// operation and keeps its own results; it may run more than once (on
// copies) when the result does not fit. An operation that leaves the first
// `kept` bytes of the text without a zero (one that only reads the table,
// apart from its end repair) says so, and the text's new length is then
// found from there.
template <class Op>
zav_status ModernCall(char *table, size_t length, size_t capacity, const zav_options *options,
                      zav_result *result, Op &&op, size_t kept = 0,
                      ZeroCheck check = ZeroCheck::kByFrame) noexcept {
  ThreadsScope threads(options != nullptr ? options->threads : 1);
  int32_t size = 0;
  // The byte that the text's zero replaces, for a table refused later.
  const char after_text = table != nullptr && length < capacity ? table[length] : 0;
  const zav_status opened = OpenTable(table, length, capacity, options, &size, check);
  if (opened != ZAV_OK) return opened;
  SeparatorScope keep_separator;
  const zav_status status = Attempt(op, table, size, /*hand_over=*/true);
  if (status == ZAV_BAD_INPUT && check == ZeroCheck::kByOperation) {
    // Refused as OpenTable refuses a text with a zero byte.
    table[length] = after_text;
    return status;
  }
  if (result != nullptr) {
    result->length = kept > 0 && kept <= length
                         ? kept + TextLength(table + kept, size - static_cast<int32_t>(kept))
                         : TextLength(table, size);
    result->needed = status == ZAV_NO_FIT ? NeededCapacity(op, table, size) : 0;
  }
  return status;
}

}  // namespace zav

#endif  // ZAV_EXPORTS_CALL_H
