// The few POSIX calls that the shared tests use, for the Windows builds
// (included ahead of every test file there).
#ifndef ZAV_TESTS_WIN32_POSIX_ENV_H
#define ZAV_TESTS_WIN32_POSIX_ENV_H

#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

inline int setenv(const char *name, const char *value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}

// _putenv_s with "" removes the variable.
inline int unsetenv(const char *name) { return _putenv_s(name, ""); }

// Replaces the trailing XXXXXX of `pattern` and makes that folder.
inline char *mkdtemp(char *pattern) {
  if (_mktemp_s(pattern, strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) return nullptr;
  return pattern;
}

#endif  // ZAV_TESTS_WIN32_POSIX_ENV_H
