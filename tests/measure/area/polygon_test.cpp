// Tests of the polygon records, the static predicates and TwoDimension2.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "measure/area/geometry.h"
#include "measure/area/polygon_records.h"
#include "measure/area/two_dimension2.h"
#include "platform/core/log.h"

namespace hs {

// Reaches the private helpers of TwoDimension2.
struct TwoDimension2TestAccess {
  // Writes its answer into isReflex and isConvex of v. The corner is judged against the neighbours
  // reached through prevVertex and nextVertex, so a test links them first; without links the
  // answer is reflex.
  static void CheckIfReflexOrConvex(Vertex& v) { TwoDimension2::CheckIfReflexOrConvex(v); }
  // An accepted vertex is appended to ears, so the order of calls decides the order of that list.
  // Tests classify the whole ring before the first call.
  static void IsVertexEar(const VertexRef& v, const std::vector<VertexRef>& vertices,
                          std::vector<VertexRef>& ears) {
    TwoDimension2::IsVertexEar(v, vertices, ears);
  }
};

namespace {

// ---- MathUtility ----

struct ClampCase {
  int index, size, expected;
};

class ClampListIndexTable : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampListIndexTable, Wraps) {
  const ClampCase& c = GetParam();
  EXPECT_EQ(MathUtility::ClampListIndex(c.index, c.size), c.expected)
      << "ClampListIndex(" << c.index << ", " << c.size << ")";
}

// Negative indices count back from the end: -13 in a list of 5 leaves a C++ remainder of -3, and
// adding 5 gives 2. The extreme rows guard against int overflow: INT32_MIN is -2 modulo 7, hence
// 5, and adding the size to INT32_MAX before taking the remainder would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, ClampListIndexTable,
                         ::testing::Values(ClampCase{-1, 5, 4}, ClampCase{5, 5, 0},
                                           ClampCase{7, 5, 2}, ClampCase{0, 5, 0},
                                           ClampCase{4, 5, 4}, ClampCase{-5, 5, 0},
                                           ClampCase{-6, 5, 4}, ClampCase{-13, 5, 2},
                                           ClampCase{3, 1, 0}, ClampCase{-3, 1, 0},
                                           ClampCase{INT32_MIN, 7, 5},
                                           ClampCase{INT32_MAX, INT32_MAX, 0},
                                           ClampCase{-1, INT32_MAX, INT32_MAX - 1}),
                         [](const ::testing::TestParamInfo<ClampCase>& i) {
                           // "Index_minus1_of_5"
                           auto n = [](int v) {
                             // A test name may hold only letters, digits and underscores, so the
                             // sign is spelled out. The widening to int64_t comes before the
                             // negation because INT32_MIN has no positive counterpart in int.
                             return v < 0 ? "minus" + std::to_string(-static_cast<int64_t>(v))
                                          : std::to_string(v);
                           };
                           return "Index_" + n(i.param.index) + "_of_" + n(i.param.size);
                         });

// An integer remainder by zero is undefined behaviour in C++, so a size of zero needs its own
// path; the answer for it is index 0, which is still not a valid index into an empty list.
TEST(MathUtility, ZeroListSizeDoesNotDivideByZero) {
  EXPECT_EQ(MathUtility::ClampListIndex(3, 0), 0);
}

// ---- Geometry and Intersections ----

struct OrientationCase {
  std::string name;
  Vec2 p1, p2, p3;
  bool clockwise;
};

class OrientationTable : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationTable, IsTriangleOrientedClockwise) {
  const OrientationCase& c = GetParam();
  EXPECT_EQ(Geometry::IsTriangleOrientedClockwise(c.p1, c.p2, c.p3), c.clockwise);
}

// The sign of the cross product (p2 - p1) x (p3 - p1) separates the rows. It is 2 * 4 - 0 * 0 = 8
// for the shifted triangle, so not clockwise. Collinear and repeated points give 0 and count as
// clockwise, which later makes a straight corner reflex.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrientationTable,
    ::testing::Values(OrientationCase{"CounterClockwise", {0, 0}, {1, 0}, {0, 1}, false},
                      OrientationCase{"Clockwise", {0, 0}, {0, 1}, {1, 0}, true},
                      OrientationCase{"Collinear", {0, 0}, {1, 1}, {2, 2}, true},
                      OrientationCase{"RepeatedPoint", {1, 1}, {1, 1}, {2, 0}, true},
                      OrientationCase{"CounterClockwiseShifted", {5, 5}, {7, 5}, {5, 9}, false}),
    [](const ::testing::TestParamInfo<OrientationCase>& info) { return info.param.name; });

struct PointInTriangleCase {
  std::string name;
  Vec2 p;
  bool inside;
};

class PointInTriangleTable : public ::testing::TestWithParam<PointInTriangleCase> {};

TEST_P(PointInTriangleTable, IsStrict) {
  const PointInTriangleCase& c = GetParam();
  // The long edge of this triangle is the line x + y = 3. Point (1.5, 1.5) lies exactly on it,
  // with no rounding in float, and (2, 2) lies beyond it.
  const Vec2 p1{0, 0}, p2{3, 0}, p3{0, 3};
  EXPECT_EQ(Intersections::IsPointInTriangle(p1, p2, p3, c.p), c.inside);
  // The winding of the triangle does not matter.
  EXPECT_EQ(Intersections::IsPointInTriangle(p1, p3, p2, c.p), c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointInTriangleTable,
    ::testing::Values(PointInTriangleCase{"Centroid", {1, 1}, true},
                      PointInTriangleCase{"NearCorner", {0.01f, 0.01f}, true},
                      PointInTriangleCase{"OnBottomEdge", {1, 0}, false},
                      PointInTriangleCase{"OnLeftEdge", {0, 2}, false},
                      PointInTriangleCase{"OnHypotenuse", {1.5f, 1.5f}, false},
                      PointInTriangleCase{"Corner1", {0, 0}, false},
                      PointInTriangleCase{"Corner2", {3, 0}, false},
                      PointInTriangleCase{"Corner3", {0, 3}, false},
                      PointInTriangleCase{"Outside", {2, 2}, false},
                      PointInTriangleCase{"OutsideNegative", {-1, 1}, false}),
    [](const ::testing::TestParamInfo<PointInTriangleCase>& info) { return info.param.name; });

// A triangle without area would make a barycentric formula divide by zero. The answer must be
// false for a point on the line, such as (1, 1), for one off it, and when the corners and the
// point all coincide.
TEST(Intersections, DegenerateTriangleContainsNothing) {
  EXPECT_FALSE(Intersections::IsPointInTriangle({0, 0}, {1, 1}, {2, 2}, {1, 1}));
  EXPECT_FALSE(Intersections::IsPointInTriangle({0, 0}, {1, 1}, {2, 2}, {0.5f, 0.7f}));
  EXPECT_FALSE(Intersections::IsPointInTriangle({1, 1}, {1, 1}, {1, 1}, {1, 1}));
}

// ---- Records ----

TEST(AreaEdge2, EqualsInEitherDirection) {
  EXPECT_TRUE(Edge2(1, 2).Equals(Edge2(2, 1)));
  EXPECT_TRUE(Edge2(1, 2).Equals(Edge2(1, 2)));
  // One shared endpoint is not enough, whichever side it is on: both indices have to match.
  EXPECT_FALSE(Edge2(1, 2).Equals(Edge2(1, 3)));
  EXPECT_FALSE(Edge2(1, 2).Equals(Edge2(3, 1)));
  const Edge2 zero;
  EXPECT_EQ(zero.p1, 0);
  EXPECT_EQ(zero.p2, 0);
  EXPECT_TRUE(zero.Equals(Edge2(0, 0)));
}

TEST(AreaTriangle2, IsAValueRecord) {
  Triangle2 a(1, 2, 3);
  Triangle2 b = a;
  // Changing the copy must leave the source alone, so a.p2 is still 2 below.
  b.p2 = 9;
  EXPECT_EQ(a.p1, 1);
  EXPECT_EQ(a.p2, 2);
  EXPECT_EQ(a.p3, 3);
  EXPECT_EQ(b.p2, 9);
}

TEST(AreaVertex, ConstructorAndXZ) {
  Vertex v(Vec3(1, 2, 3));
  EXPECT_TRUE(v.position.Identical(Vec3(1, 2, 3)));
  // The 2-D position drops y and puts z in the second component: (1, 2, 3) becomes (1, 3). Code
  // that works on such a Vec2 reads world z from its y.
  EXPECT_EQ(v.GetPos2D_XZ(), Vec2(1, 3));
  EXPECT_TRUE(v.halfEdge.expired());
  EXPECT_TRUE(v.triangle.expired());
  EXPECT_TRUE(v.prevVertex.expired());
  EXPECT_TRUE(v.nextVertex.expired());
  EXPECT_FALSE(v.isReflex);
  EXPECT_FALSE(v.isConvex);
  EXPECT_FALSE(v.isEar);
}

TEST(AreaEdge, ConstructorsAndFlip) {
  auto a = std::make_shared<Vertex>(Vec3(1, 2, 3));
  auto b = std::make_shared<Vertex>(Vec3(4, 5, 6));
  Edge e(a, b);
  EXPECT_EQ(e.v1, a);
  EXPECT_EQ(e.v2, b);
  EXPECT_FALSE(e.isIntersecting);
  // Flipping swaps the two vertex pointers; the vertex records themselves are neither copied nor
  // moved.
  e.FlipEdge();
  EXPECT_EQ(e.v1, b);
  EXPECT_EQ(e.v2, a);
  EXPECT_EQ(Edge::GetVertex2D(*a), Vec2(1, 3));
  // After the flip v1 is b at (4, 5, 6), so its projection is (4, 6).
  EXPECT_EQ(e.GetVertex2D(*e.v1), Vec2(4, 6));

  // Building from positions creates a new vertex record for each end. The ASSERT that follows ends
  // the test before a null pointer could be dereferenced.
  Edge f(Vec3(0, 1, 2), Vec3(3, 4, 5));
  ASSERT_TRUE(f.v1 && f.v2);
  EXPECT_NE(f.v1, f.v2);
  EXPECT_TRUE(f.v1->position.Identical(Vec3(0, 1, 2)));
  EXPECT_TRUE(f.v2->position.Identical(Vec3(3, 4, 5)));
}

TEST(AreaTriangle, ConstructorsAndChangeOrientation) {
  auto a = std::make_shared<Vertex>(Vec3(0, 0, 0));
  auto b = std::make_shared<Vertex>(Vec3(1, 0, 0));
  auto c = std::make_shared<Vertex>(Vec3(0, 0, 1));
  Triangle t(a, b, c);
  EXPECT_EQ(t.v1, a);
  EXPECT_EQ(t.v2, b);
  EXPECT_EQ(t.v3, c);
  EXPECT_EQ(t.halfEdge, nullptr);
  // Only v1 and v2 trade places. Swapping one pair is enough to reverse the winding: (a, b, c)
  // becomes (b, a, c).
  t.ChangeOrientation();
  EXPECT_EQ(t.v1, b);
  EXPECT_EQ(t.v2, a);
  EXPECT_EQ(t.v3, c);

  Triangle u(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9));
  ASSERT_TRUE(u.v1 && u.v2 && u.v3);
  EXPECT_TRUE(u.v1->position.Identical(Vec3(1, 2, 3)));
  EXPECT_TRUE(u.v2->position.Identical(Vec3(4, 5, 6)));
  EXPECT_TRUE(u.v3->position.Identical(Vec3(7, 8, 9)));

  auto he = std::make_shared<HalfEdge>(a);
  EXPECT_EQ(he->v, a);
  EXPECT_TRUE(he->t.expired());
  EXPECT_TRUE(he->nextEdge.expired() && he->prevEdge.expired() && he->oppositeEdge.expired());
  // This constructor stores the half-edge and derives nothing from it. The three corners stay null
  // even though he->v is set, so a caller must not read them straight away.
  Triangle w(he);
  EXPECT_EQ(w.halfEdge, he);
  EXPECT_EQ(w.v1, nullptr);
  EXPECT_EQ(w.v2, nullptr);
  EXPECT_EQ(w.v3, nullptr);
}

// Ownership runs one way: a triangle owns its corners and its half-edge, and a half-edge owns its
// vertex. The links back and around are weak. Were he->t an owning pointer, t and he would hold
// each other and neither would be freed.
TEST(AreaRecords, CyclicLinksDoNotKeepRecordsAlive) {
  std::weak_ptr<Vertex> watchA, watchB;
  std::weak_ptr<HalfEdge> watchHe;
  std::weak_ptr<Triangle> watchT;
  {
    auto a = std::make_shared<Vertex>(Vec3(0, 0, 0));
    auto b = std::make_shared<Vertex>(Vec3(1, 0, 0));
    auto c = std::make_shared<Vertex>(Vec3(0, 0, 1));
    a->nextVertex = b; b->nextVertex = c; c->nextVertex = a;
    a->prevVertex = c; b->prevVertex = a; c->prevVertex = b;
    auto t = std::make_shared<Triangle>(a, b, c);
    auto he = std::make_shared<HalfEdge>(a);
    // The half-edge is linked to itself, the shortest cycle there is; an owning self-link would
    // already keep it alive.
    he->t = t; he->nextEdge = he; he->prevEdge = he; he->oppositeEdge = he;
    t->halfEdge = he;
    a->triangle = t; a->halfEdge = he;
    // The watchers are weak and declared outside the block, so they outlive the records without
    // prolonging their life.
    watchA = a; watchB = b; watchHe = he; watchT = t;
  }
  EXPECT_TRUE(watchA.expired());
  EXPECT_TRUE(watchB.expired());
  EXPECT_TRUE(watchHe.expired());
  EXPECT_TRUE(watchT.expired());
}

// ---- TwoDimension2 ----

class TwoDimension2Test : public ::testing::Test {
 protected:
  // The current log is a plain pointer to a member of the fixture. TearDown resets it, since it
  // would dangle once the fixture is destroyed. GoogleTest builds a new fixture for each test, so
  // log_ starts without lines from earlier tests.
  void SetUp() override { SetCurrentLog(&log_); }
  void TearDown() override { SetCurrentLog(nullptr); }
  DebugLog log_;
};

using IndexTriangle = std::tuple<int, int, int>;

// The index in `points` of a vertex's position (the points are distinct), or -1.
int IndexOf(const VertexRef& v, const std::vector<Vec3>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    // A null vertex falls through to -1. If positions did repeat, the first match would win, which
    // is why callers pass distinct points.
    if (v && v->position.Identical(points[i])) return static_cast<int>(i);
  }
  return -1;
}

// The triangles as indices of their vertices' positions in `points`.
std::vector<IndexTriangle> AsIndices(const std::vector<TriangleRef>& triangles,
                                     const std::vector<Vec3>& points) {
  std::vector<IndexTriangle> out;
  for (const TriangleRef& t : triangles) {
    // The order of the triangles and of the corners within each is kept, so a comparison with the
    // result pins down both the clipping order and the winding.
    out.emplace_back(IndexOf(t->v1, points), IndexOf(t->v2, points), IndexOf(t->v3, points));
  }
  return out;
}

TEST_F(TwoDimension2Test, ConcaveLOutline) {
  const std::vector<Vec3> points = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1},
                                    {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
  const std::vector<TriangleRef> triangles = TwoDimension2::TriangulateConcavePolygon(points);
  // Ears are written as (ear, previous, next). Corners 0, 2 and 4 are cut in turn, leaving 1, 3
  // and 5 for the last triangle. Its corners (2, 0), (0, 2) and (1, 1) lie on one line, so it has
  // no area; the others have 2, 0.5 and 0.5, which add up to the area 3 of the L.
  const std::vector<IndexTriangle> expected = {{0, 5, 1}, {2, 1, 3}, {4, 3, 5}, {1, 5, 3}};
  EXPECT_EQ(AsIndices(triangles, points), expected);
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"triangles.Count: 4"});

  // One vertex record per point, shared by the triangles that use it.
  std::map<int, const Vertex*> record;
  for (const TriangleRef& t : triangles) {
    for (const VertexRef& v : {t->v1, t->v2, t->v3}) {
      const int i = IndexOf(v, points);
      // emplace keeps the existing entry when the index is already present, so a later sighting of
      // a point is compared with the record seen first.
      auto [it, inserted] = record.emplace(i, v.get());
      EXPECT_EQ(it->second, v.get()) << "point " << i << " has two vertex records";
    }
  }
  // Six entries mean that no outline point was left out of the triangles.
  EXPECT_EQ(record.size(), points.size());
}

TEST_F(TwoDimension2Test, ConcaveThreePointsGivesOneTriangleWithoutLog) {
  const std::vector<Vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<TriangleRef> triangles = TwoDimension2::TriangulateConcavePolygon(points);
  // Three points come back in input order, which is counter-clockwise here, whereas triangles made
  // by cutting ears come out clockwise. No summary line is logged for this case either.
  EXPECT_EQ(AsIndices(triangles, points), (std::vector<IndexTriangle>{{0, 1, 2}}));
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(TwoDimension2Test, ConcaveSquare) {
  const std::vector<Vec3> points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  const std::vector<TriangleRef> triangles = TwoDimension2::TriangulateConcavePolygon(points);
  // Ear 0 first: (0, 3, 1); then the first remaining vertex 1: (1, 3, 2).
  EXPECT_EQ(AsIndices(triangles, points), (std::vector<IndexTriangle>{{0, 3, 1}, {1, 3, 2}}));
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"triangles.Count: 2"});
}

struct BadOutlineCase {
  std::string name;
  std::vector<Vec3> points;
};

// The fixture supplies the log, and WithParamInterface adds the parameter to it without a second
// ::testing::Test base.
class ConcaveBadInput : public TwoDimension2Test,
                        public ::testing::WithParamInterface<BadOutlineCase> {};

TEST_P(ConcaveBadInput, NeitherCrashesNorLoops) {
  const BadOutlineCase& c = GetParam();
  const std::vector<TriangleRef> triangles = TwoDimension2::TriangulateConcavePolygon(c.points);
  const size_t n = c.points.size();
  // A simple polygon of n corners gives n - 2 triangles, so broken outlines may give fewer but not
  // more. The condition matters because n is unsigned: for n = 0, n - 2 would wrap to a huge bound
  // that any result meets.
  EXPECT_LE(triangles.size(), n >= 3 ? n - 2 : 0u);
  for (const TriangleRef& t : triangles) {
    ASSERT_TRUE(t->v1 && t->v2 && t->v3);
  }
}

// The rows break the preconditions in different ways: too few points, clockwise winding, edges
// that cross (the bowtie's meet at (0.5, 0.5)), no area, and corners repeated next to each other
// or apart. In TestOutline the first two points differ only in y, so they coincide in x, z.
INSTANTIATE_TEST_SUITE_P(
    Preconditions, ConcaveBadInput,
    ::testing::Values(
        BadOutlineCase{"Empty", {}}, BadOutlineCase{"OnePoint", {{0, 0, 0}}},
        BadOutlineCase{"TwoPoints", {{0, 0, 0}, {1, 0, 0}}},
        BadOutlineCase{"ClockwiseSquare", {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}},
        BadOutlineCase{"ClockwiseL",
                       {{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}},
        BadOutlineCase{"Bowtie", {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}}},
        BadOutlineCase{"AllCollinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        BadOutlineCase{"AllSamePoint", {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}}},
        BadOutlineCase{"RepeatedCorner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 1}, {0, 0, 1}}},
        BadOutlineCase{"RepeatedNonAdjacent",
                       {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 2}, {0, 0, 2}, {1, 0, 1}}},
        BadOutlineCase{"TestOutline",
                       {{0, 0, 3}, {0, 1, 3}, {1, 2, 1}, {1, 1, 3}, {2, 1, 3}, {2, 1, 3},
                        {2, 1, 3}}}),
    [](const ::testing::TestParamInfo<BadOutlineCase>& info) { return info.param.name; });

// Seen clockwise, each corner of the square turns the wrong way. At corner 0 the triangle (1, 0),
// (0, 0), (0, 1) has cross product -1, so the corner is reflex and cannot be an ear. The result is
// empty, yet the count is still logged.
TEST_F(TwoDimension2Test, ConcaveClockwiseSquareFindsNoEar) {
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  EXPECT_TRUE(TwoDimension2::TriangulateConcavePolygon(points).empty());
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"triangles.Count: 0"});
}

// The caller needs to hold nothing but the returned triangles. Once they go, the vertices must go
// too, although they are linked in a ring.
TEST_F(TwoDimension2Test, ConcaveResultOwnsItsVertices) {
  std::weak_ptr<Vertex> watch;
  {
    const std::vector<Vec3> points = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1},
                                      {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
    std::vector<TriangleRef> triangles = TwoDimension2::TriangulateConcavePolygon(points);
    ASSERT_FALSE(triangles.empty());
    watch = triangles[0]->v1;
    // The neighbour links still resolve while the triangles hold the vertices.
    ASSERT_FALSE(watch.expired());
    EXPECT_NE(watch.lock()->prevVertex.lock(), nullptr);
    EXPECT_NE(watch.lock()->nextVertex.lock(), nullptr);
  }
  EXPECT_TRUE(watch.expired());
}

// GoogleTest does not allow TEST and TEST_F to share a suite name, so the tests without a fixture
// use TwoDimension2 and those with one use TwoDimension2Test.
TEST(TwoDimension2, ConvexFanOfTestOutline) {
  const std::vector<VertexRef> outline = TwoDimension2::BuildTestOutline();
  const std::vector<Vec3> expected = {{0, 0, 3}, {0, 1, 3}, {1, 2, 1}, {1, 1, 3},
                                      {2, 1, 3}, {2, 1, 3}, {2, 1, 3}};
  ASSERT_EQ(outline.size(), expected.size());
  for (size_t i = 0; i < outline.size(); ++i) {
    EXPECT_TRUE(outline[i]->position.Identical(expected[i])) << i;
    // The last three positions are equal, but each must have its own record; otherwise the pointer
    // comparisons below could not tell these corners apart.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(outline[i], outline[j]);
  }

  TwoDimension2 component;
  component.moreTriangles = TwoDimension2::TriangulateConvexPolygon(outline);
  // Seven vertices give 7 - 2 = 5 triangles, from (0, 1, 2) to (0, 5, 6). The fan goes by index
  // alone: the repeated points at the end still produce triangles, though flat ones.
  ASSERT_EQ(component.moreTriangles.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(component.moreTriangles[i]->v1, outline[0]);
    EXPECT_EQ(component.moreTriangles[i]->v2, outline[i + 1]);
    EXPECT_EQ(component.moreTriangles[i]->v3, outline[i + 2]);
  }
}

// Sizes 0, 1 and 2 are each tried before 3, the first size for which the fan has a triangle to
// give.
TEST(TwoDimension2, ConvexFanNeedsThreeVertices) {
  std::vector<VertexRef> v;
  EXPECT_TRUE(TwoDimension2::TriangulateConvexPolygon(v).empty());
  v.push_back(std::make_shared<Vertex>(Vec3(0, 0, 0)));
  EXPECT_TRUE(TwoDimension2::TriangulateConvexPolygon(v).empty());
  v.push_back(std::make_shared<Vertex>(Vec3(1, 0, 0)));
  EXPECT_TRUE(TwoDimension2::TriangulateConvexPolygon(v).empty());
  v.push_back(std::make_shared<Vertex>(Vec3(0, 0, 1)));
  EXPECT_EQ(TwoDimension2::TriangulateConvexPolygon(v).size(), 1u);
}

// Builds one vertex per point and links them in a circle. The links are weak, so the returned
// vector is the sole owner and must stay alive while the links are used. The reflex and convex
// flags are left for the caller to compute.
std::vector<VertexRef> LinkedRing(const std::vector<Vec3>& points) {
  std::vector<VertexRef> ring;
  for (const Vec3& p : points) ring.push_back(std::make_shared<Vertex>(p));
  const int n = static_cast<int>(ring.size());
  for (int i = 0; i < n; ++i) {
    // Clamping closes the circle: with six points, corner 0 gets index -1, hence 5, as its
    // previous, and corner 5 gets index 6, hence 0, as its next.
    ring[i]->prevVertex = ring[MathUtility::ClampListIndex(i - 1, n)];
    ring[i]->nextVertex = ring[MathUtility::ClampListIndex(i + 1, n)];
  }
  return ring;
}

TEST(TwoDimension2, ClassifiesCornersOfTheL) {
  std::vector<VertexRef> ring =
      LinkedRing({{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}});
  for (const VertexRef& v : ring) TwoDimension2TestAccess::CheckIfReflexOrConvex(*v);
  for (int i = 0; i < 6; ++i) {
    // At corner 3 the path (2, 1), (1, 1), (1, 2) has cross product -1, a clockwise turn, so it is
    // reflex. Corner 1, on (0, 0), (2, 0), (2, 1), has +2 and is convex. The two checks together
    // also require exactly one flag to be set.
    EXPECT_EQ(ring[i]->isReflex, i == 3) << i;
    EXPECT_EQ(ring[i]->isConvex, i != 3) << i;
  }
  std::vector<VertexRef> ears;
  for (const VertexRef& v : ring) TwoDimension2TestAccess::IsVertexEar(v, ring, ears);
  // Corners 2 and 4 have the reflex corner 3 as a corner of their triangle, corner 1's
  // triangle (0, 1, 2) and corner 5's (4, 5, 0) miss it, and corner 0's triangle (5, 0, 1) has
  // it on its long edge: none of these is strictly inside, so all five convex corners are ears.
  std::vector<VertexRef> expected = {ring[0], ring[1], ring[2], ring[4], ring[5]};
  EXPECT_EQ(ears, expected);
  for (const VertexRef& v : ring) EXPECT_FALSE(v->isEar);  // never set here
}

TEST(TwoDimension2, ReflexCornerIsNeverAnEarAndStraightCornerIsReflex) {
  // Corner 1 lies on the straight line from (0, 0) to (2, 0). Its cross product is 0, which the
  // orientation test counts as clockwise, so it is reflex and is not offered as an ear with a flat
  // triangle.
  std::vector<VertexRef> ring = LinkedRing({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1}});
  for (const VertexRef& v : ring) TwoDimension2TestAccess::CheckIfReflexOrConvex(*v);
  EXPECT_TRUE(ring[1]->isReflex);
  EXPECT_FALSE(ring[1]->isConvex);
  std::vector<VertexRef> ears;
  TwoDimension2TestAccess::IsVertexEar(ring[1], ring, ears);
  EXPECT_TRUE(ears.empty());
}

TEST(TwoDimension2, UnlinkedVertexIsReflex) {
  Vertex v(Vec3(0, 0, 0));
  // Set beforehand so that the test shows the flag being cleared, not merely left at its default
  // of false.
  v.isConvex = true;
  TwoDimension2TestAccess::CheckIfReflexOrConvex(v);
  EXPECT_TRUE(v.isReflex);
  EXPECT_FALSE(v.isConvex);
}

// Property: counter-clockwise (in x, z) star-shaped polygons give n − 2 triangles, each emitted
// clockwise (ear, previous, next), whose areas add up to the polygon's.
TEST_F(TwoDimension2Test, ConcaveRandomStarPolygons) {
  // The fixed seed makes the engine repeat the same sequence on each run. The distribution's
  // algorithm is left to the standard library, so the polygons may differ between platforms.
  std::mt19937 rng(99u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    // Sizes run from 4 to 63, and 200 trials reach each of them at least three times.
    const int n = 4 + trial % 60;
    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i) {
      // Each point stays within 5 % to 95 % of its own sector, so the angles strictly increase and
      // neighbours are at least a tenth of a sector apart. The widest gap is 1.9 sectors; for n =
      // 4 that is 171 degrees, below 180, which keeps the outline star-shaped around the origin.
      const double angle = (i + 0.05 + 0.9 * unit(rng)) * (2.0 * 3.14159265358979323846 / n);
      // Radii between 0.5 and 2.5 vary from point to point, which can dent the outline and so give
      // it reflex corners.
      const double radius = 0.5 + 2.0 * unit(rng);
      points.emplace_back(static_cast<float>(radius * std::cos(angle)), 0.25f,
                          static_cast<float>(radius * std::sin(angle)));
    }
    double area = 0;
    // Here p trails q by one and starts at the last point, so the closing edge is included. The
    // sum is twice the signed area, positive for counter-clockwise. It reads the stored float
    // coordinates, so rounding of the points does not count as an error later.
    for (int q = 0, p = n - 1; q < n; p = q++) {
      area += double(points[p].x) * points[q].z - double(points[q].x) * points[p].z;
    }
    area *= 0.5;
    ASSERT_GT(area, 0.0);

    const std::vector<TriangleRef> triangles = TwoDimension2::TriangulateConcavePolygon(points);
    SCOPED_TRACE("trial " + std::to_string(trial) + " n=" + std::to_string(n));
    // Stopping here keeps a wrong count from being followed by an area mismatch that would only
    // repeat the failure.
    ASSERT_EQ(triangles.size(), static_cast<size_t>(n - 2));
    double sum = 0;
    for (const TriangleRef& t : triangles) {
      const Vec2 a = t->v1->GetPos2D_XZ(), b = t->v2->GetPos2D_XZ(), c = t->v3->GetPos2D_XZ();
      // Twice the signed area in x, z, computed in double. For the unit square's ear (0, 3, 1) it
      // is 0 * 0 - 1 * 1 = -1, so the triangle is clockwise and adds 0.5 to the sum.
      const double a2 = (double(b.x) - a.x) * (double(c.y) - a.y) -
                        (double(b.y) - a.y) * (double(c.x) - a.x);
      // The bound is strict, so a flat triangle like the last one of the L would fail here.
      EXPECT_LT(a2, 0.0);
      sum -= 0.5 * a2;
    }
    // The tolerance scales with the area. Together with the fixed count and winding, an equal sum
    // rules out a gap or an overlap that changes the total covered area.
    EXPECT_NEAR(sum, area, 1e-6 * area);
  }
}

}  // namespace
}  // namespace hs
