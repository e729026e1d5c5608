// Fuzzes the edit word-break procedure on random text, positions and sizes.
// The first two input bytes are CurPos, the next two `size` (both signed 16
// bits, little-endian), the fifth the action; the rest is the text, copied
// into a block of exactly that many bytes, so that a read past it is caught
// by AddressSanitizer. `size` may differ from the text's length: when it is
// larger, the call is made with the text's length instead (a host passes the
// length of the text it owns), and a smaller or negative `size` is kept. An
// empty text is passed as a null pointer with any `size`: it is never read.
//
// Property: only bytes 0..size-1 of the text are ever read; the box
// "wordWrap" is shown once per call; the result is the one the walk gives:
// action 0 a position in 0..CurPos holding a space or 0 (CurPos itself when
// that is 0 or less), action 1 a position in CurPos..size holding a space or
// size (CurPos itself when at or beyond size), action 2 1 exactly when
// CurPos is in the text and holds a space, any other action 0. No crash and
// no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "harness.h"

namespace {

int shown = 0;

int16_t Count(void *, const char *text, const char *, uint32_t) {
  if (text == nullptr || std::strcmp(text, "wordWrap") != 0) std::abort();
  ++shown;
  return 1;
}

bool SpaceAt(const char *text, int pos, int size) {
  return text != nullptr && pos >= 0 && pos < size && text[pos] == ' ';
}

// The documented result, found by its own walk.
int32_t Expected(const char *text, int pos, int size, int action) {
  switch (action) {
    case 0:
      if (pos <= 0) return pos;
      while (pos > 0 && !SpaceAt(text, pos, size)) --pos;
      return pos;
    case 1:
      if (pos >= size) return pos;
      while (pos < size && !SpaceAt(text, pos, size)) ++pos;
      return pos;
    case 2:
      return SpaceAt(text, pos, size) ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5 || size > 4096) return 0;
  const int16_t pos = static_cast<int16_t>(data[0] | (data[1] << 8));
  int16_t length = static_cast<int16_t>(data[2] | (data[3] << 8));
  // A few actions past the three known ones, and the negative ones.
  const int16_t action = static_cast<int16_t>(static_cast<int8_t>(data[4]) % 5);
  const size_t n = size - 5;
  if (length > static_cast<int16_t>(n)) length = static_cast<int16_t>(n);

  // Exactly n bytes on the heap: one byte more read is a report.
  std::unique_ptr<char[]> text(new char[n == 0 ? 1 : n]);
  if (n > 0) std::memcpy(text.get(), data + 5, n);
  // No text at all is passed as a null pointer, with the size as it came.
  char *arg = n == 0 ? nullptr : text.get();
  if (arg == nullptr) length = static_cast<int16_t>(data[2] | (data[3] << 8));

  ZavSetMessageHook(&Count, nullptr);
  shown = 0;
  const int32_t got = WORDWRAPPROC(arg, pos, length, action);
  ZavSetMessageHook(nullptr, nullptr);
  if (shown != 1) std::abort();
  const int32_t want = Expected(arg, pos, length, action);
  if (got != want) std::abort();
  // The text is the host's and stays as it was.
  if (n > 0 && std::memcmp(text.get(), data + 5, n) != 0) std::abort();
  return 0;
}
