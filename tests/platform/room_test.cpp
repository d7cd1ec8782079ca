#include "platform/services/room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace hs {
namespace {

// A rectangle of w × d centred on its pose, in the pose's x–z plane.
RoomPlane Rect(std::string id, Vec3 at, Quat rotation, float w, float d, std::string label = "") {
  return {std::move(id), {at, rotation},
          {{-w / 2, -d / 2}, {w / 2, -d / 2}, {w / 2, d / 2}, {-w / 2, d / 2}},
          PlaneOrientation::Unknown, std::move(label)};
}

// An axis-aligned box of half extents h as a mesh of 12 triangles with shared corners.
RoomMesh Box(std::string id, Vec3 centre, Vec3 h, std::string label = "") {
  RoomMesh m{std::move(id), {centre, Quat::Identity()}, {}, {}, std::move(label)};
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces)
    for (uint32_t t : {f[0], f[1], f[2], f[0], f[2], f[3]}) m.triangles.push_back(t);
  return m;
}

const Quat kWallFacingZ = Quat::Euler(-90, 0, 0);  // the plane's normal (+y) turned to -z

TEST(RoomTest, ARayMeetsAPlaneInsideItsOutlineFromEitherSide) {
  Room room;
  room.SetPlane(Rect("floor", {0, 0, 0}, Quat::Identity(), 4, 2, "floor"));
  struct Case {
    Vec3 origin, dir;
    bool hits;
    Vec3 point, normal;
  };
  const Case cases[] = {
      {{1, 1.5f, 0.5f}, {0, -1, 0}, true, {1, 0, 0.5f}, {0, 1, 0}},
      {{1, -1, 0.5f}, {0, 1, 0}, true, {1, 0, 0.5f}, {0, -1, 0}},  // from below: faces below
      {{0, 1, 0}, {1, -1, 0}, true, {1, 0, 0}, {0, 1, 0}},
      {{2.01f, 1, 0}, {0, -1, 0}, false, {}, {}},                   // beside the outline
      {{0, 1, 0}, {0, 1, 0}, false, {}, {}},                        // away from it
      {{0, 1, 0}, {1, 0, 0}, false, {}, {}},                        // along it
      {{0, 20, 0}, {0, -1, 0}, false, {}, {}},                      // beyond 10 m
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
    std::optional<SurfaceHit> hit = room.Raycast(c.origin, c.dir, 10);
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!hit) continue;
    EXPECT_EQ(hit->id, "floor");
    EXPECT_EQ(hit->label, "floor");
    EXPECT_EQ(hit->kind, SurfaceKind::Plane);
    EXPECT_LT(Distance(hit->point, c.point), 1e-5f);
    EXPECT_LT(Distance(hit->normal, c.normal), 1e-5f);
    EXPECT_NEAR(hit->distance, Distance(c.origin, c.point), 1e-5f);
  }
}

TEST(RoomTest, TheNearestSurfaceWinsAndAPlaneJustBehindAScanIsTakenForIt) {
  Room room;
  room.SetPlane(Rect("wall", {0, 1, 3}, kWallFacingZ, 4, 2));
  // A scan 3 cm in front of the wall, and a box 20 cm in front of it beside that.
  RoomMesh scan{"scan", {{0, 1, 2.97f}, Quat::Identity()}, {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}},
                {0, 1, 2, 0, 2, 3}, "global mesh"};
  room.SetMesh(scan);
  room.SetMesh(Box("box", {1.5f, 1, 2.7f}, {0.1f, 0.1f, 0.1f}, "table"));
  struct Case {
    Vec3 origin, dir;
    float margin;
    const char* id;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, 1}, 0, "scan"},
      {{0, 1, 0}, {0, 0, 1}, 0.05f, "wall"},
      {{0, 1, 0}, {0, 0, 1}, 0.02f, "scan"},   // 3 cm apart: more than the margin
      {{0, 1, 0}, {-0.6f, 0, 1}, 0.05f, "wall"},  // aslant: measured across the plane
      {{1.5f, 1, 0}, {0, 0, 1}, 0.05f, "box"},   // far in front of the wall: the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " " << c.margin);
    std::optional<SurfaceHit> hit = room.Raycast(c.origin, c.dir, 10, c.margin);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, c.id);
  }
  std::optional<SurfaceHit> box = room.Raycast({1.5f, 1, 0}, {0, 0, 1}, 10);
  EXPECT_LT(Distance(box->point, {1.5f, 1, 2.6f}), 1e-5f);
  EXPECT_LT(Distance(box->normal, {0, 0, -1}), 1e-5f);
  EXPECT_EQ(box->kind, SurfaceKind::Mesh);
  EXPECT_EQ(box->label, "table");
}

TEST(RoomTest, ChangesReplaceByIdAndTheHierarchyFollowsThem) {
  Room room;
  const uint64_t v0 = room.version();
  room.SetMesh(Box("a", {0, 0, 5}, {0.5f, 0.5f, 0.5f}));
  ASSERT_TRUE(room.Raycast({0, 0, 0}, {0, 0, 1}, 10));
  EXPECT_NEAR(room.Raycast({0, 0, 0}, {0, 0, 1}, 10)->distance, 4.5f, 1e-5f);
  // The same id moves the box; another kind under that id replaces it.
  room.SetMesh(Box("a", {0, 0, 3}, {0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(room.meshes().size(), 1u);
  EXPECT_NEAR(room.Raycast({0, 0, 0}, {0, 0, 1}, 10)->distance, 2.5f, 1e-5f);
  room.SetPlane(Rect("a", {0, 0, 7}, kWallFacingZ, 2, 2));
  EXPECT_TRUE(room.meshes().empty());
  EXPECT_EQ(room.Raycast({0, 0, 0}, {0, 0, 1}, 10)->kind, SurfaceKind::Plane);
  EXPECT_TRUE(room.Remove("a"));
  EXPECT_FALSE(room.Remove("a"));
  EXPECT_FALSE(room.Raycast({0, 0, 0}, {0, 0, 1}, 10));
  EXPECT_GT(room.version(), v0);
  // Triangles naming vertices the mesh lacks are left out; the rest stay.
  RoomMesh bad = Box("bad", {0, 0, 2}, {0.5f, 0.5f, 0.5f});
  bad.triangles.insert(bad.triangles.end(), {0, 1, 99, 5});
  room.SetMesh(bad);
  EXPECT_EQ(room.FindMesh("bad")->triangles.size(), 36u);
  EXPECT_EQ(room.TriangleCount(), 12u);
  room.Clear();
  EXPECT_TRUE(room.Empty());
}

// The hierarchy finds what testing every triangle finds, on a soup of random triangles.
TEST(RoomTest, RaysAndNearestPointsAgreeWithTestingEveryTriangle) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-3, 3), small(-0.3f, 0.3f);
  RoomMesh soup{"soup", {{0.5f, 1, -0.25f}, Quat::Euler(10, 30, 0)}, {}, {}, ""};
  for (int t = 0; t < 3000; ++t) {
    const Vec3 c{pos(rng), pos(rng), pos(rng)};
    for (int k = 0; k < 3; ++k) soup.vertices.push_back(c + Vec3(small(rng), small(rng), small(rng)));
    for (uint32_t k = 0; k < 3; ++k) soup.triangles.push_back(3 * t + k);
  }
  Room room;
  room.SetMesh(soup);
  std::vector<Vec3> world;
  for (Vec3 v : soup.vertices) world.push_back(soup.pose.position + soup.pose.rotation * v);
  for (int i = 0; i < 400; ++i) {
    const Vec3 o{pos(rng), pos(rng), pos(rng)};
    const Vec3 d = Vec3(pos(rng), pos(rng), pos(rng)).Normalized();
    float best = 10;
    bool any = false;
    float nearest = std::numeric_limits<float>::infinity();
    for (size_t t = 0; t < world.size(); t += 3) {
      float at;
      if (RayMeetsTriangle(o, d, world[t], world[t + 1], world[t + 2], best, &at)) {
        best = at;
        any = true;
      }
      nearest = std::min(nearest, Distance(o, ClosestPointOnTriangle(o, world[t], world[t + 1], world[t + 2])));
    }
    std::optional<SurfaceHit> hit = room.Raycast(o, d, 10);
    ASSERT_EQ(hit.has_value(), any) << i;
    if (hit) {
      EXPECT_NEAR(hit->distance, best, 1e-4f) << i;
    }
    std::optional<SurfaceHit> near = room.Nearest(o, 100);
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->distance, nearest, 1e-4f) << i;
    EXPECT_NEAR(Distance(near->point, o), nearest, 1e-4f) << i;
  }
}

TEST(RoomTest, TheNearestPointOfASurfaceLiesInItsOutline) {
  Room room;
  room.SetPlane(Rect("floor", {0, 0, 0}, Quat::Identity(), 2, 2));
  room.SetMesh(Box("box", {5, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
  struct Case {
    Vec3 from;
    const char* id;
    Vec3 point;
  };
  const Case cases[] = {
      {{0.5f, 1, 0.5f}, "floor", {0.5f, 0, 0.5f}},
      {{3, -1, 0}, "floor", {1, 0, 0}},       // beyond the outline: its edge
      {{3, 2, 3}, "floor", {1, 0, 1}},        // beyond a corner: the corner
      {{3, 0.5f, 0}, "box", {4.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::optional<SurfaceHit> on = room.NearestOn(c.id, c.from);
    ASSERT_TRUE(on);
    EXPECT_LT(Distance(on->point, c.point), 1e-5f);
    EXPECT_NEAR(on->distance, Distance(c.from, c.point), 1e-5f);
  }
  // The nearest of all, within a distance.
  EXPECT_EQ(room.Nearest({3.9f, 0.5f, 0}, 1)->id, "box");
  EXPECT_EQ(room.Nearest({0.2f, 0.3f, 0}, 1)->id, "floor");
  EXPECT_FALSE(room.Nearest({2.5f, 3, 0}, 1));
  EXPECT_FALSE(room.NearestOn("nothing", {0, 0, 0}));
}

TEST(RoomTest, EdgesNearAPointAreOutlineSidesAndMeshCreasesNotFlatDiagonals) {
  Room room;
  room.SetPlane(Rect("floor", {0, 0, 0}, Quat::Identity(), 2, 2));
  room.SetMesh(Box("box", {5, 0.5f, 0}, {0.5f, 0.5f, 0.5f}));
  auto count = [&](Vec3 p, float r, const char* id) {
    int n = 0;
    for (const SurfaceEdge& e : room.EdgesNear(p, r)) n += e.id == id ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count({0.99f, 0, 0}, 0.02f, "floor"), 1);   // one side
  EXPECT_EQ(count({0.99f, 0, 0.99f}, 0.02f, "floor"), 2);  // at a corner: two
  EXPECT_EQ(count({0, 0, 0}, 0.02f, "floor"), 0);
  // The box's faces are split by diagonals, which are no creases: the centre of a face has none.
  EXPECT_EQ(count({5, 1, 0}, 0.05f, "box"), 0);
  EXPECT_EQ(count({5, 1, 0.49f}, 0.02f, "box"), 1);
  EXPECT_EQ(count({5.49f, 1, 0.49f}, 0.02f, "box"), 3);  // a corner of the box
}

TEST(RoomTest, InsidePolygonCountsItsOutlineAndIgnoresARepeatedClosingPoint) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  EXPECT_TRUE(InsidePolygon(square, {0.5f, 0.5f}));
  EXPECT_TRUE(InsidePolygon(square, {1, 0.5f}));
  EXPECT_FALSE(InsidePolygon(square, {1.01f, 0.5f}));
  EXPECT_FALSE(InsidePolygon(square, {3, 3}));
  const std::vector<Vec2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  EXPECT_FALSE(InsidePolygon(ell, {1.5f, 1.5f}));
  EXPECT_TRUE(InsidePolygon(ell, {0.5f, 1.5f}));
}

}  // namespace
}  // namespace hs
