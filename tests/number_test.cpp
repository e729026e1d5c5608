// Number conversions: the atof rule against the C library's correctly
// rounded strtod (in the C locale), the atol rule, and "%f" formatting
// against printf.
#include "number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace zav::number_test {
namespace {

// What strtod makes of the same digits: D and d exponents read as e. A text
// with no number is +0 by the C standard, whose word is taken here over
// C libraries that keep the sign of "-." (mingw-w64's).
double Reference(std::string text) {
  // Every d becomes e, not just an exponent's. strtod also reads hex, "inf" and "nan", which
  // ZavAtof takes as 0 or a bare prefix, so such texts are tested against literal values instead.
  for (char &c : text)
    if (c == 'd' || c == 'D') c = 'e';
  char *end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // An end pointer still at the start means that nothing was converted.
  return end == text.c_str() ? 0.0 : v;
}

// Comparing bytes tells -0 from +0 and lets a NaN match itself; == does neither.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(NumberTest, PrefixRule) {
  // A value is expected for the longest prefix that forms a number: "1e+" gives 1 because an
  // exponent without digits is dropped, and "0x1A" gives 0 because reading stops at the x. The
  // zeros here are +0, so "-" must not come back as -0.
  const struct {
    const char *text;
    double value;
  } cases[] = {
      {"", 0},          {"abc", 0},          {"12abc", 12},       {"  \t\r\n\v\f7", 7},
      {"+5", 5},        {"-2.5", -2.5},      {".5", 0.5},         {"5.", 5},
      {"-.25e1", -2.5}, {"1e3", 1000},       {"1E3", 1000},       {"1d3", 1000},
      {"1D-3", 0.001},  {"2.5e+2", 250},     {"1e", 1},           {"1e+", 1},
      {"1ex", 1},       {"1d", 1},           {".", 0},            {"-", 0},
      {"+-1", 0},       {"--1", 0},          {".e5", 0},          {"e5", 0},
      {"0x1A", 0},      {"0x1p3", 0},        {"inf", 0},          {"-infinity", 0},
      {"nan", 0},       {"NAN(1)", 0},       {"1,5", 1},          {"1 000", 1},
      {"12.34.56", 12.34}, {"1e2e3", 100},   {"007", 7},          {"0.000", 0},
      {"1_000", 1},     {"\xa0" "1", 0},     {"3\t4", 3},         {"- 1", 0},
  };
  for (const auto &c : cases) {
    EXPECT_TRUE(SameBits(ZavAtof(c.text), c.value))
        << '[' << c.text << "] gives " << ZavAtof(c.text);
  }
  // The sign survives once a digit has been read, even if the value is zero.
  EXPECT_TRUE(std::signbit(ZavAtof("-0")));
  EXPECT_TRUE(std::signbit(ZavAtof("-0.0e5")));
  EXPECT_FALSE(std::signbit(ZavAtof("0")));
}

TEST(NumberTest, StopsAtTheEndOfTheRange) {
  const char text[] = "12345e2";
  // The end pointer is exclusive: text + 3 leaves "123".
  EXPECT_EQ(ParseNumber(text, text + 3), 123);
  EXPECT_EQ(ParseNumber(text, text + 6), 12345);  // "12345e": no exponent digits
  EXPECT_EQ(ParseNumber(text, text + 7), 1234500);
  EXPECT_EQ(ParseNumber(text, text), 0);
  // A 400-digit text cut to 300 digits.
  const std::string ones(400, '1');
  // Reading past the cut would take in all 400 ones and overflow to infinity, so an overrun can't
  // go unnoticed.
  EXPECT_TRUE(SameBits(ParseNumber(ones.data(), ones.data() + 300), Reference(ones.substr(0, 300))));
  // These bounds hold without Reference: 300 ones are about 1.11e299.
  EXPECT_GT(ParseNumber(ones.data(), ones.data() + 300), 1.1e299);
  EXPECT_LT(ParseNumber(ones.data(), ones.data() + 300), 1.2e299);
}

TEST(NumberTest, TrickyInputsRoundLikeStrtod) {
  // Many of these sit on or beside a rounding boundary. 9007199254740993 is 2^53 + 1, halfway
  // between two doubles, and goes to the even 9007199254740992; a single nonzero digit far behind
  // the point must push it up to 9007199254740994. Others have exponents too large for 32 bits, or
  // long runs of digits that the exponent cancels: 350 zeros after the point, then 1e350, make
  // 0.1.
  const std::string tricky[] = {
      "0.1", "0.2", "0.3", "1e23", "8.533e-300", "123456789012345678",
      "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995",
      "9007199254740993.0000000000000000000000000001",
      "9007199254740992.9999999999999999999999999999",
      "1.00000000000000011102230246251565404236316680908203125",   // halfway, even
      "1.00000000000000011102230246251565404236316680908203124",
      "1.00000000000000011102230246251565404236316680908203126",
      "1.00000000000000033306690738754696212708950042724609375",   // halfway, odd
      "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072014e-308",
      "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "2.4703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989828234772285886546332835517796989819938739800539093906315035659515570226392290858392449105184435931802849936536152500319370457678249219365623669863658480757001585769269903706311928279558551332927834338409351978015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007967761930577506740176324673600968951340535537458516661134223766678604162159680461914467291840300530057530849048765391711386591646239524912623653881879636239373280423891018672348497668235089863388587925628302755995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412532098591327667236328125e-324",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "179769313486231580793728971405301e276", "1e308", "1e309", "-1e309",
      "1e-400", "1e999999999999", "1e-999999999999", "0e999999999999",
      "123456789012345678901234567890e-999999999", "0.000000000000000000000000000001e330",
      "1e2147483648", "1e-2147483649", "1e22", "1e-22", "1e23", "1e-23",
      "4503599627370496.5", "4503599627370497.5", "5e-324", "5e-325",
      "3.0517578125e-05", "2.0000000000000004", "2.00000000000000044408920985006261616945267",
      std::string("0.") + std::string(350, '0') + "1e350",
      std::string(320, '9'), std::string(320, '9') + "e-320",
      "1" + std::string(308, '0'), "1" + std::string(309, '0'),
      "  -7.25D+01", "12.5d-1xyz", "6.02214076E23",
  };
  for (const std::string &t : tricky) {
    const double ours = ZavAtof(t.c_str()), theirs = Reference(t);
    EXPECT_TRUE(SameBits(ours, theirs)) << t << ": " << ours << " vs " << theirs;
  }
}

// Random texts in the grammar (and just outside it), compared bit for bit.
TEST(NumberTest, RandomInputsRoundLikeStrtod) {
  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937_64 rng(20240601);
  // Gives 0 to n - 1, so n must be above 0. The plain remainder keeps the sequence the same with
  // every standard library, which std::uniform_int_distribution does not promise.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
    return s;
  };
  // Repeated entries are weights: half of the texts get no leading space. The counts passed to
  // pick below must match the sizes of these arrays.
  const char *spaces[] = {"", "", "", " ", "\t", "  \n"};
  const char *signs[] = {"", "", "-", "+"};
  const char *marks[] = {"e", "E", "d", "D"};
  const char *tails[] = {"", "", "x", " 5", ".", "e", "-", "\t1"};
  for (int i = 0; i < 200000; ++i) {
    std::string t = spaces[pick(6)];
    t += signs[pick(4)];
    // One text in ten may have up to 399 digits, the others at most 24. A length of 0 is possible
    // and can leave a text with no number at all.
    const int len = pick(10) == 0 ? pick(400) : pick(25);
    if (pick(4) == 0) t.append(static_cast<size_t>(pick(30)), '0');
    const std::string ds = digits(len);
    // The point may stand anywhere from before the first digit (0) to after the last (len); -1
    // matches no k and leaves it out.
    const int dot = pick(3) == 0 ? pick(len + 1) : -1;
    // Runs one step past the last digit so that a point can follow it: with len 3 and dot 3 the
    // text ends in "123.". The k < len check keeps that extra step from reading a digit.
    for (int k = 0; k <= len; ++k) {
      if (k == dot) t += '.';
      if (k < len) t += ds[static_cast<size_t>(k)];
    }
    if (pick(2) == 0) {
      t += marks[pick(4)];
      t += signs[pick(4)];
      const int e = pick(5) == 0 ? pick(400) : pick(40);
      t += std::to_string(e);
    }
    // A tail may extend the number rather than end it: "." is part of it when there was no point
    // or exponent yet, and "e" begins an exponent that has no digits.
    t += tails[pick(8)];
    const double ours = ZavAtof(t.c_str()), theirs = Reference(t);
    ASSERT_TRUE(SameBits(ours, theirs)) << '[' << t << "]: " << ours << " vs " << theirs;
  }
  // Exact decimal forms of random doubles, and their neighbours.
  for (int i = 0; i < 50000; ++i) {
    // Random bits spread the values over the whole exponent range, subnormals included, where
    // random decimal values would cluster.
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // Infinities and NaNs print as words, which strtod reads and ZavAtof takes as 0.
    if (!std::isfinite(d)) continue;
    char text[64];
    // Between 2 and 21 significant digits. From 17 on the text identifies the double itself; with
    // fewer it usually names a value nearby.
    std::snprintf(text, sizeof text, "%.*e", pick(20) + 1, d);
    const double ours = ZavAtof(text), theirs = Reference(text);
    ASSERT_TRUE(SameBits(ours, theirs)) << text;
  }
}

TEST(NumberTest, IndependentOfTheLocale) {
  const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"};
  const char *set = nullptr;
  // setlocale returns null for a locale that is not installed and leaves the current one in place,
  // so the next name can be tried.
  for (const char *n : names)
    if ((set = std::setlocale(LC_ALL, n)) != nullptr) break;
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
  const bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  // Results are only collected while the locale is set; they are checked after it has been put
  // back.
  const double a = ZavAtof("1.5"), b = ZavAtof("1,5"), c = ZavAtof("-2.25d2");
  char text[kFixedMax + 1];
  FormatFixed(1234.5, text);
  // The locale belongs to the whole process, and the strtod and printf comparisons of other tests
  // need the C locale's decimal point.
  std::setlocale(LC_ALL, "C");
  // With a locale that uses a point the checks below would prove nothing.
  EXPECT_TRUE(comma) << set;
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 1.0);
  EXPECT_EQ(c, -225.0);
  EXPECT_STREQ(text, "1234.500000");
}

TEST(NumberTest, FormatFixedMatchesPrintf) {
  std::mt19937_64 rng(7);
  // Includes values at or near half a unit of the last printed digit, such as 0.0000015, negative
  // ones that print as zero, and a NaN made by subtracting infinity from itself.
  std::vector<double> values = {0.0,     -0.0,   0.5,    1.5,   2.5,   -2.5,       0.0000005,
                                0.0000015, 1e-7, -1e-7,  12.5,  1e15,  123456.789, 1e300,
                                -1e308,  std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::infinity() -
                                    std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double d;
    // Unlike in the strtod test, infinities and NaNs stay in, since FormatFixed has to print them
    // too.
    std::memcpy(&d, &bits, sizeof d);
    values.push_back(d);
    // Quotients of ordinary size, as random bits mostly give huge or tiny numbers. The cast to
    // int64_t comes before the subtraction so that the result can go below zero instead of
    // wrapping.
    values.push_back(static_cast<double>(static_cast<int64_t>(rng() % 2000000001) - 1000000000) /
                     static_cast<double>(1 + rng() % 100000));
  }
  for (const double v : values) {
    // The longest "%f" text, that of the negated largest double, has 317 characters: a sign, 309
    // digits, the point and 6 decimals.
    char ours[kFixedMax + 1], theirs[400];
    const int n = FormatFixed(v, ours);
    std::snprintf(theirs, sizeof theirs, "%f", v);
    // Not every printf shows the sign of a NaN (mingw-w64's does not); ours
    // does, as glibc's.
    if (std::isnan(v)) std::snprintf(theirs, sizeof theirs, "%snan", std::signbit(v) ? "-" : "");
    ASSERT_STREQ(ours, theirs);
    // The returned length leaves out the terminating zero, which is why the buffer is kFixedMax +
    // 1 long.
    ASSERT_EQ(n, static_cast<int>(std::strlen(theirs)));
    ASSERT_LE(n, kFixedMax);
  }
}

TEST(NumberTest, AtolRule) {
  // Reading stops at the first character that is not a digit, so "3.9" gives 3 and "1e5" gives 1.
  // Values outside 32 bits stick at the nearer limit instead of wrapping, however many digits
  // follow.
  const struct {
    const char *text;
    int32_t value;
  } cases[] = {
      {"", 0},           {"x", 0},
      {"42", 42},        {"  -17abc", -17},
      {"+8", 8},         {"3.9", 3},
      {"1e5", 1},        {"\t\n12", 12},
      {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN},
      {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN},
      {"0x10", 0},       {"- 4", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(ZavAtol(c.text), c.value) << c.text;
  const char text[] = "12345";
  EXPECT_EQ(ParseLong(text, text + 2), 12);
}

}  // namespace
}  // namespace zav::number_test
