// Text comparison, upper-casing and formatting of our own, so that results
// never depend on the machine's locale. Letters are the ASCII A-Z and a-z;
// bytes compare as unsigned values.
#include <cstring>

#include "platform.h"

namespace {

inline unsigned char Fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

}  // namespace

// Only the end of a needs testing: if b ends first, its zero differs from a's byte and stops the
// loop. "ab" against "abc" gives 0 - 99 = -99.
int lstrcmp(const char *a, const char *b) {
  const auto *p = reinterpret_cast<const unsigned char *>(a);
  const auto *q = reinterpret_cast<const unsigned char *>(b);
  while (*p != 0 && *p == *q) ++p, ++q;
  return static_cast<int>(*p) - static_cast<int>(*q);
}

// Folding goes to upper case, which decides where the bytes between Z and a sort: '_' (95) comes
// after 'b' (folded to 66) here, but before it (98) in lstrcmp.
int lstrcmpi(const char *a, const char *b) {
  const auto *p = reinterpret_cast<const unsigned char *>(a);
  const auto *q = reinterpret_cast<const unsigned char *>(b);
  while (*p != 0 && Fold(*p) == Fold(*q)) ++p, ++q;
  return static_cast<int>(Fold(*p)) - static_cast<int>(Fold(*q));
}

int32_t lstrlen(const char *s) {
  return s == nullptr ? 0 : static_cast<int32_t>(std::strlen(s));
}

// memmove, with the length taken beforehand, keeps the copy right when the two texts overlap.
char *lstrcpy(char *dst, const char *src) {
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

char *lstrcat(char *dst, const char *src) {
  lstrcpy(dst + std::strlen(dst), src);
  return dst;
}

char *AnsiUpper(char *s) {
  for (char *p = s; *p != 0; ++p)
    *p = static_cast<char>(Fold(static_cast<unsigned char>(*p)));
  return s;
}

int wsprintf(char *buf, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = wvsprintf(buf, fmt, args);
  va_end(args);
  return n;
}

// The size of buf is not known here, so the caller must provide room for the whole text and its
// zero. The result counts the bytes without that zero.
int wvsprintf(char *buf, const char *fmt, va_list args) {
  char *out = buf;
  for (const char *f = fmt; *f != 0; ++f) {
    if (*f != '%') {
      *out++ = *f;
      continue;
    }
    ++f;
    bool left = false, zero = false;
    // Leading zeros are taken as flags, so "%05d" leaves zero set and 5 as the width.
    for (;; ++f) {
      if (*f == '-') left = true;
      else if (*f == '0') zero = true;
      else break;
    }
    int width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    bool is_long = false;
    if (*f == 'l') is_long = true, ++f;
    char digits[24];
    const char *text = digits;
    int len = 0;
    bool negative = false;
    switch (*f) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        // The argument is narrowed before it is widened to 64 bits: without l, 40000 prints as
        // -25536 under %d, and -1 as 65535 under %u.
        const bool is_signed = *f == 'd' || *f == 'i';
        // The host's int is 16-bit and its long 32-bit; both arrive promoted.
        int64_t v = is_signed ? static_cast<int64_t>(is_long ? static_cast<int32_t>(va_arg(args, int32_t))
                                                            : static_cast<int16_t>(va_arg(args, int)))
                              : static_cast<int64_t>(is_long ? va_arg(args, uint32_t)
                                                             : static_cast<uint16_t>(va_arg(args, unsigned)));
        // In 64 bits even -2147483648 can be negated without overflow.
        if (v < 0) negative = true, v = -v;
        const unsigned base = (*f == 'x' || *f == 'X') ? 16 : 10;
        const char *set = *f == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char rev[24];
        int n = 0;
        // Digits come out lowest first and are reversed below; testing at the end gives the value
        // 0 its one digit.
        do {
          rev[n++] = set[v % base];
          v /= base;
        } while (v != 0);
        if (negative) digits[len++] = '-';
        while (n > 0) digits[len++] = rev[--n];
        break;
      }
      case 'c':
        digits[0] = static_cast<char>(va_arg(args, int));
        len = 1;
        break;
      case 's':
        text = va_arg(args, const char *);
        if (text == nullptr) text = "(null)";
        len = static_cast<int>(std::strlen(text));
        break;
      case '%':
        digits[0] = '%';
        len = 1;
        break;
      default:  // unknown conversion: copied as it stands
        *out++ = '%';
        // Returning here keeps the outer loop's ++f from stepping past the format's final zero.
        if (*f == 0) {  // a lone % at the end: the text still ends with a zero
          *out = 0;
          return static_cast<int>(out - buf);
        }
        *out++ = *f;
        continue;
    }
    // The width is a minimum: longer text is never cut.
    int pad = width > len ? width - len : 0;
    // A '-' flag overrides '0'. For -42 under "%05d", len is 3 and pad 2, so the sign, two zeros
    // and "42" give "-0042".
    if (!left && zero && text == digits && *f != 'c' && *f != 's') {
      // zero padding goes after the sign
      int start = 0;
      if (negative) *out++ = '-', start = 1;
      while (pad-- > 0) *out++ = '0';
      std::memcpy(out, text + start, static_cast<size_t>(len - start));
      out += len - start;
      continue;
    }
    if (!left)
      while (pad-- > 0) *out++ = ' ';
    std::memcpy(out, text, static_cast<size_t>(len));
    out += len;
    if (left)
      while (pad-- > 0) *out++ = ' ';
  }
  *out = 0;
  return static_cast<int>(out - buf);
}
