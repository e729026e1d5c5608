// zav bizday: business days to calendar days.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

// Turns two command-line words into one printed day: BizDay takes the positionals, has Whole check
// each, then lets zav_business_day do the counting. Bad arguments leave through Fail before that
// call, so its refusal is reported as a day out of range.
constexpr char kUsage[] =
    "usage: zav bizday POSITION DAYS\n"
    "\n"
    "Prints the calendar day on which business day DAYS falls, counting\n"
    "from a day 1 that lies at week position POSITION: positions 1 to 5 are\n"
    "business days, 6 and 7 are not. Day 1 is calendar day 1, and a weekend\n"
    "after the last business day is not added: from position 1, 5 business\n"
    "days end on day 5 and 6 on day 8; from position 6, 1 business day ends\n"
    "on day 3.\n"
    "\n"
    "POSITION is 1 to 7, DAYS at least 1; a day beyond 2147483647 cannot be\n"
    "counted (status 1). Errors are one line on standard error, with\n"
    "status 2 for a bad argument.\n";

// Accepts a decimal number only if it fills the text and lies in lo to hi; *out stays untouched on
// failure. Leading white space and a plus sign pass, as strtoll takes them.
bool Whole(const std::string &text, long long lo, long long hi, long long *out) {
  // Empty text would otherwise parse as 0.
  if (text.empty()) return false;
  // strtoll sets errno on overflow but never clears it, so a stale value would refuse a good
  // number.
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // For "7x" end stops at the x, so the text is refused.
  if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int Fail(const char *text) {
  std::fprintf(stderr, "zav bizday: %s\n", text);
  return 2;
}

int BizDay(Args &args) {
  std::vector<std::string> words;
  try {
    words = args.Positionals();
  } catch (const UsageError &e) {
    return Fail(e.text.c_str());
  }
  if (words.size() != 2) return Fail("expects POSITION and DAYS (zav bizday --help)");
  long long position = 0, days = 0;
  if (!Whole(words[0], 1, 7, &position)) return Fail("POSITION must be a whole number from 1 to 7");
  if (!Whole(words[1], 1, INT32_MAX, &days))
    return Fail("DAYS must be a whole number from 1 to 2147483647");
  int32_t day = 0;
  // Both casts keep the value, since Whole has bounded it.
  if (zav_business_day(static_cast<int32_t>(position), static_cast<int32_t>(days), &day) !=
      ZAV_OK) {
    // Not through Fail, which returns 2.
    std::fprintf(stderr, "zav bizday: the calendar day lies beyond 2147483647\n");
    return 1;
  }
  std::printf("%ld\n", static_cast<long>(day));
  return 0;
}

const Registration kBizDay({"bizday", "calendar day of the n-th business day", kUsage, BizDay});

}  // namespace

}  // namespace zav::cli
