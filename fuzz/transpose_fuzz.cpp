// Fuzzes ZAVMATRIXTRANSPOSE_C on a block taken from the input, with the
// separator and the buffer's spare room from its first bytes.
//
// Property: no byte at or beyond `size` is written, the block stays
// zero-terminated, no block is left alive (LiveBlocks back to its start
// value), the result is 1 or 0, no crash and no sanitizer report; and a
// transposed block is the
// one that reading the cell index column by column (FilterGetCell) gives,
// followed by the text after the last CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cellindex.h"
#include "datablock.h"
#include "harness.h"
#include "testing.h"
#include "zavlib.h"

namespace {

// The transposed text by lookups, for a block whose end is repaired.
std::string ByLookups(const std::string &text) {
  zav::Index index(zav::BuildFilterDataIndex(text.c_str()));
  const zav::IndexView v = index.view();
  std::string out;
  zav::cell_info cell{};
  for (int32_t c = 1; c <= v.NbCol(); ++c)
    for (int32_t r = 1; r <= v.NbRow(); ++r) {
      zav::FilterGetCell(v, r, c, &cell);
      out.append(text, static_cast<size_t>(cell.offset), static_cast<size_t>(cell.size));
      out += r == v.NbRow() ? std::string("\r\n") : std::string(zav::TAB);
    }
  const int32_t rows_end = zav::RowsLength(text.c_str(), static_cast<int32_t>(text.size()));
  return out + text.substr(static_cast<size_t>(rows_end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  zav::fuzz::Input in(data, size);
  const char seps[] = {'\t', ';', '\r', '\n', 'a'};
  const char sep[2] = {seps[in.Byte() % sizeof seps], 0};
  const size_t room = in.Byte() % 64;
  zav::fuzz::Buffer block(in.Text(), room);

  ZavSetMessageHook(zav::fuzz::Quiet, nullptr);
  const int live = zav::testing::LiveBlocks();
  std::string expected;
  {
    std::string repaired(block.data(), static_cast<size_t>(block.size()));
    zav::FilterInit(sep);
    zav::CheckEndOfFile(repaired.data(), block.size());
    expected = ByLookups(std::string(repaired.c_str()));
  }
  const int32_t result = ZAVMATRIXTRANSPOSE_C(block.data(), block.size(), sep);
  block.Check();
  if (result != 0 && result != 1) std::abort();
  if (result == 1 && std::strcmp(block.data(), expected.c_str()) != 0) std::abort();
  if (zav::testing::LiveBlocks() != live) std::abort();
  return 0;
}
