// The library's number conversions. One rule each, used everywhere:
//
// atof: leading white space (space, tab, CR, LF, VT, FF), an optional sign,
//   digits with an optional decimal point, and an optional exponent brought
//   in by E, e, D or d with an optional sign and digits. The longest such
//   prefix is converted, rounded correctly (as strtod would for the same
//   digits); no digits give 0. No hexadecimal, infinity or NaN forms, and no
//   dependence on the locale.
// atol: white space, optional sign, decimal digits up to the first other
//   character, 32-bit, saturating at the 32-bit limits; no digits give 0.
#ifndef ZAV_CORE_NUMBER_H
#define ZAV_CORE_NUMBER_H

#include <cstdint>

namespace zav {

// Converts the text in [p, end) (or up to its zero, whichever comes first).
double ParseNumber(const char *p, const char *end);
inline double ZavAtof(const char *s) { return ParseNumber(s, nullptr); }

int32_t ParseLong(const char *p, const char *end);
inline int32_t ZavAtol(const char *s) { return ParseLong(s, nullptr); }

// "%f": every digit before the point, six after it, rounded; "-" for
// negative values. Writes at most kFixedMax bytes and a zero; returns the
// length.
inline constexpr int kFixedMax = 330;
int FormatFixed(double value, char *out);

}  // namespace zav

#endif  // ZAV_CORE_NUMBER_H
