// ZAVCROSSTAB_C and the result hand-off on arbitrary blocks and lists.
//
// Property: nothing is written at or beyond lpData + size, nor beyond the
// size given to ZAVFILTERGETDATA_C (guards after both buffers stay intact);
// the size query matches the handle's text; a handle fetched once is not
// fetched again (the second fetch writes nothing); every block taken is
// given back once the title line is fetched (LiveBlocks returns to its
// start value); nothing crashes. Input: 8 bytes of arguments, the heading
// list and the title list each up to a zero byte, then the block (4 KB at
// most).
#include <cstdint>
#include <vector>

#include "harness.h"
#include "testing.h"
#include "zavlib.h"

namespace {

std::vector<char> Text(zav::fuzz::Input &in) {
  std::vector<char> t = in.Text();
  t.push_back(0);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 8 || size > 4096 + 8) return 0;
  ZavSetMessageHook(&zav::fuzz::Quiet, nullptr);
  zav::fuzz::Input in(data, size);
  const int16_t row = static_cast<int16_t>(in.Byte() % 6) - 1;
  const int16_t title = static_cast<int16_t>(in.Byte() % 6) - 1;
  const int16_t value = static_cast<int16_t>(in.Byte() % 6) - 1;
  const uint8_t s = in.Byte();
  const char sep[2] = {static_cast<char>(s % 4 == 0 ? '\t' : s), 0};
  const size_t slack = in.Byte();
  const uint8_t f = in.Byte();
  const size_t short_by = in.Byte() % 4;
  in.Byte();
  const std::vector<char> rows = Text(in), titles = Text(in);
  zav::fuzz::Buffer buffer(in.Text(), slack);
  const int live = zav::testing::LiveBlocks();
  if (f % 8 == 0) zav::testing::FailAllocation(1 + f / 8 % 8);
  const uint16_t h = ZAVCROSSTAB_C(buffer.data(), buffer.size(), row, rows.data(), title,
                                   titles.data(), value, sep);
  zav::testing::FailAllocation(0);
  buffer.Check();
  if (h != 0) {
    const int32_t want = ZAVFILTERGETDATASIZE_C(h);
    if (want < 1) __builtin_trap();
    // First with a buffer that may be too small (the handle then stays),
    // then with the full size, then once more (nothing left to fetch).
    for (const size_t room : {want > int32_t(short_by) ? size_t(want) - short_by : 1,
                              size_t(want), size_t(want)}) {
      zav::fuzz::Buffer out(room);
      ZAVFILTERGETDATA_C(out.data(), out.size(), h);
      out.Check();
    }
    if (ZAVFILTERGETDATASIZE_C(h) != 0) __builtin_trap();
  }
  if (zav::testing::LiveBlocks() != live) __builtin_trap();
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
