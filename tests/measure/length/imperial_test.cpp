// Imperial units: lengths in feet and inches to the nearest sixteenth of an inch, areas in square
// feet, ruler marks, and snapping in whole sixteenths to the imperial steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/length/float_extensions.h"
#include "platform/maths/format.h"

namespace hs {
namespace {

constexpr double kInch = 0.0254;

TEST(FeetAndInchesTest, Table) {
  struct Case {
    int64_t sixteenths;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0\""},
      {1, "1/16\""},
      {8, "1/2\""},             // reduced
      {116, "7 1/4\""},         // whole inches under a foot
      {16 * 7, "7\""},
      {191, "11 15/16\""},
      {192, "1'"},              // a foot exactly: the feet alone, as a ruler's foot marks
      {192 * 6, "6'"},
      {192 * 6 + 8, "6' 0 1/2\""},  // the inches stay written after feet
      {192 * 6 + 48, "6' 3\""},
      {192 * 5 + 55, "5' 3 7/16\""},
      {192 * 100 + 2, "100' 0 1/8\""},
      {-116, "-7 1/4\""},
  };
  for (const Case& c : cases) EXPECT_EQ(FeetAndInchesText(c.sixteenths), c.text) << c.sixteenths;
  EXPECT_EQ(InchesText(192), "12\"");
  EXPECT_EQ(InchesText(1), "1/16\"");
  EXPECT_EQ(InchesText(56), "3 1/2\"");
}

TEST(FeetAndInchesTest, LengthsRoundToTheNearestSixteenth) {
  struct Case {
    double metres;
    int64_t sixteenths;
  };
  const std::vector<Case> cases = {
      {0, 0},
      {0.3048, 192},                 // a foot
      {12 * kInch - kInch / 40, 192},  // 11 39/40": up to the next foot
      {kInch / 32 * 0.99, 0},        // just under half a sixteenth
      {kInch / 32 * 1.01, 1},        // just over
      {kInch * 47 / 32 * 1.0001, 24},  // 23.5 sixteenths and a little: up
      {1.6, 1008},                   // 62.99": 5' 3"
  };
  for (const Case& c : cases) EXPECT_EQ(SixteenthsOfInch(c.metres), c.sixteenths) << c.metres;
  EXPECT_EQ(LengthText(0.3048f, 1, "m", ".", UnitSystem::Imperial), "1'");
  EXPECT_EQ(LengthText(1.6f, 1, "m", ".", UnitSystem::Imperial), "5' 3\"");
  EXPECT_EQ(LengthText(0.18415f, 1, "m", ".", UnitSystem::Imperial), "7 1/4\"");
  EXPECT_EQ(LengthText(0, 1, "m", ".", UnitSystem::Imperial), "0\"");
  // Metric stays as it was, whatever the text of the unit system is.
  EXPECT_EQ(LengthText(1.5f, 1, "m", ",", UnitSystem::Metric), "1,5 m");
  EXPECT_EQ(UnitSystemNamed("imperial"), UnitSystem::Imperial);
  EXPECT_EQ(UnitSystemNamed("Imperial"), UnitSystem::Metric);
}

TEST(AreaTextTest, SquareFeetWithTwoDecimals) {
  EXPECT_EQ(AreaText(1, "m2", ".", UnitSystem::Imperial), "10.76 ft\u00B2");
  EXPECT_EQ(AreaText(1, "m2", ",", UnitSystem::Imperial), "10,76 ft\u00B2");  // the device's separator
  EXPECT_EQ(AreaText(0.09290304f, "m2", ".", UnitSystem::Imperial), "1.00 ft\u00B2");
  EXPECT_EQ(AreaText(0, "m2", ".", UnitSystem::Imperial), "0.00 ft\u00B2");
  EXPECT_EQ(AreaText(1.5f, "m2", ".", UnitSystem::Metric), "1.5m2");
  EXPECT_EQ(FormatFixed(12.3, 2, "."), "12.30");
  EXPECT_EQ(FormatFixed(2.675, 2, "."), "2.68");  // 267.5 hundredths exactly: to the even one
  EXPECT_EQ(FormatFixed(-0.001, 2, "."), "0.00");
}

TEST(ImperialMarkTextTest, TheMarksReadTheirDistanceFromTheStart) {
  const float foot = kImperialSteps[5], inch = kImperialSteps[4], half = kImperialSteps[3];
  EXPECT_EQ(ImperialMarkText(0, foot), "0'");
  EXPECT_EQ(ImperialMarkText(1, foot), "1'");
  EXPECT_EQ(ImperialMarkText(12, foot), "12'");
  EXPECT_EQ(ImperialMarkText(0, inch), "0\"");
  EXPECT_EQ(ImperialMarkText(11, inch), "11\"");
  EXPECT_EQ(ImperialMarkText(12, inch), "1'");
  EXPECT_EQ(ImperialMarkText(18, inch), "1' 6\"");
  EXPECT_EQ(ImperialMarkText(3, half), "1 1/2\"");
}

TEST(ImperialSnapTest, WholeSixteenthsToTheImperialSteps) {
  struct Case {
    float value, step;
    ROUNDING mode;
    double metres;  // the result
  };
  const float foot = kImperialSteps[5], sixteenth = kImperialSteps[0], quarter = kImperialSteps[2];
  const std::vector<Case> cases = {
      {0.30f, foot, ROUNDING::CLOSEST, 0.3048},
      {0.46f, foot, ROUNDING::CLOSEST, 0.6096},        // 1.51 ft
      {0.44f, foot, ROUNDING::CLOSEST, 0.3048},        // 1.44 ft
      {0.1524f, foot, ROUNDING::CLOSEST, 0},           // half a foot: to the even multiple, 0
      {0.4572f, foot, ROUNDING::CLOSEST, 0.6096},      // a foot and a half: to 2
      {0.01f, sixteenth, ROUNDING::CLOSEST, 6 * kInch / 16},  // 6.3 sixteenths
      {0.01f, quarter, ROUNDING::UP, 2 * kInch / 4},
      {0.01f, quarter, ROUNDING::DOWN, kInch / 4},
      {-0.30f, foot, ROUNDING::CLOSEST, -0.3048},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(FloatExtensions::ToNearestImperialMultiple(c.value, c.step, c.mode),
                    static_cast<float>(c.metres))
        << c.value << " to " << c.step;
  // A step below half a sixteenth cannot be used: the value stays.
  EXPECT_EQ(FloatExtensions::ToNearestImperialMultiple(0.123f, 0.0001f, ROUNDING::CLOSEST), 0.123f);
  EXPECT_EQ(FloatExtensions::ToNearestImperialMultiple(0.123f, 0, ROUNDING::CLOSEST), 0.123f);
  // The decimal form takes none of the inch steps below 5 mm (1/16" and 1/8").
  EXPECT_EQ(FloatExtensions::ToNearestMultiple(0.123f, sixteenth, ROUNDING::CLOSEST), 0.123f);
  EXPECT_EQ(ImperialStepNear(1), foot);
  EXPECT_EQ(ImperialStepNear(0.01f), kImperialSteps[3]);
  EXPECT_EQ(ImperialStepNear(0.0016f), sixteenth);
}

}  // namespace
}  // namespace hs
