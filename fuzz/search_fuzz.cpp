// ZAVSEARCHSTRING_C on arbitrary blocks, search texts, starts and options.
//
// Property: nothing is written at or beyond lpData + size (a guard after the
// buffer stays intact), the result is not negative, the match list, when
// there is one, is a text of
// row, separator, column, CR LF lines within the buffer, every block taken
// is given back (LiveBlocks returns to its start value), and nothing
// crashes. Input: 6 bytes of arguments, then the search text up to a zero
// byte, then the block (at most 4 KB).
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "testing.h"
#include "zavlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6 || size > 4096 + 6) return 0;
  ZavSetMessageHook(&zav::fuzz::Quiet, nullptr);
  zav::fuzz::Input in(data, size);
  const int32_t row = in.Byte() % 8;
  const int32_t col = in.Byte() % 8;
  const int16_t option = static_cast<int16_t>(in.Byte());
  const uint8_t s = in.Byte();
  const char sep[2] = {static_cast<char>(s % 4 == 0 ? '\t' : s), 0};
  const size_t slack = in.Byte() % 64;
  const uint8_t f = in.Byte();
  std::vector<char> text = in.Text();
  text.push_back(0);
  zav::fuzz::Buffer buffer(in.Text(), slack);
  const int live = zav::testing::LiveBlocks();
  if (f % 8 == 0) zav::testing::FailAllocation(1 + f / 8 % 3);
  const int32_t hits =
      ZAVSEARCHSTRING_C(buffer.data(), buffer.size(), text.data(), row, col, option, sep);
  zav::testing::FailAllocation(0);
  buffer.Check();
  if (zav::testing::LiveBlocks() != live) __builtin_trap();
  if (hits < 0) __builtin_trap();
  if (hits > 0) {
    int32_t lines = 0;
    for (const char *p = buffer.data(); *p != 0; ++p) lines += p[0] == '\r' && p[1] == '\n';
    if (lines != hits) __builtin_trap();
  }
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
