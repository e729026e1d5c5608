// Number conversions (rules in number.h).
//
// atof reads the prefix once. Up to 19 significant digits with a decimal
// exponent of at most 22 either way are exact in double arithmetic (the
// mantissa below 2^53), which covers nearly every table cell; anything else
// is handed to std::from_chars, which rounds correctly and ignores the
// locale.
#include "number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace zav {

namespace {

// The two ends of a text: a bound, or its zero. A zero byte matches no
// part of the grammar (space, sign, digit, point, exponent), so a bounded
// text need not look for one: it ends the number wherever it stands.
struct ToBound {
  const char *end;
  bool More(const char *p) const { return p < end; }
};
struct ToZero {
  bool More(const char *p) const { return *p != 0; }
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common cell: at most 19 digits with an optional point and no
// exponent, whose value is then exact in double arithmetic. False for
// anything else, which the general path takes.
template <class Text>
inline bool ParsePlainDecimal(const char *p, Text t, double *value) {
  uint64_t m = 0;
  const char *const first = p;
  while (t.More(p) && IsDigit(*p)) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
  int digits = static_cast<int>(p - first), fraction = 0;
  if (digits > 19) return false;  // m may have wrapped
  if (t.More(p) && *p == '.') {
    const char *const point = ++p;
    while (t.More(p) && IsDigit(*p)) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
    fraction = static_cast<int>(p - point);
    digits += fraction;
  }
  if (digits == 0 || digits > 19 || fraction > 22 || m > (uint64_t{1} << 53)) return false;
  if (t.More(p) && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) return false;
  *value = static_cast<double>(m) / kPow10[fraction];
  return true;
}

template <class Text>
double Parse(const char *p, Text t) {
  while (t.More(p) && IsSpace(*p)) ++p;
  bool negative = false;
  if (t.More(p) && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (double v; ParsePlainDecimal(p, t, &v)) return negative ? -v : v;
  const char *digits = p;
  uint64_t mantissa = 0;
  int significant = 0;   // digits taken into the mantissa
  int64_t exp10 = 0;     // decimal exponent of the mantissa
  int64_t magnitude = 0;  // position of the first nonzero digit, for range errors
  bool seen_digit = false, seen_nonzero = false, dropped = false;
  auto digit = [&](char c, bool fraction) {
    seen_digit = true;
    if (!seen_nonzero && c == '0') {
      if (fraction) --exp10, --magnitude;
      return;
    }
    if (!seen_nonzero) seen_nonzero = true;
    if (!fraction) ++magnitude;
    if (significant < 19) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      ++significant;
      if (fraction) --exp10;
    } else {
      if (c != '0') dropped = true;
      if (!fraction) ++exp10;
    }
  };
  while (t.More(p) && IsDigit(*p)) digit(*p++, false);
  if (t.More(p) && *p == '.') {
    ++p;
    while (t.More(p) && IsDigit(*p)) digit(*p++, true);
  }
  if (!seen_digit) return 0.0;
  const char *number_end = p;
  int64_t exponent = 0;
  if (t.More(p) && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
    const char *q = p + 1;
    bool exp_negative = false;
    if (t.More(q) && (*q == '+' || *q == '-')) exp_negative = *q++ == '-';
    if (t.More(q) && IsDigit(*q)) {
      while (t.More(q) && IsDigit(*q)) {
        if (exponent < 100000000) exponent = exponent * 10 + (*q - '0');
        ++q;
      }
      if (exp_negative) exponent = -exponent;
      number_end = q;
    }
  }
  double value;
  const int64_t e = exp10 + exponent;
  if (!seen_nonzero) {
    value = 0.0;
  } else if (!dropped && mantissa <= (uint64_t{1} << 53) && e >= -22 && e <= 22) {
    value = e >= 0 ? static_cast<double>(mantissa) * kPow10[e]
                   : static_cast<double>(mantissa) / kPow10[-e];
  } else {
    std::string text(digits, number_end);
    for (char &c : text)
      if (c == 'd' || c == 'D') c = 'e';
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range)
      value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double ParseNumber(const char *p, const char *end) {
  return end != nullptr ? Parse(p, ToBound{end}) : Parse(p, ToZero{});
}

int32_t ParseLong(const char *p, const char *end) {
  const auto more = [end](const char *q) { return (end == nullptr || q < end) && *q != 0; };
  while (more(p) && IsSpace(*p)) ++p;
  bool negative = false;
  if (more(p) && (*p == '+' || *p == '-')) negative = *p++ == '-';
  int64_t v = 0;
  while (more(p) && IsDigit(*p)) {
    if (v <= int64_t{INT32_MAX} + 1) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int FormatFixed(double value, char *out) {
  const auto r = std::to_chars(out, out + kFixedMax, value, std::chars_format::fixed, 6);
  *r.ptr = 0;
  return static_cast<int>(r.ptr - out);
}

}  // namespace zav
