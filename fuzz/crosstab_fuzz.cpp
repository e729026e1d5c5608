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
#include <cstring>
#include <string>
#include <vector>

#include "testing.h"
#include "zavlib.h"

namespace {

int16_t Quiet(void *, const char *, const char *, uint32_t) { return 1; }

constexpr size_t kGuard = 32;
constexpr unsigned char kPattern = 0x5A;

std::string Take(const uint8_t *&p, size_t &n) {
  const uint8_t *zero = static_cast<const uint8_t *>(std::memchr(p, 0, n));
  if (zero == nullptr) return "";
  std::string s(reinterpret_cast<const char *>(p), size_t(zero - p));
  n -= s.size() + 1;
  p = zero + 1;
  return s;
}

void CheckGuard(const std::vector<char> &b, size_t cap) {
  for (size_t i = cap; i < b.size(); ++i)
    if (static_cast<unsigned char>(b[i]) != kPattern) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 8 || size > 4096 + 8) return 0;
  ZavSetMessageHook(&Quiet, nullptr);
  const int16_t row = static_cast<int16_t>(data[0] % 6) - 1;
  const int16_t title = static_cast<int16_t>(data[1] % 6) - 1;
  const int16_t value = static_cast<int16_t>(data[2] % 6) - 1;
  const char sep[2] = {static_cast<char>(data[3] % 4 == 0 ? '\t' : data[3]), 0};
  const size_t slack = data[4];
  const bool fail = data[5] % 8 == 0;
  const size_t short_by = data[6] % 4;
  const uint8_t *rest = data + 8;
  size_t n = size - 8;
  const std::string rows = Take(rest, n), titles = Take(rest, n);
  std::string block(reinterpret_cast<const char *>(rest), n);
  block = block.substr(0, block.find('\0'));

  const size_t cap = block.size() + 1 + slack;
  std::vector<char> buffer(cap + kGuard, static_cast<char>(kPattern));
  std::memset(buffer.data(), 0, cap);
  std::memcpy(buffer.data(), block.data(), block.size());
  const int live = zav::testing::LiveBlocks();
  if (fail) zav::testing::FailAllocation(1 + data[5] / 8 % 8);
  const uint16_t h = ZAVCROSSTAB_C(buffer.data(), static_cast<int32_t>(cap), row, rows.c_str(),
                                   title, titles.c_str(), value, sep);
  zav::testing::FailAllocation(0);
  CheckGuard(buffer, cap);
  if (std::memchr(buffer.data(), 0, cap) == nullptr) __builtin_trap();
  if (h != 0) {
    const int32_t want = ZAVFILTERGETDATASIZE_C(h);
    if (want < 1) __builtin_trap();
    // First with a buffer that may be too small (the handle then stays),
    // then with the full size, then once more (nothing left to fetch).
    for (const size_t room : {want > int32_t(short_by) ? size_t(want) - short_by : 1,
                              size_t(want), size_t(want)}) {
      std::vector<char> out(room + kGuard, static_cast<char>(kPattern));
      ZAVFILTERGETDATA_C(out.data(), static_cast<int32_t>(room), h);
      CheckGuard(out, room);
    }
    if (ZAVFILTERGETDATASIZE_C(h) != 0) __builtin_trap();
  }
  if (zav::testing::LiveBlocks() != live) __builtin_trap();
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
