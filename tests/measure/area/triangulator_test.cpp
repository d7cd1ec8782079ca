// Tests of the ear-clipping triangulator.
#include "measure/area/triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "measure/area/index_table.h"

namespace hs {

// Reaches the private helpers of Triangulator.
struct TriangulatorTestAccess {
  static float Area(const Triangulator& t) { return t.Area(); }
  static bool InsideTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    return Triangulator::InsideTriangle(a, b, c, p);
  }
};

namespace {

// The lists are compared whole, order included, so a change in which ear is clipped first fails
// these cases even when the same area is covered. Triangles come out counter-clockwise for either
// winding: SquareCW starts with 0, 3, 2, which is (0,0), (1,0), (1,1). Outlines with fewer than
// three points, or that enclose nothing, expect an empty list. Crossed has a signed area of zero
// yet still expects one triangle.
std::vector<IndexCase> EarClipCases() {
  return {
      {"SquareCCW", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 0, 1, 1, 2, 3}},
      {"SquareCW", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 3, 2, 2, 1, 0}},
      {"TriangleCCW", {{0, 0}, {1, 0}, {0, 1}}, {2, 0, 1}},
      {"TriangleCW", {{0, 0}, {0, 1}, {1, 0}}, {0, 2, 1}},
      {"LShape",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
       {0, 1, 2, 3, 4, 5, 0, 2, 3, 3, 5, 0}},
      {"ThreeCollinear", {{0, 0}, {1, 0}, {2, 0}}, {}},
      {"PointOnEdge", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, {4, 0, 1, 1, 2, 3, 3, 4, 1}},
      {"Crossed", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {3, 2, 1}},
      // The second (1, 1) is dropped; the square fills.
      {"RepeatedCorner", {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, {4, 0, 1, 1, 2, 4}},
      {"AllAtOnePosition", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {}},
      {"ThereAndBackTwice", {{0, 0}, {1, 0}, {0, 0}, {1, 0}}, {}},
      {"TwoPoints", {{0, 0}, {1, 0}}, {}},
      {"OnePoint", {{0, 0}}, {}},
      {"Empty", {}, {}},
  };
}

class EarClipTable : public ::testing::TestWithParam<IndexCase> {};

TEST_P(EarClipTable, GivesTheListedIndices) {
  const IndexCase& c = GetParam();
  EXPECT_EQ(Triangulator(c.points).Triangulate(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EarClipTable, ::testing::ValuesIn(EarClipCases()),
                         IndexCaseName);

TEST(Triangulator, Vec3ConstructorDropsZ) {
  // These are the corners of the LShape case with unrelated z values, so that case's indices must
  // come out again. A z that leaked into the result would change the points or the indices.
  const std::vector<Vec3> outline = {{0, 0, 5}, {2, 0, -1}, {2, 1, 7}, {1, 1, 0}, {1, 2, 3},
                                     {0, 2, 9}};
  Triangulator t(outline);
  // A fatal check, because the loop below subscripts Points() with the outline's indices.
  ASSERT_EQ(t.Points().size(), outline.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    EXPECT_EQ(t.Points()[i], Vec2(outline[i].x, outline[i].y));
  }
  EXPECT_EQ(t.Triangulate(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0, 2, 3, 3, 5, 0}));
}

TEST(Triangulator, Vec2ConstructorCopiesInOrder) {
  const std::vector<Vec2> outline = {{3, 1}, {-2, 4}, {0.5f, 0.25f}};
  EXPECT_EQ(Triangulator(outline).Points(), outline);
}

// The sign gives the winding: positive for counter-clockwise, negative for clockwise. For the L
// the cross products of successive corners are 0, 2, 1, 1, 2 and 0, and half their sum is 3.
TEST(Triangulator, AreaIsSignedHalfShoelace) {
  EXPECT_FLOAT_EQ(TriangulatorTestAccess::Area(Triangulator(std::vector<Vec2>{
                      {0, 0}, {1, 0}, {1, 1}, {0, 1}})),
                  1.0f);
  EXPECT_FLOAT_EQ(TriangulatorTestAccess::Area(Triangulator(std::vector<Vec2>{
                      {0, 0}, {0, 1}, {1, 1}, {1, 0}})),
                  -1.0f);
  EXPECT_FLOAT_EQ(TriangulatorTestAccess::Area(Triangulator(std::vector<Vec2>{
                      {0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})),
                  3.0f);
  // No corners, and corners on one line, must give exactly zero, so these two compare without a
  // tolerance.
  EXPECT_EQ(TriangulatorTestAccess::Area(Triangulator(std::vector<Vec2>{})), 0.0f);
  EXPECT_EQ(TriangulatorTestAccess::Area(Triangulator(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}})),
            0.0f);
}

TEST(Triangulator, InsideTriangleIncludesBoundary) {
  // A counter-clockwise right triangle whose hypotenuse is x + y = 2. The boundary points have
  // coordinates that floats hold exactly, so rounding cannot push them off an edge.
  const Vec2 a{0, 0}, b{2, 0}, c{0, 2};
  EXPECT_TRUE(TriangulatorTestAccess::InsideTriangle(a, b, c, {0.5f, 0.5f}));
  EXPECT_TRUE(TriangulatorTestAccess::InsideTriangle(a, b, c, {1, 0}));  // on an edge
  EXPECT_TRUE(TriangulatorTestAccess::InsideTriangle(a, b, c, {1, 1}));  // on the hypotenuse
  EXPECT_TRUE(TriangulatorTestAccess::InsideTriangle(a, b, c, a));       // corners
  EXPECT_TRUE(TriangulatorTestAccess::InsideTriangle(a, b, c, b));
  EXPECT_TRUE(TriangulatorTestAccess::InsideTriangle(a, b, c, c));
  EXPECT_FALSE(TriangulatorTestAccess::InsideTriangle(a, b, c, {1.5f, 1.5f}));
  EXPECT_FALSE(TriangulatorTestAccess::InsideTriangle(a, b, c, {-0.1f, 0.5f}));
  EXPECT_FALSE(TriangulatorTestAccess::InsideTriangle(a, b, c, {0.5f, -0.1f}));
}

TEST(Triangulator, StraightCornerInsideProperOutlineIsSkippedNotFatal) {
  // (1,0) is a straight corner; clipping a neighbour makes it turn.
  const std::vector<Vec2> outline = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
  // Five corners give 5 - 2 = 3 triangles, or 9 indices, so the straight corner stays a vertex.
  // Once (0,0) is clipped, (1,0) lies between (0,2) and (2,0) and turns counter-clockwise. Only
  // the size is checked, which leaves the clipping order free here.
  EXPECT_EQ(Triangulator(outline).Triangulate().size(), 9u);
}

// Twice the signed area of the triangle, positive when a, b, c turn counter-clockwise: (0,0),
// (1,0), (0,1) gives 1 for an area of 0.5. The casts make the subtractions run in double, so the
// check adds little rounding of its own.
double SignedArea2(Vec2 a, Vec2 b, Vec2 c) {
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// ---- Outlines that repeat a position: every loop fills, nothing outside. ----

// Whether p lies inside the closed outline (even–odd rule; p is never on the outline here).
bool InsideOutline(const std::vector<Vec2>& outline, double px, double py) {
  bool inside = false;
  // r trails q by one corner and starts at the last, so the closing edge is tested too. With no
  // corners the loop never runs.
  for (size_t q = 0, r = outline.size() - 1; q < outline.size(); r = q++) {
    const double ax = outline[r].x, ay = outline[r].y, bx = outline[q].x, by = outline[q].y;
    // Counts the edges that a ray from p towards +x crosses. An edge counts only when its ends lie
    // on different sides of py, so level edges and doubled corners drop out before the division by
    // by - ay. For (0.5, 0.5) in the unit square only the edge at x = 1 toggles, which gives
    // inside.
    if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) inside = !inside;
  }
  return inside;
}

struct CoverCase {
  std::string name;
  std::vector<Vec2> outline;  // counter-clockwise; its loops do not overlap
  // The sum over all loops: the hourglass has two triangles of area 1 each, and the three lobes
  // have 2, 1.5 and 2. A spike adds nothing, so SpikeOutAndBack keeps the 4 of its square.
  double area;
};

std::vector<CoverCase> CoverCases() {
  return {
      {"Hourglass", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}}, 2},
      {"SquaresTouchingAtACorner",
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}},
       2},
      {"ThreeLobesAtOnePoint",
       {{0, 0}, {2, -1}, {2, 1}, {0, 0}, {-1, 2}, {-2, 1}, {0, 0}, {-1, -2}, {1, -2}},
       5.5},
      {"LDoubledInnerCorner", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 1}, {1, 2}, {0, 2}}, 3},
      {"LDoubledCornerBeforeTheNotch",
       {{0, 0}, {2, 0}, {2, 1}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
       3},
      {"LTripledCornerAfterTheNotch",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 2}, {0, 2}},
       3},
      {"LClosedOnItsFirstCorner", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}}, 3},
      {"SpikeOutAndBack", {{0, 0}, {2, 0}, {2, 2}, {3, 3}, {2, 2}, {0, 2}}, 4},
      {"HourglassWithADoubledCorner",
       {{0, 0}, {2, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}},
       2},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CoverCase. Failures then show the case's name instead of its bytes.
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class EarClipCovers : public ::testing::TestWithParam<CoverCase> {};

// Every start point and both windings: the triangles turn counter-clockwise, lie inside the
// outline (centroid and the points halfway from it to each corner) and add up to its area.
TEST_P(EarClipCovers, TrianglesFillTheOutline) {
  const CoverCase& c = GetParam();
  const size_t n = c.outline.size();
  for (bool reversed : {false, true}) {
    for (size_t start = 0; start < n; ++start) {
      std::vector<Vec2> outline(n);
      // Rotates the corner list without changing the shape, so the repeated position falls at
      // different places relative to the first and last index.
      for (size_t i = 0; i < n; ++i) outline[i] = c.outline[(start + i) % n];
      if (reversed) std::reverse(outline.begin(), outline.end());
      SCOPED_TRACE(std::string(reversed ? "clockwise" : "counter-clockwise") + ", start " +
                   std::to_string(start));
      const std::vector<int32_t> idx = Triangulator(outline).Triangulate();
      // Fatal, because the loop reads idx in threes and a partial triangle would run past the end.
      ASSERT_EQ(idx.size() % 3, 0u);
      double covered = 0;
      for (size_t t = 0; t < idx.size(); t += 3) {
        // A negative index becomes a huge size_t and fails here as well. The check must come
        // before the corners are looked up.
        for (int k = 0; k < 3; ++k) ASSERT_LT(static_cast<size_t>(idx[t + k]), n);
        const Vec2 a = outline[idx[t]], b = outline[idx[t + 1]], d = outline[idx[t + 2]];
        const double a2 = SignedArea2(a, b, d);
        // Strictly greater, so a triangle of zero area fails too.
        EXPECT_GT(a2, 0.0) << "triangle " << t / 3 << " is not counter-clockwise";
        covered += 0.5 * a2;
        const double cx = (double(a.x) + b.x + d.x) / 3, cy = (double(a.y) + b.y + d.y) / 3;
        EXPECT_TRUE(InsideOutline(outline, cx, cy)) << "triangle " << t / 3 << " lies outside";
        // The corners themselves lie on the outline, where the even–odd test has no dependable
        // answer, so points halfway to the centroid stand in for them.
        for (const Vec2 v : {a, b, d}) {
          EXPECT_TRUE(InsideOutline(outline, (cx + v.x) / 2, (cy + v.y) / 2))
              << "triangle " << t / 3 << " reaches outside";
        }
      }
      // The coordinates are small whole numbers, so the areas are exact multiples of a half and a
      // tiny absolute tolerance is enough. A lost triangle lowers the sum and a repeated one
      // raises it. The same area holds for both windings because the triangles are
      // counter-clockwise either way.
      EXPECT_NEAR(covered, c.area, 1e-9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EarClipCovers, ::testing::ValuesIn(CoverCases()),
                         [](const ::testing::TestParamInfo<CoverCase>& info) {
                           // The name becomes part of the test's name, so each case needs a unique
                           // one made of letters, digits or underscores.
                           return info.param.name;
                         });

// ---- Property tests: random star-shaped (simple) polygons of both windings. ----

double PolygonArea(const std::vector<Vec2>& p) {
  // The shoelace sum in double, negative for a clockwise outline. It is computed apart from
  // Triangulator so that the tests have an independent area to compare with.
  double a = 0;
  for (size_t q = 0, r = p.size() - 1; q < p.size(); r = q++) {
    a += double(p[r].x) * p[q].y - double(p[q].x) * p[r].y;
  }
  return a * 0.5;
}

// n points at sorted random angles (one per equal sector, so no gap reaches half a turn) and
// random radii around a random centre: counter-clockwise and simple.
std::vector<Vec2> RandomStar(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double cx = (unit(rng) - 0.5) * 20.0, cy = (unit(rng) - 0.5) * 20.0;
  const double scale = 0.5 + 4.5 * unit(rng);
  std::vector<Vec2> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    // Each angle stays between 5% and 95% of its own sector, so the angles rise with i and need no
    // sorting. With n = 4 the first one lies between 4.5 and 85.5 degrees.
    const double angle = (i + 0.05 + 0.9 * unit(rng)) * (2.0 * 3.14159265358979323846 / n);
    // At least a fifth of the scale, which keeps every corner away from the centre.
    const double radius = scale * (0.2 + 0.8 * unit(rng));
    out.emplace_back(static_cast<float>(cx + radius * std::cos(angle)),
                     static_cast<float>(cy + radius * std::sin(angle)));
  }
  return out;
}

// `distinct` is the number of corners once repeats in a row are dropped (n when none repeats).
void CheckFullCcwTriangulation(const std::vector<Vec2>& outline, const std::string& what,
                               int distinct = -1) {
  SCOPED_TRACE(what);
  const int n = static_cast<int>(outline.size());
  if (distinct < 0) distinct = n;
  const std::vector<int32_t> idx = Triangulator(outline).Triangulate();
  // A failure here returns from this helper only, and the caller goes on with its next polygon.
  // Callers pass at least three distinct corners, so distinct - 2 stays positive before the cast.
  ASSERT_EQ(idx.size(), 3u * static_cast<size_t>(distinct - 2))
      << "expected a triangle for every distinct corner but two";
  double sum = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_GE(idx[t + k], 0);
      ASSERT_LT(idx[t + k], n);
    }
    const double a2 = SignedArea2(outline[idx[t]], outline[idx[t + 1]], outline[idx[t + 2]]);
    EXPECT_GT(a2, 0.0) << "triangle " << t / 3 << " is not counter-clockwise";
    sum += 0.5 * a2;
  }
  // A clockwise outline has a negative area while its triangles still add up to a positive one,
  // hence the absolute value. The tolerance is relative because the polygons vary in size.
  const double area = std::fabs(PolygonArea(outline));
  EXPECT_NEAR(sum, area, 1e-6 * area);
}

TEST(TriangulatorProperty, RandomStarPolygonsBothWindings) {
  // A fixed seed makes a failure repeatable. The standard fixes the engine's sequence but not that
  // of the distributions, so another standard library may draw other polygons.
  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<int> size(3, 120);
  for (int trial = 0; trial < 300; ++trial) {
    // The first twenty trials step through 3 to 22 corners, so the small sizes are covered
    // whatever the generator draws.
    const int n = trial < 20 ? 3 + trial : size(rng);
    std::vector<Vec2> ccw = RandomStar(rng, n);
    ASSERT_GT(PolygonArea(ccw), 0.0);
    CheckFullCcwTriangulation(ccw, "trial " + std::to_string(trial) + " CCW n=" +
                                       std::to_string(n));
    std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
    CheckFullCcwTriangulation(cw, "trial " + std::to_string(trial) + " CW n=" +
                                      std::to_string(n));
  }
}

// The same star polygons with corners placed two or three times in a row (a double press).
TEST(TriangulatorProperty, StarPolygonsWithRepeatedCorners) {
  std::mt19937 rng(99u);
  std::uniform_int_distribution<int> size(4, 60);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = size(rng);
    const std::vector<Vec2> star = RandomStar(rng, n);
    std::vector<Vec2> ccw;
    std::uniform_int_distribution<int> copies(1, 8);
    for (const Vec2& p : star) {
      const int c = copies(rng);
      // Draws of 1 to 6 place the corner once, 7 twice and 8 three times, so about a quarter of
      // the corners repeat.
      for (int k = 0; k < (c <= 6 ? 1 : c - 5); ++k) ccw.push_back(p);
    }
    const std::string what = "trial " + std::to_string(trial) + " n=" + std::to_string(n);
    // Passes n rather than ccw.size(), because repeated corners must add no triangles.
    CheckFullCcwTriangulation(ccw, what + " CCW", n);
    std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
    CheckFullCcwTriangulation(cw, what + " CW", n);
  }
}

TEST(TriangulatorProperty, LargeStarPolygons) {
  std::mt19937 rng(7u);
  // With 1000 corners the check expects 998 triangles, or 2994 indices.
  for (int n : {500, 1000}) {
    std::vector<Vec2> ccw = RandomStar(rng, n);
    CheckFullCcwTriangulation(ccw, "CCW n=" + std::to_string(n));
    std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
    CheckFullCcwTriangulation(cw, "CW n=" + std::to_string(n));
  }
}

}  // namespace
}  // namespace hs
