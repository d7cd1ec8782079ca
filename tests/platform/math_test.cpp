/*
 * Checks the vector and quaternion maths through tables of inputs and expected results, mostly
 * judged by what a rotation does to vectors, not by its four components. The helpers SameRotation
 * and SameVec rest on the tolerant comparison of Vec3, so the first test, which pins that
 * tolerance, underlies the later ones. Further on, Euler angles define the reference rotations:
 * their axis conventions are fixed first, then LookRotation, Slerp and RotateTowards are compared
 * with them. The tests share no state and can run in any order.
 */
#include "platform/maths/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace hs {
namespace {

// Two rotations agree when they move the three axes alike (to 1e-5). AngleBetween(Quat, Quat) is not
// used for this: it reads small differences as 0.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
  // Where the axes go determines the rotation completely. Because moved vectors are compared, q
  // and -q count as equal, which a comparison by component would reject.
  for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    Vec3 p = a * axis, q = b * axis;
    if (p != q) {
      return ::testing::AssertionFailure()
             << "axis (" << axis.x << ", " << axis.y << ", " << axis.z << ") goes to (" << p.x
             << ", " << p.y << ", " << p.z << ") and (" << q.x << ", " << q.y << ", " << q.z
             << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameVec(Vec3 a, Vec3 b) {
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// Degrees equal modulo 360.
float AngleGap(float a, float b) {
  // Angles on either side of the wrap must come out close: for 359.999 and 0, d is 359.999 and the
  // result is the other way round, about 0.001. A NaN angle stays NaN and so fails the EXPECT_LT
  // checks of the callers.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::fmin(d, 360.0f - d);
}

TEST(Vec3Test, EqualityIsDistanceBelow1e5) {
  struct Case {
    Vec3 a, b;
    bool equal;
  };
  // The last two rows move the comparison away from the origin, where rounding matters: floats
  // near 3 are about 2.4e-7 apart, so 3.000009f is stored some 9.06e-6 above 3, still within the
  // limit.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {9e-6f, 0, 0}, true},
      {{0, 0, 0}, {1.1e-5f, 0, 0}, false},
      {{0, 0, 0}, {6e-6f, 6e-6f, 0}, true},   // distance 8.5e-6
      {{0, 0, 0}, {8e-6f, 8e-6f, 0}, false},  // each component below 1e-5, distance 1.13e-5
      {{1, 2, 3}, {1, 2, 3.000009f}, true},
      {{1, 2, 3}, {1, 2, 3.00002f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  EXPECT_TRUE(Vec3(4e-6f, 0, 0).IsZero());
  // Dividing by the length would give (1, 0, 0) here; a vector that counts as zero must normalise
  // to zero instead of gaining a direction.
  EXPECT_TRUE(Vec3(4e-6f, 0, 0).Normalized().Identical(Vec3::Zero()));
}

TEST(Vec3Test, AngleInDegreesAndZeroForZeroInput) {
  struct Case {
    Vec3 a, b;
    float degrees;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}, 90},  {{1, 0, 0}, {-3, 0, 0}, 180}, {{2, 0, 0}, {5, 0, 0}, 0},
      {{1, 0, 0}, {1, 1, 0}, 45},  {{0, 0, 0}, {1, 0, 0}, 0},    {{1, 2, 3}, {0, 0, 0}, 0},
      {{0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    float got = AngleBetween(c.a, c.b);
    // A zero vector has no direction, and dividing by its length would give NaN. The table expects
    // 0 degrees whichever side is zero, or both.
    EXPECT_FALSE(std::isnan(got));
    EXPECT_NEAR(got, c.degrees, 1e-3f) << c.a.x << "," << c.a.y << "," << c.a.z;
  }
}

TEST(EulerTest, AxisConventions) {
  struct Case {
    Vec3 euler, in, out;
  };
  // The rows with two angles fail if the order changes. For (90, 90, 0), pitch takes +y to +z and
  // yaw then takes +z to +x; with yaw first, +y would stay put and pitch would leave it at +z.
  const std::vector<Case> cases = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},  // yaw right turns +z to +x
      {{90, 0, 0}, Vec3::Forward(), {0, -1, 0}},     // pitch 90 tips forward down
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},       // roll 90 turns +x to +y
      // Order: z first, then x, then y, about fixed axes.
      {{90, 90, 0}, Vec3::Up(), Vec3::Right()},
      {{0, 90, 90}, Vec3::Right(), Vec3::Up()},
      {{90, 0, 90}, Vec3::Right(), {0, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameVec(Quat::Euler(c.euler) * c.in, c.out))
        << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
  }
}

TEST(EulerTest, ReadBackRoundTrips) {
  struct Case {
    Vec3 in, readBack;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{45, 135, 270}, {45, 135, 270}},
      {{-60, -10, -100}, {300, 350, 260}},
      {{0, 180, 0}, {0, 180, 0}},
      {{0, -0.001f, 0}, {0, 359.999f, 0}},
      {{0, -1e-5f, 0}, {0, 0, 0}},  // 360 - 1e-5 is 360 in single precision: must wrap to 0
      {{80, 200, 340}, {80, 200, 340}},
      // At x = ±90 only y + z (x = -90) or y - z (x = 90) is defined; it all goes into y.
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{90, 0, 0}, {90, 0, 0}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::Euler(c.in);
    Vec3 e = q.EulerAngles();
    SCOPED_TRACE(::testing::Message() << "Euler(" << c.in.x << ", " << c.in.y << ", " << c.in.z
                                      << ") reads (" << e.x << ", " << e.y << ", " << e.z << ")");
    // The range is half open and needs its own check: AngleGap sees no difference between 360 and
    // 0, so the comparisons below would accept an angle that failed to wrap.
    for (float v : {e.x, e.y, e.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
    EXPECT_LT(AngleGap(e.x, c.readBack.x), 2e-3f);
    EXPECT_LT(AngleGap(e.y, c.readBack.y), 2e-3f);
    EXPECT_LT(AngleGap(e.z, c.readBack.z), 2e-3f);
    // The angles read back may differ from those put in, as (90, 30, 20) reads (90, 10, 0), but
    // they must still build the same rotation.
    EXPECT_TRUE(SameRotation(Quat::Euler(e), q));
  }
}

TEST(LookRotationTest, ForwardAlongFAndRightAlongUpCrossF) {
  struct Case {
    Vec3 f, up;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1}, Vec3::Up()}, {{1, 0, 0}, Vec3::Up()},  {{0, 0, -4}, Vec3::Up()},
      {{1, 2, 3}, Vec3::Up()}, {{-2, -1, 0.5f}, {0, 3, 0}}, {{0, 1, 0}, {0, 0, 1}},
      {{1, 0, 0}, {0.3f, 1, 0.2f}},  // up not perpendicular to f
  };
  for (const Case& c : cases) {
    Quat q = Quat::LookRotation(c.f, c.up);
    Vec3 f = c.f.Normalized();
    // With up +y and f +z this gives +x. An up that leans towards f only loses that part: for f
    // (1, 0, 0) and up (0.3, 1, 0.2), x lies along (0, 0.2, -1) and the resulting up, f × x, along
    // (0, 1, 0.2).
    Vec3 x = Cross(c.up, f).Normalized();
    SCOPED_TRACE(::testing::Message() << "f (" << c.f.x << ", " << c.f.y << ", " << c.f.z << ")");
    EXPECT_TRUE(SameVec(q * Vec3::Forward(), f));
    EXPECT_TRUE(SameVec(q * Vec3::Right(), x));
    EXPECT_TRUE(SameVec(q * Vec3::Up(), Cross(f, x)));
  }
  EXPECT_TRUE(SameRotation(Quat::LookRotation({1, 0, 0}), Quat::Euler(0, 90, 0)));
}

TEST(LookRotationTest, ZeroForwardAndColinearUp) {
  EXPECT_TRUE(Quat::LookRotation(Vec3::Zero()).Identical(Quat::Identity()));
  EXPECT_TRUE(Quat::LookRotation({0, 0, 4e-6f}).Identical(Quat::Identity()));
  // f along up (either way) or up zero: the shortest arc from +z to f.
  struct Case {
    Vec3 f, up;
  };
  const std::vector<Case> cases = {
      {{0, 1, 0}, Vec3::Up()},
      {{0, -2, 0}, Vec3::Up()},
      {{1, 0, 0}, Vec3::Zero()},
      {{0, 0, -1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::LookRotation(c.f, c.up);
    SCOPED_TRACE(::testing::Message() << "f (" << c.f.x << ", " << c.f.y << ", " << c.f.z << ")");
    EXPECT_TRUE(SameVec(q * Vec3::Forward(), c.f.Normalized()));
    // With up × f zero, the forward direction alone leaves the roll open. Comparing with
    // FromToRotation settles it, including which half turn is taken for f = -z.
    EXPECT_TRUE(SameRotation(q, Quat::FromToRotation(Vec3::Forward(), c.f)));
  }
}

TEST(FromToRotationTest, TurnsFromOntoTo) {
  struct Case {
    Vec3 from, to;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {1, 0, 0}},   {{2, 0, 0}, {0, 0, 5}},
      {{1, 2, 3}, {-3, 1, 2}}, {{1, 1, 0}, {1, 1, 0.01f}},
      // Opposite directions: some half turn.
      {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -3, 0}}, {{0, 0, 1}, {0, 0, -1}},
      {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const Case& c : cases) {
    Quat q = Quat::FromToRotation(c.from, c.to);
    SCOPED_TRACE(::testing::Message() << "(" << c.from.x << ", " << c.from.y << ", " << c.from.z
                                      << ") -> (" << c.to.x << ", " << c.to.y << ", " << c.to.z
                                      << ")");
    // Both sides are normalised because a rotation keeps lengths, while the table pairs vectors of
    // different lengths, such as 2 and 5.
    EXPECT_TRUE(SameVec(q * c.from.Normalized(), c.to.Normalized()));
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    Vec3 axis = Cross(c.from, c.to);
    // Opposite vectors have a zero cross product and no single shortest arc, so the axis check is
    // skipped for them. Elsewhere it rules out other turns that also reach the target: a half turn
    // about (1, 1, 0) takes +x to +y too, but flips the axis +z.
    if (!axis.Normalized().IsZero()) {
      // Shortest arc: the axis of the turn is from × to, which stays put.
      EXPECT_TRUE(SameVec(q * axis.Normalized(), axis.Normalized()));
    }
  }
}

TEST(FromToRotationTest, SameOrZeroIsIdentity) {
  // Only direction counts, so a vector and its double need no turn.
  EXPECT_TRUE(SameRotation(Quat::FromToRotation({1, 2, 3}, {2, 4, 6}), Quat::Identity()));
  EXPECT_TRUE(Quat::FromToRotation(Vec3::Zero(), {1, 0, 0}).Identical(Quat::Identity()));
  EXPECT_TRUE(Quat::FromToRotation({1, 0, 0}, Vec3::Zero()).Identical(Quat::Identity()));
}

TEST(QuatTest, SlerpAndRotateTowardsEndPoints) {
  const Quat a = Quat::Euler(10, 20, 30);
  const Quat b = Quat::Euler(-40, 100, 5);
  const Quat bFlipped{-b.x, -b.y, -b.z, -b.w};  // same rotation, other hemisphere
  // SameRotation suits these checks because a result may carry either sign: slerping to bFlipped
  // may end on b or -b, which turn vectors alike.
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 0), a));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 1), b));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, bFlipped, 1), b));
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, -1), a));  // t is clamped
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, b, 3), b));
  const Quat yaw90 = Quat::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quat::Slerp(Quat::Identity(), yaw90, 0.5f), Quat::Euler(0, 45, 0)));
  // The short way round also when the target sits in the other hemisphere.
  EXPECT_TRUE(SameRotation(Quat::Slerp(Quat::Identity(), {-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w},
                                       0.5f),
                           Quat::Euler(0, 45, 0)));
  // Nearly equal rotations take the linear path and still land on the ends.
  const Quat c = Quat::Euler(10, 20, 30.5f);
  EXPECT_TRUE(SameRotation(Quat::Slerp(a, c, 1), c));

  // The step is a limit in degrees: a larger one must stop at b without overshooting, and one
  // equal to the whole angle must arrive.
  EXPECT_TRUE(Quat::RotateTowards(a, b, 1000).Identical(b));
  EXPECT_TRUE(Quat::RotateTowards(a, b, AngleBetween(a, b)).Identical(b));
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(a, b, 0), a));
  // 30 of the 90 degrees are covered, so the last argument is an angle and not a fraction as in
  // Slerp.
  EXPECT_TRUE(SameRotation(Quat::RotateTowards(Quat::Identity(), Quat::Euler(0, 90, 0), 30),
                           Quat::Euler(0, 30, 0)));
  EXPECT_NEAR(AngleBetween(Quat::Identity(), Quat::Euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(AngleBetween(Quat::Identity(), Quat::FromToRotation({1, 0, 0}, {-1, 0, 0})), 180.0f,
              1e-3f);
}

}  // namespace
}  // namespace hs
