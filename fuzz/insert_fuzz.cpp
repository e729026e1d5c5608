// Fuzzes ZAVINSERTROW_C, ZAVINSERTCOL_C and ZAVINSERTCONSTCOL_C on a target
// and a source block taken from the input, with row and column numbers,
// separator and spare room of both buffers from its first bytes.
//
// Property: no byte at or beyond either buffer's `size` is written, both
// stay zero-terminated, no block is left alive (LiveBlocks back to its start
// value), the result is 1 or 0 (or -1 for a column below 1 of the column
// exports), no crash and no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "harness.h"
#include "testing.h"
#include "zavlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  zav::fuzz::Input in(data, size);
  const uint8_t op = in.Byte() % 3;
  const int32_t d = in.Small(), s = in.Small();
  const char seps[] = {'\t', ';', ',', '\r', '\n', 'a'};
  const char sep[2] = {seps[in.Byte() % sizeof seps], 0};
  const size_t dest_room = in.Byte() % 64, sour_room = in.Byte() % 4;
  zav::fuzz::Buffer dest(in.Text(), dest_room);
  zav::fuzz::Buffer sour(in.Text(), sour_room);

  ZavSetMessageHook(zav::fuzz::Quiet, nullptr);
  const int live = zav::testing::LiveBlocks();
  int32_t result = 0;
  switch (op) {
    case 0:
      result = ZAVINSERTROW_C(dest.data(), dest.size(), d, sour.data(), sour.size(), s, sep);
      break;
    case 1:
      result = ZAVINSERTCOL_C(dest.data(), dest.size(), sour.data(), sour.size(), d, s, sep);
      break;
    default:
      result = ZAVINSERTCONSTCOL_C(dest.data(), dest.size(), sour.data(), sour.size(), d, s, sep);
      break;
  }
  if (result != 1 && result != 0 && !(result == -1 && op != 0 && d < 1)) std::abort();
  dest.Check();
  sour.Check();
  if (zav::testing::LiveBlocks() != live) std::abort();
  return 0;
}
