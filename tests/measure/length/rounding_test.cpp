#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "measure/length/flatten_rotation.h"
#include "measure/length/float_extensions.h"

namespace hs {
namespace {

constexpr ROUNDING UP = ROUNDING::UP;
constexpr ROUNDING DOWN = ROUNDING::DOWN;
constexpr ROUNDING CLOSEST = ROUNDING::CLOSEST;

const char* Name(ROUNDING r) {
  switch (r) {
    case ROUNDING::UP: return "UP";
    case ROUNDING::DOWN: return "DOWN";
    case ROUNDING::CLOSEST: return "CLOSEST";
  }
  return "other";
}

// Results are compared exactly: the arithmetic is meant to land on the float nearest the multiple.
TEST(ToNearestMultipleTest, WholeNumberStep) {
  struct Case {
    float value;
    int32_t multiple;
    ROUNDING mode;
    float result;
  };
  const std::vector<Case> cases = {
      {350, 45, CLOSEST, 360},
      {22.5f, 45, CLOSEST, 0},    // q = 0.5: to the even 0
      {67.5f, 45, CLOSEST, 90},   // q = 1.5: to the even 2
      {112.5f, 45, CLOSEST, 90},  // q = 2.5: to the even 2
      {100, 45, CLOSEST, 90},
      {-22.5f, 45, CLOSEST, 0},
      {-67.5f, 45, CLOSEST, -90},
      {-112.5f, 45, CLOSEST, -90},
      {-100, 45, CLOSEST, -90},
      {-7, 5, UP, -5},
      {-7, 5, DOWN, -10},
      {7, 5, UP, 10},
      {7, 5, DOWN, 5},
      {10, 5, UP, 10},
      {10, 5, DOWN, 10},
      {10, 5, CLOSEST, 10},
      {0.2f, 1, UP, 1},
      {359.6f, 1, CLOSEST, 360},
      {44.9f, 90, CLOSEST, 0},
      {270, 180, CLOSEST, 360},  // q = 1.5
      // Any other mode is CLOSEST.
      {67.5f, 45, static_cast<ROUNDING>(7), 90},
      {22.5f, 45, static_cast<ROUNDING>(-1), 0},
      // q + 0.5 is summed in single precision: 0.49999997 + 0.5 rounds to 1.
      {0.49999997f, 1, CLOSEST, 1},
      {-0.49999997f, 1, CLOSEST, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatExtensions::ToNearestMultiple(c.value, c.multiple, c.mode), c.result)
        << "(" << c.value << ", " << c.multiple << ", " << Name(c.mode) << ")";
  }
}

TEST(ToNearestMultipleTest, DecimalStep) {
  struct Case {
    float value;
    float multiple;
    ROUNDING mode;
    float result;
  };
  const std::vector<Case> cases = {
      {1.26f, 0.25f, CLOSEST, 1.25f},
      {1.26f, 0.25f, UP, 1.5f},
      {1.26f, 0.25f, DOWN, 1.25f},
      {1.23f, 1, CLOSEST, 1},
      {-0.37f, 0.1f, CLOSEST, -0.4f},
      {-0.37f, 0.1f, UP, -0.3f},
      {-0.37f, 0.1f, DOWN, -0.4f},
      {0.37f, 0.05f, CLOSEST, 0.35f},
      {0.07f, 0.05f, CLOSEST, 0.05f},
      {2.0f, 0.01f, CLOSEST, 2.0f},
      {0.123f, 0.005f, CLOSEST, 0.12f},  // 0.005 is half a hundredth: B = 1
      // 12.5 hundredths become 13 before the division, so 0.52 is no tie.
      {0.125f, 0.25f, CLOSEST, 0.25f},
      {0.125f, 0.25f, DOWN, 0},
      {-0.125f, 0.25f, CLOSEST, -0.25f},
      {0.375f, 0.25f, CLOSEST, 0.5f},
      // 0.12499999 × 100 is 12.499999 in single precision, 12.50000 to 7 digits, so 13.
      {std::nextafter(0.125f, 0.0f), 0.25f, CLOSEST, 0.25f},
      // Whole-hundredth quotients that are exact ties go to the even multiple.
      {0.5f, 1, CLOSEST, 0},
      {1.5f, 1, CLOSEST, 2},
      {2.5f, 1, CLOSEST, 2},
      {-1.5f, 1, CLOSEST, -2},
      {0.75f, 0.5f, CLOSEST, 1},
      {12.34f, 0.1f, UP, 12.4f},
      {3.7f, 1, static_cast<ROUNDING>(5), 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatExtensions::ToNearestMultiple(c.value, c.multiple, c.mode), c.result)
        << "(" << c.value << ", " << c.multiple << ", " << Name(c.mode) << ")";
  }
}

TEST(ToNearestMultipleTest, UnusableStepLeavesValueUnchanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (ROUNDING mode : {UP, DOWN, CLOSEST}) {
    SCOPED_TRACE(Name(mode));
    for (int32_t multiple : {0, -5, std::numeric_limits<int32_t>::min()}) {
      EXPECT_EQ(FloatExtensions::ToNearestMultiple(7.3f, multiple, mode), 7.3f) << multiple;
    }
    for (float multiple : {0.0f, -0.0f, -0.25f, 0.004f, 1e-30f, nan, inf, 1e37f}) {
      EXPECT_EQ(FloatExtensions::ToNearestMultiple(-1.3f, multiple, mode), -1.3f) << multiple;
    }
    // A value too large to scale by 100 comes back as it was.
    EXPECT_EQ(FloatExtensions::ToNearestMultiple(1e38f, 0.25f, mode), 1e38f);
  }
}

TEST(LengthTextTest, Table) {
  struct Case {
    float length;
    float factor;
    const char* unit;
    char sep;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1.5f, 1, "m", '.', "1.5 m"},
      {2, 1, "m", '.', "2 m"},
      {0.125f, 1, "m", '.', "0.12 m"},  // exact half: even hundredth
      {0.135f, 1, "m", '.', "0.14 m"},  // the float lies just above 0.135
      {0, 1, "m", '.', "0 m"},
      {-0.001f, 1, "m", '.', "0 m"},
      {1.5f, 1, "m", ',', "1,5 m"},
      {12.3456f, 1, "m", ',', "12,35 m"},
      {0.0123f, 100, "cm", '.', "1.23 cm"},
      {1234.5f, 1, "m", '.', "1234.5 m"},
      // The product is single precision: 10 × 0.0125f is exactly 0.125 there (0.1250000019 in
      // double), so it shows 0.12.
      {0.0125f, 10, "m", '.', "0.12 m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LengthText(c.length, c.factor, c.unit, c.sep), c.text) << c.length;
  }
}

TEST(MarkTextTest, IndexThenUnit) {
  EXPECT_EQ(MarkText(0, "m"), "0m");
  EXPECT_EQ(MarkText(3, "m"), "3m");
  EXPECT_EQ(MarkText(1, "cm"), "1cm");
  EXPECT_EQ(MarkText(2500, "cm"), "2500cm");
  EXPECT_EQ(MarkText(-2, "m"), "-2m");
}

TEST(FlattenRotationTest, LevelAndFacingAlongHorizontalDirection) {
  struct Case {
    Vec3 start, stop;
    Vec3 forward;  // where +z ends up; zero for the identity
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {1, 5, 0}, {1, 0, 0}},
      {{0, 0, 0}, {1, -5, 0}, {1, 0, 0}},
      {{1, 1, 1}, {1, 0, 3}, {0, 0, 1}},
      {{2, 0, 2}, {0, 1, 0}, Vec3(-1, 0, -1).Normalized()},
      {{0, 0, 0}, {0, 0, -0.5f}, {0, 0, -1}},
      {{0, 0, 0}, {0, 5, 0}, {}},          // straight above
      {{3, 2, 1}, {3, -4, 1}, {}},         // straight below
      {{1, 2, 3}, {1, 2, 3}, {}},          // same point
      {{1, 2, 3}, {1, 2, 3.000005f}, {}},  // closer than 1e-5
  };
  for (const Case& c : cases) {
    Quat q = FlattenRotation::Flatten(c.start, c.stop);
    SCOPED_TRACE(::testing::Message() << "stop (" << c.stop.x << ", " << c.stop.y << ", "
                                      << c.stop.z << ")");
    if (c.forward.Identical(Vec3::Zero())) {
      EXPECT_TRUE(q.Identical(Quat::Identity()));
      continue;
    }
    EXPECT_TRUE(q * Vec3::Forward() == c.forward);
    EXPECT_TRUE(q * Vec3::Up() == Vec3::Up());  // upright
  }
  EXPECT_TRUE(FlattenRotation::Flatten({0, 0, 0}, {1, 5, 0}) * Vec3::Right() == Vec3(0, 0, -1));
}

}  // namespace
}  // namespace hs
