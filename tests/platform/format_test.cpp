#include "platform/maths/format.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace hs {
namespace {

TEST(FormatGeneralTest, Table) {
  struct Case {
    double v;
    char sep;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {1.5, '.', "1.5"},
      {2, '.', "2"},
      {1.5, ',', "1,5"},
      {0, '.', "0"},
      {-0.0, '.', "0"},
      {-2.25, ',', "-2,25"},
      {0.1, '.', "0.1"},
      {0.1 + 0.2, '.', "0.3"},  // 15 significant digits hide the binary noise
      {1.0 / 3, '.', "0.333333333333333"},
      {100, '.', "100"},
      {1234567.25, '.', "1234567.25"},  // no thousands separators
      {999999999999999, '.', "999999999999999"},
      {1e15, '.', "1E+15"},
      {123456789012345678.0, '.', "1.23456789012346E+17"},
      {0.0001, '.', "0.0001"},
      {0.00001, ',', "1E-05"},
      {-0.000015, ',', "-1,5E-05"},
      {std::nan(""), '.', "NaN"},
      {inf, '.', "Infinity"},
      {-inf, '.', "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.v, c.sep), c.text) << c.v;
  EXPECT_EQ(FormatGeneral(0.75), "0.75");  // '.' by default
}

TEST(RoundHalfEvenTest, Table) {
  struct Case {
    double v;
    int decimals;
    double rounded;
  };
  const std::vector<Case> cases = {
      {0.125, 2, 0.12},  // exact half: to the even hundredth
      {0.375, 2, 0.38},
      {-0.125, 2, -0.12},
      {0.135, 2, 0.14},  // the double nearest 0.135 lies above it
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-2.5, 0, -2},
      {-3.5, 0, -4},
      {2.4999, 0, 2},
      {-2.6, 0, -3},
      {2.675, 2, 2.68},  // 2.675 × 100 is exactly 267.5 in double: the product is rounded
      {1.005, 2, 1},     // 1.005 × 100 is just below 100.5
      {1225, -1, 1220},
      {1235, -1, 1240},
      {1.5, 20, 1.5},     // nothing beyond 20 places
      {1e300, 2, 1e300},  // too large to scale: unchanged
      {123.456, 400, 123.456},
      {123.456, -400, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.v, c.decimals), c.rounded) << c.v << " to " << c.decimals;
  }
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""), 2)));
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
}

TEST(RoundHalfEvenTest, TiesDoNotFollowTheRoundingMode) {
  const int saved = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    EXPECT_EQ(RoundHalfEven(2.5, 0), 2) << mode;
    EXPECT_EQ(RoundHalfEven(3.5, 0), 4) << mode;
    EXPECT_EQ(RoundHalfEven(-2.5, 0), -2) << mode;
    EXPECT_EQ(RoundHalfEven(2.4, 0), 2) << mode;
    EXPECT_EQ(RoundHalfEven(2.6, 0), 3) << mode;
  }
  std::fesetround(saved);
}

TEST(FormatRoundedTest, RoundsThenWritesGeneralForm) {
  EXPECT_EQ(FormatRounded(0.125, 2, '.'), "0.12");
  EXPECT_EQ(FormatRounded(1.999, 2, '.'), "2");
  EXPECT_EQ(FormatRounded(1.25, 1, ','), "1,2");
  EXPECT_EQ(FormatRounded(2.35, 2, "\u066B"), "2\u066B35") << "a separator of several bytes";
  EXPECT_EQ(FormatRounded(-0.004, 2, '.'), "0");
  EXPECT_EQ(FormatRounded(12345.678, 2, '.'), "12345.68");
}

TEST(FormatFloatTest, SevenSignificantDigits) {
  struct Case {
    float v;
    const char* text;
  };
  const float percent = 0.57f * 100;
  const std::vector<Case> cases = {
      {0.05f, "0.05"},          {percent, "57"},         {0.1f, "0.1"},
      {0.25f, "0.25"},          {1.0f / 3, "0.3333333"}, {100.0f, "100"},
      {1234567.0f, "1234567"},  {-0.0f, "0"},            {-12.5f, "-12.5"},
      {16777216.0f, "1.677722E+07"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.v), c.text) << c.v;
}

TEST(FormatTest, BoolText) {
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

// The C locale of the process must not change the texts, whatever decimal point it uses: a
// comma (German) or a two-byte separator (Pashto). The build makes both locales for the tests.
TEST(FormatTest, IgnoresTheCLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ::setenv("LOCPATH", HANDSPAN_TEST_LOCALES, 1);
  for (const char* name : {"de_DE.UTF-8", "ps_AF.UTF-8"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << "the build makes it in " HANDSPAN_TEST_LOCALES;
    char point[16];
    std::snprintf(point, sizeof point, "%.1f", 1.5);
    ASSERT_NE(std::string(point), "1.5") << "the locale's own decimal point is in use";
    EXPECT_EQ(FormatGeneral(1.5), "1.5");
    EXPECT_EQ(FormatGeneral(1.5, ','), "1,5");
    EXPECT_EQ(FormatGeneral(-1234567.125), "-1234567.125");
    EXPECT_EQ(FormatGeneral(0.000015), "1.5E-05");
    EXPECT_EQ(FormatRounded(0.125, 2, '.'), "0.12");
    EXPECT_EQ(FormatFloat(0.05f), "0.05");
  }
  std::setlocale(LC_ALL, saved.c_str());
  ::unsetenv("LOCPATH");
}

// --- the shortest decimals, against the standard library's exact conversion ---

template <class F>
F FromBits(uint64_t bits) {
  F f;
  if constexpr (sizeof(F) == 4) {
    const uint32_t b = static_cast<uint32_t>(bits);
    std::memcpy(&f, &b, sizeof f);
  } else {
    std::memcpy(&f, &bits, sizeof f);
  }
  return f;
}

// std::to_chars's shortest scientific form as digits and exponent.
template <class F>
Decimal Reference(F v) {
  char text[64];
  char* end = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::scientific).ptr;
  *end = '\0';
  Decimal d;
  d.negative = text[0] == '-';
  const char* e = std::find(text, end, 'e');
  std::string digits;
  for (const char* c = text + (d.negative ? 1 : 0); c < e; ++c)
    if (*c != '.') digits += *c;
  const int places = static_cast<int>(digits.size()) - 1;
  d.exponent = std::atoi(e + 1) - places;
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++d.exponent;
  }
  d.digits = std::stoull(digits);
  return d;
}

// Every exponent with the lowest and highest significands around its power of two (where the
// interval is lopsided), the subnormals' smallest, the largest values, then random bit patterns.
template <class F>
std::vector<uint64_t> Sample(int randomCount) {
  constexpr int kBits = sizeof(F) == 4 ? 23 : 52;
  constexpr uint64_t kExponents = sizeof(F) == 4 ? 255 : 2047;
  std::vector<uint64_t> bits;
  for (uint64_t e = 0; e < kExponents; ++e)
    for (uint64_t m : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{3}}) {
      bits.push_back((e << kBits) | m);
      bits.push_back((e << kBits) | ((uint64_t{1} << kBits) - 1 - m));
    }
  for (uint64_t m = 1; m < 5000; ++m) bits.push_back(m);  // the smallest subnormals
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < randomCount; ++i) bits.push_back(rng() & (sizeof(F) == 4 ? 0x7FFFFFFF : ~0ULL >> 1));
  return bits;
}

template <class F>
void ExpectAgreement(int randomCount) {
  int faults = 0;
  for (uint64_t b : Sample<F>(randomCount)) {
    for (const F v : {FromBits<F>(b), -FromBits<F>(b)}) {
      if (!std::isfinite(v) || v == 0) continue;
      const Decimal mine = ShortestDecimal(v), theirs = Reference(v);
      if (mine.digits != theirs.digits || mine.exponent != theirs.exponent ||
          mine.negative != theirs.negative) {
        ADD_FAILURE() << "bits " << std::hex << b << std::dec << ": " << mine.digits << "e"
                      << mine.exponent << ", the library " << theirs.digits << "e" << theirs.exponent;
        if (++faults > 10) return;
      }
    }
  }
}

// (Checked once over every float: the same 2^31 results as the library, and only the two
// floats below differ through a double.) Sanitizer builds check fewer random patterns.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif

TEST(ShortestDecimalTest, FloatsAgreeWithTheStandardLibrary) { ExpectAgreement<float>(2000000 / kScale); }

TEST(ShortestDecimalTest, DoublesAgreeWithTheStandardLibrary) { ExpectAgreement<double>(100000 / kScale); }

TEST(ShortestDecimalTest, ZeroAndNonFinite) {
  for (float v : {0.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_EQ(ShortestDecimal(v).digits, 0u) << v;
    EXPECT_EQ(ShortestDecimal(static_cast<double>(v)).digits, 0u) << v;
  }
  EXPECT_TRUE(ShortestDecimal(-0.0f).negative);
}

// A reader that takes the nearest double and then the nearest float reads the shortest decimal
// of 7.0385307e-26 (bits 15ae43fd) as its neighbour above; through a double, each of the two
// has a decimal of its own, and every other float reads back from its shortest decimal.
TEST(ShortestDecimalTest, ThroughADoubleEachFloatReadsBack) {
  const float lower = FromBits<float>(0x15ae43fd), upper = FromBits<float>(0x15ae43fe);
  EXPECT_EQ(ShortestDecimal(lower).digits, 7038531u);
  EXPECT_EQ(static_cast<float>(ToDouble(ShortestDecimal(lower))), upper);
  std::string text;
  AppendShortest(lower, NumberLayout::kStore, text);
  EXPECT_EQ(text, "7.0385307e-26");
  text.clear();
  AppendShortest(upper, NumberLayout::kStore, text);
  EXPECT_EQ(text, "7.038531e-26");
  int faults = 0;
  for (uint64_t b : Sample<float>(200000 / kScale)) {
    const float v = FromBits<float>(b);
    if (!std::isfinite(v) || v == 0) continue;
    const Decimal d = ShortestDecimalThroughDouble(v);
    if (static_cast<float>(ToDouble(d)) != v && ++faults < 10) ADD_FAILURE() << std::hex << b;
    const Decimal direct = ShortestDecimal(v);
    if (b != 0x15ae43fd && b != 0x15ae43fe && (d.digits != direct.digits || d.exponent != direct.exponent) &&
        ++faults < 10)
      ADD_FAILURE() << std::hex << b;
  }
}

TEST(ShortestDecimalTest, Layouts) {
  struct Case {
    float v;
    const char* json;
    const char* store;  // as printf's %g with the decimal's digits
  };
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {0.1f, "0.1", "0.1"},
      {-2.5f, "-2.5", "-2.5"},
      {0.33333334f, "0.33333334", "0.33333334"},
      {10, "10", "1e+01"},
      {100000, "100000", "1e+05"},
      {123456, "123456", "123456"},
      {16777216, "16777216", "16777216"},
      {123456789.0f, "123456790", "1.2345679e+08"},  // the float is 123456792
      {1e20f, "1e+20", "1e+20"},
      {0.0001f, "0.0001", "0.0001"},
      {0.00012f, "0.00012", "0.00012"},
      {1e-5f, "1e-05", "1e-05"},
      {-1.5e-7f, "-1.5e-07", "-1.5e-07"},
      {1e-45f, "1e-45", "1e-45"},
      {3.4028235e38f, "3.4028235e+38", "3.4028235e+38"},
      {0.0f, "0", "0"},
      {-0.0f, "0", "-0.0"},
      {nan, "null", "null"},
      {-inf, "null", "null"},
  };
  for (const Case& c : cases) {
    std::string json, store;
    AppendShortest(c.v, NumberLayout::kJson, json);
    AppendShortest(c.v, NumberLayout::kStore, store);
    EXPECT_EQ(json, c.json) << c.v;
    EXPECT_EQ(store, c.store) << c.v;
  }
}

TEST(ShortestDecimalTest, DoublesInJson) {
  struct Case {
    double v;
    const char* json;
  };
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {8999999999999999.0, "8999999999999999"},  // whole numbers below 9e15 in full
      {9e15, "9e+15"},
      {123456789012345.6, "123456789012345.6"},
      {1234567890123456.8, "1.2345678901234568e+15"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
      {-1.7976931348623157e308, "-1.7976931348623157e+308"},
      {-0.0, "0"},
  };
  for (const Case& c : cases) {
    std::string json;
    AppendShortest(c.v, NumberLayout::kJson, json);
    EXPECT_EQ(json, c.json) << c.v;
  }
}

}  // namespace
}  // namespace hs

