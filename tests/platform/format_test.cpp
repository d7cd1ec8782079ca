#include "platform/maths/format.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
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

}  // namespace
}  // namespace hs

#include "platform/reflection/value_json.h"

namespace hs {
namespace {

// The browser host's JSON: one line, strings escaped, floats in their shortest form, no NaN.
TEST(ValueJsonTest, WritesWhatReadsBackToTheSameValue) {
  Value v = Value::Object();
  v.Set("text", Value::String("1,5 m \"quoted\"\n\x01"));
  v.Set("floats", Value::Vecs({{0.1f, -2.5f, 1e-7f}, {3, 1e20f, 0.33333334f}}));
  v.Set("flags", Value::Array());
  v.Set("none", Value::Null());
  v.Set("nan", Value::Number(std::nan("")));
  v.Set("yes", Value::Bool(true));
  const std::string text = ToJsonText(v);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find(R"("text":"1,5 m \"quoted\"\n\u0001")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("floats":[[0.1,-2.5,1e-07],[3,1e+20,0.33333334]])"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("nan":null)"), std::string::npos) << text;
}

}  // namespace
}  // namespace hs
