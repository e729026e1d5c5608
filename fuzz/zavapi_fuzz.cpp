// The table operations of zav.h on arbitrary bytes, zero bytes included,
// with and without ZAV_TEXT_CHECKED and ZAV_NO_ZERO_FILL, on one thread or
// cut into row parts.
//
// Property: no byte at or beyond table + capacity is read or written (the
// guard after the buffer is poisoned under ASan and stays intact), the
// cross-tab's title buffer likewise, a text that is only read (the shape's,
// the filter's source) is read within its `length` bytes, result.length <=
// capacity, no crash and no sanitizer report, also for a text that breaks
// the flag's promise. Without ZAV_TEXT_CHECKED, a text holding a zero byte
// gives ZAV_BAD_INPUT and leaves the buffer exactly as it was. A template
// fill that succeeds on a text without one leaves a zero after its result,
// also when told not to zero the rest. Input: the operation, its mode
// (flags, threads, separator), the spare room, four small numbers, three
// clause texts each up to a zero byte, then the table's text (all the rest).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness.h"
#include "threads.h"
#include "zav.h"

namespace {

enum Op : uint8_t {
  kShape, kStats, kStatsContinue, kFilter, kFilterInto, kSearch, kInsertRow, kInsertColumn,
  kInsertConstant, kTranspose, kTemplate, kCrossTab, kOps
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  // Row parts of a few bytes, so that short texts are read side by side too.
  static const bool small_parts = (zav::SetMinPartBytes(16), true);
  (void)small_parts;
  zav::fuzz::Input in(data, size);
  const uint8_t op = in.Byte() % kOps;
  const uint8_t mode = in.Byte();
  const char seps[] = {0, '\t', ';', ',', ' ', '\r', '\n', 'a'};
  const zav_options options{seps[mode / 4 % sizeof seps], mode & 2 ? 4 : 1,
                            (mode & 1 ? ZAV_TEXT_CHECKED : 0u) |
                                (mode & 32 ? ZAV_NO_ZERO_FILL : 0u)};
  const size_t room = in.Byte() % 64;
  const int32_t a = in.Small(), b = in.Small(), c = in.Small(), d = in.Small();
  std::vector<char> t1 = in.Text(), t2 = in.Text(), t3 = in.Text();
  t1.push_back(0), t2.push_back(0), t3.push_back(0);
  const std::vector<char> text = in.Rest();
  const size_t length = text.size();

  zav::fuzz::Buffer buffer(text, room);
  const std::vector<char> before(buffer.data(), buffer.data() + buffer.size());
  zav::fuzz::Buffer title(room / 2);
  char *table = buffer.data();
  const size_t capacity = static_cast<size_t>(buffer.size());
  const zav_rect range{a, b, c, d};
  buffer.PoisonGuard();
  title.PoisonGuard();

  zav_result result{0, 0};
  zav_stats_result stats{};
  zav_shape shape{};
  int32_t count = 0;
  size_t title_length = 0;
  zav_status status = ZAV_OK;
  switch (op) {
    case kShape:
      // Only read: the text in a block of exactly `length` bytes.
      status = zav_table_shape(text.data(), length, &options, &shape);
      break;
    case kStats:
      status = zav_stats(table, length, capacity, a == 0 ? nullptr : &range, &options, &stats,
                         &result);
      break;
    case kStatsContinue:
      stats = zav_stats_result{b, static_cast<double>(c), 0.0, -1.0 * d, 1.0 * d};
      status = zav_stats_continue(table, length, capacity, &range, &options, &stats, &result);
      break;
    case kFilter:
      status = zav_filter(table, length, capacity, t1.data(), t2.data(), t3.data(), &options,
                          &count, &result);
      break;
    case kFilterInto:
      // The source in a block of exactly `length` bytes, the result in the buffer.
      status = zav_filter_into(text.data(), length, table, capacity, t1.data(), t2.data(),
                               t3.data(), &options, &count, &result);
      break;
    case kSearch:
      status = zav_search(table, length, capacity, t1.data(), a, b, static_cast<uint32_t>(c),
                          &options, &count, &result);
      break;
    case kInsertRow:
      status = zav_insert_row(table, length, capacity, a, t1.data(), t1.size() - 1, b, &options,
                              &result);
      break;
    case kInsertColumn:
      status = zav_insert_column(table, length, capacity, a, t1.data(), t1.size() - 1, b,
                                 &options, &result);
      break;
    case kInsertConstant:
      status = zav_insert_constant_column(table, length, capacity, a, t1.data(), t1.size() - 1,
                                          b, &options, &result);
      break;
    case kTranspose:
      status = zav_transpose(table, length, capacity, &options, &result);
      break;
    case kTemplate:
      status = zav_template(table, length, capacity, t1.data(), d == 0 ? nullptr : &range,
                            &options, &result);
      break;
    default:
      status = zav_crosstab(table, length, capacity, a, t1.data(), b, t2.data(), c, &options,
                            title.data(), static_cast<size_t>(title.size()), &title_length,
                            &result);
      break;
  }
  buffer.CheckGuard();
  title.CheckGuard();
  if (result.length > capacity) std::abort();

  const bool has_zero = length > 0 && std::memchr(text.data(), 0, length) != nullptr;
  if (has_zero && (options.flags & ZAV_TEXT_CHECKED) == 0) {
    if (status != ZAV_BAD_INPUT) std::abort();
    if (std::memcmp(before.data(), table, capacity) != 0) std::abort();
  }
  if (op == kTemplate && status == ZAV_OK && !has_zero &&
      (result.length >= capacity || table[result.length] != 0))
    std::abort();
  return 0;
}
