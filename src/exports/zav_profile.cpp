// The modern forms of the business-day count and of the profile functions.
//
// A profile read does not know the length of the text before it reads it,
// and the profile functions cut what does not fit; the read is repeated in a
// work buffer twice as large until nothing was cut, so that the caller
// learns the capacity the whole text needs.
#include <cstring>
#include <string>
#include <vector>

#include "bizday.h"
#include "platform.h"
#include "zav.h"

namespace {

constexpr size_t kLargestRead = size_t{1} << 30;

// The whole text of a read: a value, or names each followed by a zero.
// False for a key that is missing, told by a default that no value can be
// (a line break).
bool ReadWhole(const char *file, const char *section, const char *key, std::string *text) {
  static const char kMissing[] = "\n";
  std::vector<char> work(256);
  for (;;) {
    const DWORD size = static_cast<DWORD>(work.size());
    const DWORD n = file == nullptr
                        ? GetProfileString(section, key, kMissing, work.data(), size)
                        : GetPrivateProfileString(section, key, kMissing, work.data(), size, file);
    // A value cut to fit is size - 1 bytes long, a list cut to fit size - 2.
    const bool cut = key != nullptr ? n + 1 >= size : n + 2 >= size;
    if (!cut || work.size() >= kLargestRead) {
      text->assign(work.data(), n);
      return key == nullptr || *text != kMissing;
    }
    work.resize(work.size() * 2);
  }
}

}  // namespace

extern "C" zav_status zav_business_day(int32_t position, int32_t days, int32_t *day) {
  if (day == nullptr || position < 1 || position > 7) return ZAV_BAD_ARGUMENT;
  const int32_t d = zav::ZavBizToNormalDay_C(static_cast<int16_t>(position), days);
  if (d == 0) return ZAV_BAD_ARGUMENT;
  *day = d;
  return ZAV_OK;
}

extern "C" zav_status zav_profile_get(const char *file, const char *section, const char *key,
                                      char *buf, size_t capacity, zav_result *result) {
  if (buf == nullptr || capacity == 0 || (section == nullptr && key != nullptr))
    return ZAV_BAD_ARGUMENT;
  std::string text;
  const bool found = ReadWhole(file, section, key, &text);
  if (!found) {
    buf[0] = 0;
    if (result != nullptr) *result = zav_result{0, 0};
    return ZAV_NOT_FOUND;
  }
  if (key == nullptr)
    for (char &c : text)
      if (c == 0) c = '\n';
  const size_t copied = text.size() < capacity ? text.size() : capacity - 1;
  std::memcpy(buf, text.data(), copied);
  buf[copied] = 0;
  if (result != nullptr) *result = zav_result{copied, copied < text.size() ? text.size() + 1 : 0};
  return copied < text.size() ? ZAV_NO_FIT : ZAV_OK;
}

extern "C" zav_status zav_profile_set(const char *file, const char *section, const char *key,
                                      const char *value) {
  if (section == nullptr) return ZAV_BAD_ARGUMENT;
  const BOOL written = file == nullptr ? WriteProfileString(section, key, value)
                                       : WritePrivateProfileString(section, key, value, file);
  return written ? ZAV_OK : ZAV_NOT_WRITTEN;
}
