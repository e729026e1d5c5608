// Fuzz target: ZAVSQLFILTER_C.
//
// Property checked, for any block text, separator, capacity and the three
// clause texts (select, order by, where), also when one allocation of the
// call is made to fail:
//   - no byte at or beyond lpData + size is written (guard bytes after the
//     host's buffer keep their pattern), and the block stays zero-terminated
//     within size;
//   - no block is leaked (zav::testing::LiveBlocks() is back at its start
//     value after the call);
//   - the order-by text is only trimmed: it stays a part of what was passed;
//   - the result, a number of columns, is not negative;
//   - no crash, no sanitizer report.
//
// Input layout:
//   byte 0     separator byte (0 means the empty text, i.e. TAB)
//   byte 1     capacity: size = text length + 1 + (byte & 63)
//   byte 2     when (byte & 15) is non-zero, that allocation of the call fails
//   then       select, order-by and where texts and the block text, split at
//              zero bytes (each clause at most 600 bytes, the block 4 KB)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing.h"
#include "zavlib.h"

namespace {

constexpr size_t kMaxClause = 600;
constexpr size_t kMaxText = 4096;
constexpr size_t kGuard = 64;
constexpr unsigned char kPattern = 0xA5;

int16_t Swallow(void *, const char *, const char *, uint32_t) { return 1; }

void Fail(const char *what) {
  std::fprintf(stderr, "sqlfilter_fuzz: %s\n", what);
  std::abort();
}

// The next text up to a zero byte (or the end), at most `limit` bytes.
std::string Take(const uint8_t *&p, const uint8_t *end, size_t limit) {
  const uint8_t *stop = static_cast<const uint8_t *>(std::memchr(p, 0, static_cast<size_t>(end - p)));
  if (stop == nullptr) stop = end;
  std::string s(reinterpret_cast<const char *>(p),
                static_cast<size_t>(stop - p) < limit ? static_cast<size_t>(stop - p) : limit);
  p = stop < end ? stop + 1 : end;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t bytes) {
  if (bytes < 3) return 0;
  ZavSetMessageHook(&Swallow, nullptr);
  const char sep[2] = {static_cast<char>(data[0]), 0};
  const size_t spare = data[1] & 63;
  const int fail = data[2] & 15;
  const uint8_t *p = data + 3, *end = data + bytes;
  const std::string select = Take(p, end, kMaxClause);
  std::string order = Take(p, end, kMaxClause);
  const std::string where = Take(p, end, kMaxClause);
  const std::string text = Take(p, end, kMaxText);

  const size_t size = text.size() + 1 + spare;
  std::vector<char> buffer(size + kGuard, static_cast<char>(kPattern));
  std::memset(buffer.data(), 0, size);
  std::memcpy(buffer.data(), text.data(), text.size());
  const std::string order_before = order;

  const int live = zav::testing::LiveBlocks();
  zav::testing::FailAllocation(fail);
  const int32_t columns = ZAVSQLFILTER_C(buffer.data(), static_cast<int32_t>(size),
                                         select.c_str(), order.data(), where.c_str(), sep, "");
  zav::testing::FailAllocation(0);

  for (size_t i = size; i < buffer.size(); ++i)
    if (static_cast<unsigned char>(buffer[i]) != kPattern) Fail("wrote beyond size");
  if (std::memchr(buffer.data(), 0, size) == nullptr) Fail("block lost its terminating zero");
  if (zav::testing::LiveBlocks() != live) Fail("block leaked");
  if (columns < 0) Fail("a negative number of columns");
  if (order_before.find(order.c_str()) == std::string::npos) Fail("order text changed");
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
