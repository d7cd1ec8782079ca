/*
 * Checks how controller positions become the measuring tips, with and without grid snapping, and
 * that a tape built from snapped tips measures between grid points. Each test sets the sources,
 * runs a frame so that the tips update, and then reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/length/length_scene.h"
#include "measure/length/measure_points.h"

namespace hs {
namespace {

class MeasurePointsTest : public LengthScene {
 protected:
  Vec3 LeftTip() { return app->leftTip->Position(); }
  Vec3 RightTip() { return app->rightTip->Position(); }
};

TEST_F(MeasurePointsTest, TipsSnapToTheNearestGridPoint) {
  struct Case {
    bool snap;
    float step;
    Vec3 source;
    Vec3 tip;
  };
  const Case cases[] = {
      {false, 1, {0.4f, 1.6f, -0.3f}, {0.4f, 1.6f, -0.3f}},
      {true, 1, {0.4f, 1.6f, -0.3f}, {0, 2, 0}},
      {true, 1, {0.5f, 1.5f, -0.5f}, {0, 2, 0}},  // halves go to the even multiple
      {true, 1, {2.5f, -1.5f, 3.5f}, {2, -2, 4}},
      {true, 0.25f, {0.37f, 0.125f, 1.0f}, {0.25f, 0.25f, 1.0f}},  // 0.125 is 13 hundredths
      {true, 0.1f, {-0.37f, 1.04f, 0.05f}, {-0.4f, 1.0f, 0.0f}},
      {true, 0.05f, {0.37f, 1.2749f, -0.026f}, {0.35f, 1.25f, -0.05f}},
      {true, 0.01f, {0.123f, 1.2345f, -0.0049f}, {0.12f, 1.23f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.snap ? "grid " : "no grid ") << c.step << " at "
                                      << c.source.x << " " << c.source.y << " " << c.source.z);
    settings().SetSnapToGrid(c.snap);
    settings().SetSnapGridDistance(c.step);
    Place(Hand::Right, c.source);
    // Two steps away, not one: an even shift keeps ties rounding the same way. With step 1, 0.5
    // goes to 0 and 2.5 to 2, but 1.5 would also go to 2.
    Place(Hand::Left, c.source + Vec3(1, 0, 0) * c.step * 2);
    Frame();  // the switch and the step take effect in the next frame
    EXPECT_TRUE(Near(RightTip(), c.tip, 1e-6f));
    EXPECT_TRUE(Near(LeftTip(), c.tip + Vec3(1, 0, 0) * c.step * 2, 1e-6f));
  }
}

TEST_F(MeasurePointsTest, WithoutSnappingTheTipsAreExactlyAtTheSources) {
  Place(Hand::Right, {0.123456f, 1.654321f, -0.3f});
  Place(Hand::Left, {-0.7f, 0.9f, 0.31f});
  Frame();
  // Compared exactly, since a source that is not snapped must arrive without rounding.
  EXPECT_TRUE(RightTip().Identical({0.123456f, 1.654321f, -0.3f}));
  EXPECT_TRUE(LeftTip().Identical({-0.7f, 0.9f, 0.31f}));
  // Only positions are written.
  e.headset().controllers[1].pose.rotation = Quat::Euler(0, 90, 0);
  Frame();
  EXPECT_TRUE(app->rightTip->Rotation().Identical(Quat::Identity()));
}

TEST_F(MeasurePointsTest, SnappedTapeMeasuresBetweenGridPoints) {
  settings().SetSnapToGrid(true);
  settings().SetSnapGridDistance(0.25f);
  PressAt({0.1f, 1.05f, 0.2f});
  MoveTo({1.07f, 0.96f, 0.9f});
  SceneObject* tape = editing();
  ASSERT_NE(tape, nullptr);
  EXPECT_TRUE(Near(tape->Position(), {0, 1, 0.25f}));
  EXPECT_TRUE(Near(Visual(tape).endSection->Position(), {1, 1, 1}));
  // From (0, 1, 0.25) to (1, 1, 1) is the root of 1 + 0.5625, or 1.25; the unsnapped points would
  // give another length.
  EXPECT_EQ(Labels(tape), (std::vector<std::string>{"1.25 m", "1.25 m"}));
}

}  // namespace
}  // namespace hs
