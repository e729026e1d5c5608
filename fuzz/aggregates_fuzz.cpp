// Fuzz target: ZAVGETSUM_C, ZAVGETAVERAGE_C, ZAVGETMAX_C and ZAVGETMIN_C.
//
// Property checked, for any block text, separator, rectangle and capacity:
//   - no byte at or beyond lpData + size is written (guard bytes after the
//     host's buffer keep their pattern);
//   - no block is leaked (zav::testing::LiveBlocks() is back at its start
//     value after every call), also when an allocation is made to fail;
//   - no crash, no sanitizer report.
//
// Input layout (shorter inputs are padded with zeros):
//   byte 0       separator byte (0 means the empty text, i.e. TAB)
//   byte 1       capacity: size = text length + (byte & 63); 0 leaves no room
//                for the terminating zero, so the block is refused
//   byte 2       when non-zero, the (byte & 7)-th allocation of the call fails
//   bytes 3-18   SRow, SCol, ERow, ECol, int32 little-endian
//   bytes 19-    the block text (cut at its first zero byte, at most 4 KB)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "testing.h"
#include "zavlib.h"

namespace {

constexpr size_t kHeader = 19;
constexpr size_t kMaxText = 4096;
constexpr size_t kGuard = 64;
constexpr unsigned char kPattern = 0xA5;

int16_t Swallow(void *, const char *, const char *, uint32_t) { return 1; }

void Fail(const char *what, int which) {
  std::fprintf(stderr, "aggregates_fuzz: %s (aggregate %d)\n", what, which);
  std::abort();
}

int32_t Int32At(const unsigned char *p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  int32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

using Aggregate = ZavAggregate;
constexpr Aggregate kAggregates[] = {ZAVGETSUM_C, ZAVGETAVERAGE_C, ZAVGETMAX_C,
                                     ZAVGETMIN_C};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t bytes) {
  unsigned char header[kHeader] = {};
  std::memcpy(header, data, bytes < kHeader ? bytes : kHeader);
  const unsigned char *text = data + (bytes < kHeader ? bytes : kHeader);
  size_t length = bytes > kHeader ? bytes - kHeader : 0;
  if (const void *zero = std::memchr(text, 0, length))
    length = static_cast<size_t>(static_cast<const unsigned char *>(zero) - text);
  if (length > kMaxText) length = kMaxText;

  const char sep[2] = {static_cast<char>(header[0]), 0};
  const size_t size = length + (header[1] & 63);
  const int fail_at = header[2] & 7;
  const int32_t srow = Int32At(header + 3), scol = Int32At(header + 7);
  const int32_t erow = Int32At(header + 11), ecol = Int32At(header + 15);

  ZavSetMessageHook(&Swallow, nullptr);
  for (int which = 0; which < 4; ++which) {
    std::vector<unsigned char> buffer(size + kGuard, kPattern);
    std::memset(buffer.data(), 0, size);
    std::memcpy(buffer.data(), text, length < size ? length : size);
    const int live = zav::testing::LiveBlocks();
    zav::testing::FailAllocation(fail_at);
    kAggregates[which](reinterpret_cast<char *>(buffer.data()), static_cast<int32_t>(size),
                       srow, scol, erow, ecol, sep);
    zav::testing::FailAllocation(0);
    for (size_t i = size; i < buffer.size(); ++i)
      if (buffer[i] != kPattern) Fail("wrote at or beyond size", which);
    if (zav::testing::LiveBlocks() != live) Fail("a block was left allocated", which);
  }
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
