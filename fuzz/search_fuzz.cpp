// ZAVSEARCHSTRING_C on arbitrary blocks, search texts, starts and options.
//
// Property: nothing is written at or beyond lpData + size (a guard after the
// buffer stays intact), the match list, when there is one, is a text of
// row, separator, column, CR LF lines within the buffer, every block taken
// is given back (LiveBlocks returns to its start value), and nothing
// crashes. Input: 6 bytes of arguments, then the search text up to a zero
// byte, then the block (at most 4 KB).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing.h"
#include "zavlib.h"

namespace {

int16_t Quiet(void *, const char *, const char *, uint32_t) { return 1; }

constexpr size_t kGuard = 32;
constexpr unsigned char kPattern = 0x5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6 || size > 4096 + 6) return 0;
  ZavSetMessageHook(&Quiet, nullptr);
  const int32_t row = data[0] % 8;
  const int32_t col = data[1] % 8;
  const int16_t option = static_cast<int16_t>(data[2]);
  const char sep[2] = {static_cast<char>(data[3] % 4 == 0 ? '\t' : data[3]), 0};
  const size_t slack = data[4] % 64;
  const bool fail = data[5] % 8 == 0;
  const uint8_t *rest = data + 6;
  size_t n = size - 6;
  const uint8_t *zero = static_cast<const uint8_t *>(std::memchr(rest, 0, n));
  const std::string text(reinterpret_cast<const char *>(rest), zero ? size_t(zero - rest) : 0);
  if (zero != nullptr) n -= size_t(zero - rest) + 1, rest = zero + 1;
  std::string block(reinterpret_cast<const char *>(rest), n);
  block = block.substr(0, block.find('\0'));

  const size_t cap = block.size() + 1 + slack;
  std::vector<char> buffer(cap + kGuard, static_cast<char>(kPattern));
  std::memset(buffer.data(), 0, cap);
  std::memcpy(buffer.data(), block.data(), block.size());
  const int live = zav::testing::LiveBlocks();
  if (fail) zav::testing::FailAllocation(1 + data[5] / 8 % 3);
  const int32_t hits = ZAVSEARCHSTRING_C(buffer.data(), static_cast<int32_t>(cap), text.c_str(),
                                         row, col, option, sep);
  zav::testing::FailAllocation(0);
  for (size_t i = cap; i < buffer.size(); ++i)
    if (static_cast<unsigned char>(buffer[i]) != kPattern) __builtin_trap();
  if (zav::testing::LiveBlocks() != live) __builtin_trap();
  if (std::memchr(buffer.data(), 0, cap) == nullptr) __builtin_trap();
  if (hits > 0) {
    int32_t lines = 0;
    for (const char *p = buffer.data(); *p != 0; ++p) lines += p[0] == '\r' && p[1] == '\n';
    if (lines != hits) __builtin_trap();
  }
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
