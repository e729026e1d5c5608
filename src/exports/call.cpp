// What both frames share: the check of a modern call's table, the thread's
// last status, and the version.
#include "call.h"

#include <atomic>

#include "scan.h"
#include "zavlib.h"

namespace zav {

namespace {

thread_local zav_status t_last_status = ZAV_OK;
// Process-wide, so that a host sets it once for all its threads.
std::atomic<int32_t> g_legacy_threads{1};

}  // namespace

void SetLastStatus(zav_status status) { t_last_status = status; }

int32_t LegacyThreads() { return g_legacy_threads.load(std::memory_order_relaxed); }

zav_status OpenTable(char *table, size_t length, size_t capacity, const zav_options *options,
                     int32_t *size, ZeroCheck check) {
  if (!KnownFlags(options)) return ZAV_BAD_ARGUMENT;
  if (table == nullptr || length >= capacity || length >= static_cast<size_t>(INT32_MAX))
    return ZAV_BAD_INPUT;
  if (check == ZeroCheck::kByFrame && !TextChecked(options) && HasZeroByte(table, length))
    return ZAV_BAD_INPUT;
  table[length] = 0;
  *size = capacity > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(capacity);
  return ZAV_OK;
}

}  // namespace zav

extern "C" {

int32_t ZavGetLastError(void) { return zav::t_last_status; }

void ZavSetThreads(int32_t n) {
  zav::g_legacy_threads.store(n < 1 ? 1 : n, std::memory_order_relaxed);
}

const char *zav_version(void) { return ZAV_VERSION_TEXT; }

}  // extern "C"
