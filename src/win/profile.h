// The host's profile strings: WIN.INI and private profile files read and
// written on the host's behalf, with a key listing joined by TABs.
#ifndef ZAV_WIN_PROFILE_H
#define ZAV_WIN_PROFILE_H

#include <cstdint>

namespace zav {

// With a null or empty `entry`, `buf` receives the names of the keys of
// `section` separated by TAB; otherwise the entry's value or `defstr`. The
// result is the profile function's byte count n, and buf[n] is zero. A null
// buf or a `length` of 0 or less writes nothing and gives 0. A null `file`
// means WIN.INI.
int32_t ZavGetPriProfile_C(const char *section, const char *entry, const char *defstr, char *buf,
                           int16_t length, const char *file);
int32_t ZavGetProfileStr_C(const char *section, const char *entry, const char *defstr, char *buf,
                           int16_t length);
// The profile function's success flag.
int32_t ZavWriPriProfile_C(const char *section, const char *entry, const char *buf,
                           const char *file);
int32_t ZavWriProfileStr_C(const char *section, const char *entry, const char *buf);

}  // namespace zav

#endif  // ZAV_WIN_PROFILE_H
