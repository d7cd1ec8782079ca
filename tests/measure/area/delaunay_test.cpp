// Tests of the Bowyer–Watson Delaunay triangulator.
#include "measure/area/triangulator2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "measure/area/index_table.h"

namespace hs {

// Reaches the private circumcircle test.
struct Triangulator2TestAccess {
  static bool InCircle(Vec2 p, Vec2 p1, Vec2 p2, Vec2 p3) {
    return Triangulator2::TriangulatePolygonSubFunc_InCircle(p, p1, p2, p3);
  }
  static bool InCircleAtInfinity(Vec2 p, const Triangle2& t, const std::vector<Vec2>& points,
                                 Vec2 centre) {
    return Triangulator2::TriangulatePolygonSubFunc_InCircleAtInfinity(p, t, points, centre);
  }
};

namespace {

std::vector<IndexCase> DelaunayCases() {
  return {
      {"UnitSquare", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 0, 3, 2, 1, 3}},
      {"Triangle", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 2}},
      {"LOutline",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
       {1, 0, 3, 2, 1, 3, 2, 3, 4, 3, 0, 5, 4, 3, 5}},
      {"OnePoint", {{3, 4}}, {}},
      {"TwoPoints", {{0, 0}, {1, 2}}, {}},
      {"Empty", {}, {}},
      {"SamePointTwice", {{1, 1}, {1, 1}}, {}},
      // A 4 × 3 floor with points just inside its long walls. The flat triangles along the walls
      // have circumcircles far wider than the floor; they must be kept.
      {"FloorWithPointNearWall",
       {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {2, 0.05f}},
       {1, 0, 4, 0, 3, 4, 2, 1, 4, 3, 2, 4}},
      {"FloorWithPointsNearBothWalls",
       {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {2, 2.9f}, {2, 0.1f}},
       {3, 2, 4, 1, 0, 5, 0, 3, 5, 3, 4, 5, 2, 1, 5, 4, 2, 5}},
  };
}

class Triangulator2Table : public ::testing::TestWithParam<IndexCase> {};

TEST_P(Triangulator2Table, GivesTheListedIndices) {
  const IndexCase& c = GetParam();
  EXPECT_EQ(Triangulator2::TriangulatePolygon(c.points), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Triangulator2Table, ::testing::ValuesIn(DelaunayCases()),
                         IndexCaseName);

TEST(Triangulator2, CollinearPointsGiveNothing) {
  EXPECT_TRUE(Triangulator2::TriangulatePolygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}}).empty());
  EXPECT_TRUE(Triangulator2::TriangulatePolygon({{0, 0}, {0, 1}, {0, 2}}).empty());
  EXPECT_TRUE(Triangulator2::TriangulatePolygon({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty());
  // Along the directions of the super corners, through the middle of the bounds.
  EXPECT_TRUE(Triangulator2::TriangulatePolygon({{0, 0}, {2, 1}, {4, 2}, {6, 3}}).empty());
  EXPECT_TRUE(Triangulator2::TriangulatePolygon({{0, 0}, {-2, 1}, {-4, 2}}).empty());
}

TEST(Triangulator2, InCircle) {
  const Vec2 a{0, 0}, b{2, 0}, c{0, 2};  // circumcentre (1, 1), r² = 2
  EXPECT_TRUE(Triangulator2TestAccess::InCircle({1, 1}, a, b, c));
  EXPECT_TRUE(Triangulator2TestAccess::InCircle({2, 2}, a, b, c));  // on the circle
  EXPECT_TRUE(Triangulator2TestAccess::InCircle(a, a, b, c));       // a corner
  EXPECT_FALSE(Triangulator2TestAccess::InCircle({2.5f, 2.5f}, a, b, c));
  EXPECT_FALSE(Triangulator2TestAccess::InCircle({-1, -1}, a, b, c));
  // Every branch of the circumcentre: p1–p2 horizontal, p2–p3 horizontal, neither.
  EXPECT_TRUE(Triangulator2TestAccess::InCircle({1, 1.9f}, {0, 0}, {2, 0}, {0, 2}));
  EXPECT_TRUE(Triangulator2TestAccess::InCircle({1, 1.9f}, {0, 2}, {0, 0}, {2, 0}));
  EXPECT_TRUE(Triangulator2TestAccess::InCircle({1, 1.9f}, {2, 0}, {0, 2}, {0, 0}));
  EXPECT_FALSE(Triangulator2TestAccess::InCircle({1, 2.5f}, {0, 0}, {2, 0}, {0, 2}));
  EXPECT_FALSE(Triangulator2TestAccess::InCircle({1, 2.5f}, {0, 2}, {0, 0}, {2, 0}));
  EXPECT_FALSE(Triangulator2TestAccess::InCircle({1, 2.5f}, {2, 0}, {0, 2}, {0, 0}));
  // Three points on one horizontal line: false.
  EXPECT_FALSE(Triangulator2TestAccess::InCircle({1, 0}, {0, 0}, {1, 0}, {2, 0}));
}

// An edge that rises by 10⁻⁸ over its length: the bisector slope of that edge is so steep that
// the single-precision centre comes out near (0.5, 0), not (0.5, 0.5). Every order of the corners.
TEST(Triangulator2, InCircleOfATriangleWithANearlyHorizontalEdge) {
  const Vec2 a{0, 0}, b{1, 1e-8f}, c{0, 1};  // centre ≈ (0.5, 0.5), r² ≈ 0.5
  const Vec2 corners[6][3] = {{a, b, c}, {b, c, a}, {c, a, b}, {a, c, b}, {c, b, a}, {b, a, c}};
  for (const auto& t : corners) {
    EXPECT_TRUE(Triangulator2TestAccess::InCircle({0.5f, 1.1f}, t[0], t[1], t[2]));
    EXPECT_TRUE(Triangulator2TestAccess::InCircle({-0.1f, 0.5f}, t[0], t[1], t[2]));
    EXPECT_FALSE(Triangulator2TestAccess::InCircle({1, 1}, t[0], t[1], t[2]));  // out by 10⁻⁸
    EXPECT_FALSE(Triangulator2TestAccess::InCircle({0.5f, -0.3f}, t[0], t[1], t[2]));
    EXPECT_FALSE(Triangulator2TestAccess::InCircle({1.3f, 0.5f}, t[0], t[1], t[2]));
  }
}

TEST(Triangulator2, UnitSquareTrianglesTurnClockwise) {
  const std::vector<Vec2> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<int32_t> idx = Triangulator2::TriangulatePolygon(pts);
  ASSERT_EQ(idx.size(), 6u);
  for (size_t t = 0; t < idx.size(); t += 3) {
    const Vec2 a = pts[idx[t]], b = pts[idx[t + 1]], c = pts[idx[t + 2]];
    EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
  }
}

// ---- Property tests on random point sets in general position. ----

struct P2 {
  double x, y;
};

double Orient(P2 a, P2 b, P2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Where d lies relative to the circumcircle of abc (either winding): +1 strictly inside, −1
// strictly outside, 0 within a tolerance relative to the size of the terms. Double precision on
// float inputs.
int InCircleClass(P2 a, P2 b, P2 c, P2 d) {
  if (Orient(a, b, c) < 0) std::swap(b, c);
  const double adx = a.x - d.x, ady = a.y - d.y;
  const double bdx = b.x - d.x, bdy = b.y - d.y;
  const double cdx = c.x - d.x, cdy = c.y - d.y;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) +
                     clift * (adx * bdy - bdx * ady);
  const double permanent = alift * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                           blift * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                           clift * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
  const double tolerance = 1e-9 * permanent;
  return det > tolerance ? 1 : (det < -tolerance ? -1 : 0);
}

bool StrictlyInCircumcircle(P2 a, P2 b, P2 c, P2 d) { return InCircleClass(a, b, c, d) > 0; }

// The corners of the convex hull, counter-clockwise (monotone chain; points on a hull edge
// between its corners are left out).
std::vector<P2> Hull(std::vector<P2> p) {
  std::sort(p.begin(), p.end(), [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  const int n = static_cast<int>(p.size());
  if (n < 3) return p;
  std::vector<P2> h(2 * static_cast<size_t>(n));
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && Orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (int i = n - 2, t = k + 1; i >= 0; --i) {
    while (k >= t && Orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(static_cast<size_t>(k - 1));
  return h;
}

// n uniform points in [0, 10)^2, no two closer than minSpacing.
std::vector<Vec2> RandomPoints(std::mt19937& rng, int n, float minSpacing) {
  std::uniform_real_distribution<float> coord(0.0f, 10.0f);
  std::vector<Vec2> pts;
  while (static_cast<int>(pts.size()) < n) {
    const Vec2 p{coord(rng), coord(rng)};
    bool ok = true;
    for (const Vec2& q : pts) {
      const float dx = p.x - q.x, dy = p.y - q.y;
      if (dx * dx + dy * dy < minSpacing * minSpacing) { ok = false; break; }
    }
    if (ok) pts.push_back(p);
  }
  return pts;
}

struct DelaunayCheck {
  int triangles = 0;
  int expected = 0;  // 2n − 2 − h
  int emptyCircleViolations = 0;
  int notClockwise = 0;
  int repeated = 0;
  double area = 0;  // of the triangles, each counted positive
  double hullArea = 0;
};

DelaunayCheck Check(const std::vector<Vec2>& pts) {
  DelaunayCheck r;
  std::vector<P2> d(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) d[i] = {pts[i].x, pts[i].y};
  const int n = static_cast<int>(pts.size());
  // h counts every point on the hull's boundary, corners and points on its edges.
  const std::vector<P2> hull = Hull(d);
  int h = 0;
  for (const P2 q : d) {
    for (size_t i = 0; i < hull.size(); ++i) {
      const P2 a = hull[i], b = hull[(i + 1) % hull.size()];
      if (Orient(a, b, q) == 0 && (q.x - a.x) * (q.x - b.x) + (q.y - a.y) * (q.y - b.y) <= 0) {
        ++h;
        break;
      }
    }
  }
  r.expected = 2 * n - 2 - h;
  for (size_t i = 2; i < hull.size(); ++i) {
    r.hullArea += 0.5 * Orient(hull[0], hull[i - 1], hull[i]);
  }
  const std::vector<int32_t> idx = Triangulator2::TriangulatePolygon(pts);
  r.triangles = static_cast<int>(idx.size() / 3);
  std::vector<std::array<int, 3>> sorted;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const P2 a = d[idx[t]], b = d[idx[t + 1]], c = d[idx[t + 2]];
    if (!(Orient(a, b, c) < 0)) ++r.notClockwise;
    r.area += 0.5 * std::fabs(Orient(a, b, c));
    std::array<int, 3> tri = {idx[t], idx[t + 1], idx[t + 2]};
    std::sort(tri.begin(), tri.end());
    sorted.push_back(tri);
    for (int q = 0; q < n; ++q) {
      if (q == idx[t] || q == idx[t + 1] || q == idx[t + 2]) continue;
      if (StrictlyInCircumcircle(a, b, c, d[q])) ++r.emptyCircleViolations;
    }
  }
  std::sort(sorted.begin(), sorted.end());
  for (size_t t = 1; t < sorted.size(); ++t) r.repeated += sorted[t] == sorted[t - 1];
  return r;
}

// Every result triangle is Delaunay (no other input point strictly inside its circumcircle), turns
// clockwise and appears once, and there are 2n − 2 − h of them: together they are the Delaunay
// triangulation of the points and cover their convex hull.
TEST(Triangulator2Property, IsTheDelaunayTriangulationOfTheHull) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    const int n = seed <= 195 ? 3 + static_cast<int>(seed * 37 % 300) : 1000;
    const std::vector<Vec2> pts = RandomPoints(rng, n, 0.05f);
    const DelaunayCheck r = Check(pts);
    SCOPED_TRACE("seed " + std::to_string(seed) + " n=" + std::to_string(n));
    EXPECT_EQ(r.emptyCircleViolations, 0);
    EXPECT_EQ(r.notClockwise, 0);
    EXPECT_EQ(r.repeated, 0);
    EXPECT_EQ(r.triangles, r.expected);
    EXPECT_NEAR(r.area, r.hullArea, 1e-9 * r.hullArea);
  }
}

// Point sets on which the circle test meets nearly cocircular points and triangles with nearly
// horizontal or vertical edges or nearly on one line, where the centre from the bisector slopes
// in single precision is far off: points on a circle or an ellipse (rounded to single
// precision, with or without noise) and a room outline traced point by point along its walls.
std::vector<Vec2> OnEllipse(int n, float rx, float ry, float noise, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> jitter(0.0, noise > 0 ? noise : 1.0);
  std::vector<Vec2> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / n;
    const double dx = noise > 0 ? jitter(rng) : 0.0, dy = noise > 0 ? jitter(rng) : 0.0;
    pts.emplace_back(static_cast<float>(3 + rx * std::cos(a) + dx),
                     static_cast<float>(2 + ry * std::sin(a) + dy));
  }
  return pts;
}

// 160 points, 20 along each of the 8 walls of a room with a bay, each off the wall by noise.
std::vector<Vec2> RoomOutline(float noise, unsigned seed) {
  const P2 corners[] = {{0, 0}, {5.2, 0}, {5.2, 1.5}, {6, 1.5}, {6, 3}, {5.2, 3}, {5.2, 4.1},
                        {0, 4.1}};
  std::mt19937 rng(seed);
  std::normal_distribution<double> jitter(0.0, noise);
  std::vector<Vec2> pts;
  for (size_t k = 0; k < 8; ++k) {
    const P2 a = corners[k], b = corners[(k + 1) % 8];
    for (int i = 0; i < 20; ++i) {
      const double t = i / 20.0;
      const double dx = jitter(rng), dy = jitter(rng);
      pts.emplace_back(static_cast<float>(a.x + (b.x - a.x) * t + dx),
                       static_cast<float>(a.y + (b.y - a.y) * t + dy));
    }
  }
  return pts;
}

TEST(Triangulator2Property, NearlyCocircularAndNearlyCollinearPoints) {
  const struct {
    const char* name;
    std::vector<Vec2> points;
  } sets[] = {
      {"16 on a circle", OnEllipse(16, 2.5f, 2.5f, 0, 1)},
      {"160 on a circle", OnEllipse(160, 2.5f, 2.5f, 0, 1)},
      {"160 near a circle", OnEllipse(160, 2.5f, 2.5f, 1e-4f, 1)},
      {"160 on an ellipse", OnEllipse(160, 4, 1.5f, 0, 1)},
      {"room outline, 1e-5 off the walls", RoomOutline(1e-5f, 3)},
      {"room outline, 1e-4 off the walls", RoomOutline(1e-4f, 4)},
  };
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    const DelaunayCheck r = Check(set.points);
    EXPECT_EQ(r.emptyCircleViolations, 0);
    EXPECT_EQ(r.notClockwise, 0);
    EXPECT_EQ(r.repeated, 0);
    EXPECT_EQ(r.triangles, r.expected);
    EXPECT_NEAR(r.area, r.hullArea, 1e-9 * r.hullArea);
  }
}

// ---- The circle test with the super-triangle corners at infinity. ----

// Exact reference: the plain circle test with corner k at centre + λ·d_k for a finite λ, in
// integers (coordinates doubled so that half-integer centres stay exact). 1 inside or on,
// 0 outside, −1 when the three corners lie on one line (no circle; such a triangle never forms).
using Int = __int128;
constexpr int kDir[3][2] = {{-2, -1}, {0, 2}, {2, -1}};

struct IPoint {
  Int x, y;
};

IPoint Doubled(Vec2 p) { return {static_cast<Int>(2 * p.x), static_cast<Int>(2 * p.y)}; }

int FarCornersHold(Vec2 p, const Triangle2& t, const std::vector<Vec2>& points, Vec2 centre,
                   int64_t lambda) {
  const int n = static_cast<int>(points.size());
  IPoint v[3];
  const int idx[3] = {t.p1, t.p2, t.p3};
  for (int j = 0; j < 3; ++j) {
    if (idx[j] < n) {
      v[j] = Doubled(points[idx[j]]);
    } else {
      const IPoint c = Doubled(centre);
      v[j] = {c.x + 2 * Int(lambda) * kDir[idx[j] - n][0],
              c.y + 2 * Int(lambda) * kDir[idx[j] - n][1]};
    }
  }
  const IPoint q = Doubled(p);
  const Int orient = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
  Int dx[3], dy[3], lift[3];
  for (int j = 0; j < 3; ++j) {
    dx[j] = v[j].x - q.x, dy[j] = v[j].y - q.y;
    lift[j] = dx[j] * dx[j] + dy[j] * dy[j];
  }
  const Int det = lift[0] * (dx[1] * dy[2] - dx[2] * dy[1]) +
                  lift[1] * (dx[2] * dy[0] - dx[0] * dy[2]) +
                  lift[2] * (dx[0] * dy[1] - dx[1] * dy[0]);
  if (orient == 0) return -1;
  return det == 0 || (det > 0) == (orient > 0) ? 1 : 0;
}

// On integer grids, where the ties (points on a common line, at the mirror image of a vertex, on
// the limit circle itself) are frequent and decided exactly, the test at infinity gives the answer
// of corners 10⁶ and 10⁷ away. Every rotation and both windings of each triangle are tried.
TEST(Triangulator2, CircleTestAtInfinityIsTheLimitOfFarCorners) {
  const Vec2 centres[] = {{0, 0}, {0.5f, 1}, {-1, -1.5f}, {2, 0}};
  std::vector<Vec2> grid;
  for (int x = -8; x <= 8; ++x) {
    for (int y = -8; y <= 8; ++y) grid.emplace_back(x, y);
  }
  int checked = 0;
  auto expectLimit = [&](Vec2 p, const std::vector<Vec2>& points, int a, int b, int c,
                         Vec2 centre) {
    const Triangle2 windings[6] = {{a, b, c}, {b, c, a}, {c, a, b},
                                   {a, c, b}, {c, b, a}, {b, a, c}};
    const int far = FarCornersHold(p, windings[0], points, centre, 10'000'000);
    ASSERT_EQ(FarCornersHold(p, windings[0], points, centre, 1'000'000), far);
    if (far < 0) return;
    for (const Triangle2& t : windings) {
      ASSERT_EQ(Triangulator2TestAccess::InCircleAtInfinity(p, t, points, centre), far == 1)
          << "p (" << p.x << ", " << p.y << "), a (" << points[0].x << ", " << points[0].y
          << "), triangle " << t.p1 << " " << t.p2 << " " << t.p3 << " over " << points.size()
          << " points, centre (" << centre.x << ", " << centre.y << ")";
    }
    ++checked;
  };
  for (const Vec2 centre : centres) {
    // One corner: input points a, b on a 7 × 7 grid.
    for (const Vec2 a : grid) {
      for (const Vec2 b : grid) {
        if (a == b || std::fabs(a.x) > 3 || std::fabs(a.y) > 3 || std::fabs(b.x) > 3 ||
            std::fabs(b.y) > 3) {
          continue;
        }
        const std::vector<Vec2> points = {a, b};
        for (const Vec2 p : grid) {
          if (std::fabs(p.x) > 3 || std::fabs(p.y) > 3) continue;
          for (int k = 0; k < 3; ++k) expectLimit(p, points, 0, 1, 2 + k, centre);
        }
      }
    }
    // Two corners: input point a and p on the 17 × 17 grid, and p further out along the slanted
    // boundary lines (directions (±4, 7)), where the chord ends are.
    for (const Vec2 a : grid) {
      const std::vector<Vec2> points = {a};
      std::vector<Vec2> ps = grid;
      for (int m = -3; m <= 3; ++m) {
        ps.emplace_back(a.x + 4.0f * m, a.y + 7.0f * m);
        ps.emplace_back(a.x - 4.0f * m, a.y + 7.0f * m);
      }
      for (const Vec2 p : ps) {
        for (int k = 0; k < 3; ++k) expectLimit(p, points, 0, 1 + k, 1 + (k + 1) % 3, centre);
      }
    }
  }
  EXPECT_GT(checked, 100000);

  // Three corners hold everything; no corner is the single-precision test.
  EXPECT_TRUE(Triangulator2TestAccess::InCircleAtInfinity({1e6f, -1e6f}, {0, 1, 2}, {}, {0, 0}));
  const std::vector<Vec2> abc = {{0, 0}, {2, 0}, {0, 2}};
  EXPECT_TRUE(Triangulator2TestAccess::InCircleAtInfinity({2, 2}, {0, 1, 2}, abc, {1, 1}));
  EXPECT_FALSE(Triangulator2TestAccess::InCircleAtInfinity({2.5f, 2.5f}, {0, 1, 2}, abc, {1, 1}));
}

// The same on random single-precision points, against the plain test in double with the corners
// 10³ and 10⁴ away wherever that is well conditioned at both distances and agrees.
TEST(Triangulator2, CircleTestAtInfinityMatchesFarCornersOnRandomPoints) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(0.0f, 10.0f);
  int compared = 0, total = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const Vec2 centre{coord(rng), coord(rng)};
    const std::vector<Vec2> points = {{coord(rng), coord(rng)}, {coord(rng), coord(rng)}};
    const Vec2 p{coord(rng), coord(rng)};
    const int k = trial % 3;
    const Triangle2 t = trial % 2 ? Triangle2(0, 1, 2 + k) : Triangle2(0, 2 + k, 2 + (k + 1) % 3);
    int far[2];
    bool wellConditioned = true;
    for (int s = 0; s < 2; ++s) {
      const double lambda = s == 0 ? 1e3 : 1e4;
      P2 v[3];
      const int idx[3] = {t.p1, t.p2, t.p3};
      for (int j = 0; j < 3; ++j) {
        v[j] = idx[j] < 2 ? P2{points[idx[j]].x, points[idx[j]].y}
                          : P2{centre.x + lambda * kDir[idx[j] - 2][0],
                               centre.y + lambda * kDir[idx[j] - 2][1]};
      }
      const int c = InCircleClass(v[0], v[1], v[2], {p.x, p.y});
      if (c == 0) wellConditioned = false;
      far[s] = c;
    }
    ++total;
    if (!wellConditioned || far[0] != far[1]) continue;
    ++compared;
    EXPECT_EQ(Triangulator2TestAccess::InCircleAtInfinity(p, t, points, centre), far[1] > 0)
        << "trial " << trial;
  }
  EXPECT_GT(compared, total * 9 / 10);
}

// The plain circle test against exact integers, on points that are multiples of 2⁻²³ in [1, 4)
// (so that 2²³·x is an exact integer): triangles with a nearly horizontal or vertical edge, nearly
// on one line, and four points nearly on one circle, each coordinate moved by a few units in the
// last place. 1 inside or on, 0 outside or no circle (three points on one line).
int ExactInsideOrOn(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  auto fix = [](float v) { return static_cast<Int>(std::ldexp(double(v), 23)); };
  const Int ax = fix(a.x), ay = fix(a.y), bx = fix(b.x), by = fix(b.y);
  const Int cx = fix(c.x), cy = fix(c.y), px = fix(p.x), py = fix(p.y);
  const Int orient = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (orient == 0) return 0;
  const Int adx = ax - px, ady = ay - py, bdx = bx - px, bdy = by - py, cdx = cx - px,
            cdy = cy - py;
  const Int det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                  (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                  (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
  return det == 0 || (det > 0) == (orient > 0) ? 1 : 0;
}

TEST(Triangulator2, InCircleIsExactOnNearlyDegenerateTriangles) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(1.0f, 3.9f);
  std::uniform_real_distribution<double> turn(0.0, 2 * 3.14159265358979323846);
  std::uniform_int_distribution<int> ulps(-3, 3);
  auto nudge = [&](float v) {
    for (int k = ulps(rng); k != 0; k += k > 0 ? -1 : 1) v = std::nextafter(v, k > 0 ? 4.0f : 1.0f);
    return v;
  };
  int inside = 0, total = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    Vec2 a, b, c, p{coord(rng), coord(rng)};
    switch (trial % 3) {
      case 0: {  // a nearly horizontal edge ab, or (every other time) a nearly vertical one
        const float y = coord(rng);
        a = {coord(rng), y};
        b = {coord(rng), nudge(y)};
        c = {coord(rng), coord(rng)};
        if (trial % 2) {
          std::swap(a.x, a.y), std::swap(b.x, b.y), std::swap(c.x, c.y);
        }
        break;
      }
      case 1: {  // c nearly on line ab
        a = {coord(rng), coord(rng)};
        b = {coord(rng), coord(rng)};
        c = {nudge((a.x + b.x) / 2), nudge((a.y + b.y) / 2)};
        break;
      }
      default: {  // p nearly on the circle of a, b, c
        Vec2 q[4];
        for (Vec2& v : q) {
          const double t = turn(rng);
          v = {nudge(static_cast<float>(2.45 + std::cos(t))),
               nudge(static_cast<float>(2.45 + std::sin(t)))};
        }
        a = q[0], b = q[1], c = q[2], p = q[3];
      }
    }
    const int exact = ExactInsideOrOn(p, a, b, c);
    ASSERT_EQ(Triangulator2TestAccess::InCircle(p, a, b, c), exact == 1)
        << "trial " << trial << ": p (" << p.x << ", " << p.y << "), triangle (" << a.x << ", "
        << a.y << "), (" << b.x << ", " << b.y << "), (" << c.x << ", " << c.y << ")";
    inside += exact;
    ++total;
  }
  EXPECT_GT(inside, total / 10);
  EXPECT_LT(inside, total * 9 / 10);
}

}  // namespace
}  // namespace hs
