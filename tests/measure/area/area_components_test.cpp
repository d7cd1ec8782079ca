// The stand-alone area components in a small scene of their own.
#include <gtest/gtest.h>

#include "measure/area/triangulator2.h"
#include "measure/area/two_dimension2.h"
#include "platform/core/engine.h"
#include "platform/drawing/mesh.h"

namespace hs {
namespace {

// Runs two area components in a bare engine and inspects the geometry they build. One test turns a
// flat outline into a scene object with a mesh, where the outline's second coordinate becomes z
// and y stays 0. The other reads a component's triangle list before and after stepping, since the
// list is empty until the first step.
TEST(AreaComponents, InfluencePolygonOfTheUnitSquareIsAFlatUpwardMesh) {
  Engine e;
  auto* t = e.CreateObject("Triangulator")->AddComponent<Triangulator2>();
  SceneObject* obj = t->CreateInfluencePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->Name(), "OurNewMesh1");
  EXPECT_EQ(obj->Parent(), nullptr);
  EXPECT_TRUE(obj->Position().Identical(Vec3::Zero()));
  const MeshSlot* slot = obj->GetComponent<MeshSlot>();
  ASSERT_TRUE(slot && slot->mesh());
  const Mesh& m = *slot->mesh();
  ASSERT_EQ(m.vertices.size(), 4u);
  const Vec3 expected[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(m.vertices[i].Identical(expected[i])) << i;
    EXPECT_TRUE(m.normals[i] == Vec3::Up()) << i;
  }
  EXPECT_EQ(m.uv.size(), 4u);
  // Index order sets the facing: 1, 0, 3 has edges (-1,0,0) and (-1,0,1), whose cross product is
  // (0,1,0), in agreement with the up normals.
  EXPECT_EQ(m.triangles, (std::vector<int32_t>{1, 0, 3, 2, 1, 3}));
}

TEST(AreaComponents, TwoDimension2FansItsTestOutlineBeforeTheFirstFrame) {
  Engine e;
  auto* c = e.CreateObject("Fan")->AddComponent<TwoDimension2>();
  EXPECT_TRUE(c->moreTriangles.empty());
  e.Step(1.0 / 72);
  ASSERT_EQ(c->moreTriangles.size(), 5u);
  for (const auto& t : c->moreTriangles) {
    ASSERT_TRUE(t && t->v1);
    EXPECT_EQ(t->v1, c->moreTriangles[0]->v1) << "every triangle shares the first vertex";
    EXPECT_TRUE(t->v1->position.Identical({0, 0, 3}));
  }
  e.Step(1.0 / 72);
  EXPECT_EQ(c->moreTriangles.size(), 5u) << "nothing happens per frame";
}

}  // namespace
}  // namespace hs
