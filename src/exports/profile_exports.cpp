// Profile string exports.
#include "guard.h"
#include "profile.h"
#include "zavlib.h"

extern "C" {

// Hands profile string reads and writes to their helpers with the arguments unchanged. Each call
// holds the process-wide export lock until its helper returns, so calls from different threads run
// one after another. An exception is reported as the memory error and gives the result 0.
ZAVAPI int32_t ZAVGETPRIPROFILE_C(const char *section, const char *entry, const char *defstr,
                                  char *buf, int16_t length, const char *file) {
  return zav::Guarded<int32_t>(
      0, [&] { return zav::ZavGetPriProfile_C(section, entry, defstr, buf, length, file); });
}

ZAVAPI int32_t ZAVWRIPRIPROFILE_C(const char *section, const char *entry, const char *buf,
                                  const char *file) {
  return zav::Guarded<int32_t>(0,
                               [&] { return zav::ZavWriPriProfile_C(section, entry, buf, file); });
}

// Takes no file name, unlike the pair above.
ZAVAPI int32_t ZAVGETPROFILESTR_C(const char *section, const char *entry, const char *defstr,
                                  char *buf, int16_t length) {
  return zav::Guarded<int32_t>(
      0, [&] { return zav::ZavGetProfileStr_C(section, entry, defstr, buf, length); });
}

ZAVAPI int32_t ZAVWRIPROFILESTR_C(const char *section, const char *entry, const char *buf) {
  return zav::Guarded<int32_t>(0, [&] { return zav::ZavWriProfileStr_C(section, entry, buf); });
}

}  // extern "C"
