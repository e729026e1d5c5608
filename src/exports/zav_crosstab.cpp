// The modern cross-tab (zav.h): the title line goes to the host's buffer,
// not into a result handle, so the call shares nothing with other calls.
#include <cstdint>
#include <cstring>
#include <string>

#include "call.h"
#include "crosstab.h"
#include "zav.h"

extern "C" {

zav_status zav_crosstab(char *table, size_t length, size_t capacity, int32_t heading_col,
                        const char *headings, int32_t title_col, const char *titles,
                        int32_t value_col, const zav_options *options, char *title,
                        size_t title_capacity, size_t *title_length, zav_result *result) {
  if (title == nullptr && title_capacity > 0) return ZAV_BAD_ARGUMENT;
  // The columns are 16-bit in the cross-tab: larger numbers name no column.
  const auto column = [](int32_t c) {
    return static_cast<int16_t>(c < 0 || c > INT16_MAX ? 0 : c);
  };
  const zav::SeparatorText sep(options);
  // When the title line does not fit, the engine leaves the body unwritten
  // and only the end repair has changed the table: it writes its line end
  // over the trailing blanks, so those are what is kept to put back.
  size_t tail = length;
  if (table != nullptr && length < capacity)
    while (tail > 1 && (table[tail - 1] == ' ' || table[tail - 1] == '\t')) --tail;
  std::string blanks;
  try {
    if (tail < length) blanks.assign(table + tail, length - tail);
  } catch (...) {
    return ZAV_NO_MEMORY;
  }
  std::string line;
  // Only the first run may stop short of the body; the runs on copies that
  // find the capacity a body needs must write it.
  size_t title_room = title_capacity;
  // The first run knows the text's length (the frame has checked the
  // table); the runs on copies take the text as the first one left it.
  int32_t known_length =
      length < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(length) : -1;
  const zav_status status =
      zav::ModernCall(table, length, capacity, options, result, [&](char *buffer, int32_t size) {
        zav::GlobalBlock block = zav::CrossTab(buffer, size, column(heading_col), headings,
                                               column(title_col), titles, column(value_col),
                                               sep.text, title_room, known_length);
        title_room = SIZE_MAX;
        known_length = -1;
        if (block) line = block.Lock();
      });
  if (status != ZAV_OK) return status;
  if (title_length != nullptr) *title_length = line.size();
  if (line.size() + 1 > title_capacity) {
    std::memcpy(table + tail, blanks.data(), blanks.size());
    table[length] = 0;
    if (result != nullptr) result->length = length, result->needed = 0;
    return ZAV_NO_FIT;
  }
  std::memcpy(title, line.c_str(), line.size() + 1);
  return ZAV_OK;
}

}  // extern "C"
