#include "measure/length/surface_tip.h"

#include <gtest/gtest.h>

#include "measure/length/box_room.h"

#include <cmath>
#include <string>

namespace hs {
namespace {

float ToPlane(const Room& room, const char* id, Vec3 p) {
  const Room::PlaneFrame f = Room::FrameOf(*room.FindPlane(id));
  return std::fabs(Dot(p - f.origin, f.normal));
}

std::optional<SurfaceTip> Aim(const Room& room, Vec3 at, Vec3 from, SurfaceTipOptions o = {}) {
  return TipOnRoom(room, from, at - from, o);
}

TEST(SurfaceTipTest, MidWallTheTipStandsWhereTheRayMeetsIt) {
  const Room room = BoxRoom();
  std::optional<SurfaceTip> tip = Aim(room, {-2, 1.3f, 0.4f}, {0.5f, 1.2f, 0});
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->id, "west");
  EXPECT_EQ(tip->snap, SurfaceTip::Snap::None);
  EXPECT_LT(Distance(tip->point, {-2, 1.3f, 0.4f}), 1e-5f);
  EXPECT_LT(Distance(tip->normal, {1, 0, 0}), 1e-5f);  // towards the user
  // Beyond the reach of the ray, and out through a gap in the room: no tip.
  SurfaceTipOptions shortRay;
  shortRay.maxDistance = 1;
  EXPECT_FALSE(Aim(room, {-2, 1.3f, 0.4f}, {0.5f, 1.2f, 0}, shortRay));
  EXPECT_FALSE(TipOnRoom(room, {0, 1, 0}, {0, 0, 0}, {}));
}

// Near an edge or a corner of the room, the tip goes onto it: onto the line where two planes
// meet (on both of them), into the corner where three meet; a little farther, it stays.
TEST(SurfaceTipTest, TheTipSnapsToTheLinesAndCornersWhereThePlanesMeet) {
  for (float turn : {0.0f, 23.0f}) {
    const Room room = BoxRoom(turn);
    const Quat t = Quat::Euler(0, turn, 0);
    struct Case {
      const char* what;
      Vec3 aim;  // in the unturned room
      SurfaceTip::Snap snap;
      std::vector<const char*> on;  // the planes the tip lies on
    };
    const Case cases[] = {
        {"1.5 cm above the floor on a wall", {-2, 0.015f, 0.5f}, SurfaceTip::Snap::Line, {"west", "floor"}},
        {"1.9 cm from a vertical corner", {-2, 1.2f, -1.481f}, SurfaceTip::Snap::Line, {"west", "south"}},
        {"near a corner of three", {-1.99f, 0, -1.49f}, SurfaceTip::Snap::Corner, {"west", "south", "floor"}},
        {"2.5 cm from the floor", {-2, 0.025f, 0.5f}, SurfaceTip::Snap::None, {"west"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", turned " << turn);
      const Vec3 aim = t * c.aim;
      std::optional<SurfaceTip> tip = Aim(room, aim, t * Vec3(0.3f, 1.4f, 0.2f));
      ASSERT_TRUE(tip);
      EXPECT_EQ(tip->snap, c.snap);
      for (const char* id : c.on) EXPECT_LT(ToPlane(room, id, tip->point), 1e-5f) << id;
      EXPECT_LE(Distance(tip->point, aim), 0.02f + 1e-5f);
    }
  }
}

TEST(SurfaceTipTest, OnAFreePlaneTheTipSnapsToItsOutline) {
  Room room;
  room.SetPlane(Face("table", {1, 0.7f, 1}, Vec3::Up(), 1.2f, 0.8f));
  const Vec3 from{0, 1.6f, 0};
  std::optional<SurfaceTip> edge = Aim(room, {1.59f, 0.7f, 1.1f}, from);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->snap, SurfaceTip::Snap::Line);
  EXPECT_LT(Distance(edge->point, {1.6f, 0.7f, 1.1f}), 1e-5f);
  std::optional<SurfaceTip> corner = Aim(room, {1.585f, 0.7f, 1.39f}, from);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->snap, SurfaceTip::Snap::Corner);
  EXPECT_LT(Distance(corner->point, {1.6f, 0.7f, 1.4f}), 1e-5f);
}

TEST(SurfaceTipTest, OnAMeshTheTipSnapsToItsCreasesAndCorners) {
  // A box of 1 × 0.5 × 1 m standing on nothing, its faces split by diagonals.
  RoomMesh box{"box", {{0, 0.25f, 2}, Quat::Identity()}, {}, {}, "table"};
  for (int i = 0; i < 8; ++i)
    box.vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 0.5f : -0.5f});
  const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces)
    for (uint32_t t : {f[0], f[1], f[2], f[0], f[2], f[3]}) box.triangles.push_back(t);
  Room room;
  room.SetMesh(box);
  const Vec3 from{0, 1.6f, 0.5f};
  struct Case {
    Vec3 aim;
    SurfaceTip::Snap snap;
    Vec3 point;
  };
  const Case cases[] = {
      {{0.1f, 0.5f, 1.51f}, SurfaceTip::Snap::Line, {0.1f, 0.5f, 1.5f}},    // the top's near edge
      {{0.49f, 0.5f, 1.51f}, SurfaceTip::Snap::Corner, {0.5f, 0.5f, 1.5f}},
      {{0.1f, 0.5f, 2.1f}, SurfaceTip::Snap::None, {0.1f, 0.5f, 2.1f}},      // on a diagonal: no crease
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.aim.x << " " << c.aim.z);
    std::optional<SurfaceTip> tip = Aim(room, c.aim, from);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->id, "box");
    EXPECT_EQ(tip->snap, c.snap);
    EXPECT_LT(Distance(tip->point, c.point), 1e-5f);
  }
}

// With grid snapping on, the tip keeps to the surface and takes the nearest point of a grid in
// its plane: the world's grid where the plane is one of the world's, and a grid of the same step
// along the plane's vertical and horizontal where it is turned.
TEST(SurfaceTipTest, TheGridAppliesWithinTheSurfacesPlane) {
  SurfaceTipOptions grid;
  grid.grid = true;
  grid.gridStep = 0.25f;
  const Room square = BoxRoom();
  std::optional<SurfaceTip> floor = Aim(square, {0.37f, 0, 0.62f}, {0, 1.5f, 0}, grid);
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->snap, SurfaceTip::Snap::Grid);
  EXPECT_LT(Distance(floor->point, {0.25f, 0, 0.5f}), 1e-5f);
  std::optional<SurfaceTip> wall = Aim(square, {-2, 1.13f, 0.4f}, {0, 1.5f, 0}, grid);
  ASSERT_TRUE(wall);
  EXPECT_LT(Distance(wall->point, {-2, 1.25f, 0.5f}), 1e-5f);

  const Room turned = BoxRoom(23);
  const Quat t = Quat::Euler(0, 23, 0);
  std::optional<SurfaceTip> aslant = Aim(turned, t * Vec3(-2, 1.13f, 0.4f), {0, 1.5f, 0}, grid);
  ASSERT_TRUE(aslant);
  EXPECT_LT(ToPlane(turned, "west", aslant->point), 1e-5f);
  EXPECT_NEAR(aslant->point.y, 1.25f, 1e-5f);
  // Along the wall, a whole number of steps from the wall's point nearest the origin.
  const Vec3 foot = t * Vec3(-2, 0, 0);
  const float along = Dot(aslant->point - foot, t * Vec3(0, 0, 1));
  EXPECT_NEAR(along, 0.5f, 1e-5f);
  // An edge nearer than the radius wins over the grid.
  std::optional<SurfaceTip> edge = Aim(square, {-2, 0.01f, 0.4f}, {0, 1.5f, 0}, grid);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->snap, SurfaceTip::Snap::Line);
  EXPECT_NEAR(edge->point.z, 0.4f, 1e-5f);
}

}  // namespace
}  // namespace hs
