// Profile wrappers. The profile function fills `buf` and reports n; the
// wrapper puts a zero at buf[n] (inside the buffer: the function keeps n
// below `length`) and, for a key listing, turns the zero after every name
// that another name follows into a TAB, so the host reads one text.
#include "profile.h"

#include "platform.h"

namespace zav {

namespace {

template <class Read>
int32_t ReadProfile(const char *entry, char *buf, int16_t length, Read read) {
  if (buf == nullptr || length <= 0) return 0;
  const bool listing = entry == nullptr || *entry == 0;
  const DWORD n = read(listing ? nullptr : entry, static_cast<DWORD>(length));
  if (n >= static_cast<DWORD>(length)) return 0;  // a function that broke its word
  buf[n] = 0;
  if (listing)
    for (DWORD i = 0; i + 1 < n; ++i)
      if (buf[i] == 0 && buf[i + 1] != 0) buf[i] = '\t';
  return static_cast<int16_t>(n);
}

}  // namespace

int32_t ZavGetPriProfile_C(const char *section, const char *entry, const char *defstr, char *buf,
                           int16_t length, const char *file) {
  return ReadProfile(entry, buf, length, [&](const char *key, DWORD size) {
    return GetPrivateProfileString(section, key, defstr, buf, size, file);
  });
}

int32_t ZavGetProfileStr_C(const char *section, const char *entry, const char *defstr, char *buf,
                           int16_t length) {
  return ReadProfile(entry, buf, length, [&](const char *key, DWORD size) {
    return GetProfileString(section, key, defstr, buf, size);
  });
}

int32_t ZavWriPriProfile_C(const char *section, const char *entry, const char *buf,
                           const char *file) {
  return WritePrivateProfileString(section, entry, buf, file);
}

int32_t ZavWriProfileStr_C(const char *section, const char *entry, const char *buf) {
  return WriteProfileString(section, entry, buf);
}

}  // namespace zav
