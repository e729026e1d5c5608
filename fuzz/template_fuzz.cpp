// Fuzzes ZAVTEMPLATE_C on a template and a block taken from the input, with
// the rectangle, the separator and the buffer's spare room from its first
// bytes.
//
// Property: no byte at or beyond `size` is written, the block stays
// zero-terminated, no block is left alive (LiveBlocks back to its start
// value), the result is 1 or 0, no crash and no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "harness.h"
#include "testing.h"
#include "zavlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  zav::fuzz::Input in(data, size);
  const int32_t sr = in.Small(), sc = in.Small(), er = in.Small(), ec = in.Small();
  const char seps[] = {'\t', ';', '\r', '\n', 'a'};
  const char sep[2] = {seps[in.Byte() % sizeof seps], 0};
  const size_t room = in.Byte() % 64;
  std::vector<char> tmpl = in.Text();
  tmpl.push_back(0);
  zav::fuzz::Buffer block(in.Text(), room);

  ZavSetMessageHook(zav::fuzz::Quiet, nullptr);
  const int live = zav::testing::LiveBlocks();
  const int32_t result =
      ZAVTEMPLATE_C(block.data(), tmpl.data(), block.size(), sr, sc, er, ec, sep);
  block.Check();
  if (result != 0 && result != 1) std::abort();
  if (zav::testing::LiveBlocks() != live) std::abort();
  return 0;
}
