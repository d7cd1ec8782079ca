// The real scene with a simulated headset, shared by the tests of the measuring tools: the
// controllers are placed and pressed, the engine steps one frame at a time. The tool-specific
// helpers live in the fixtures that derive from AppScene.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/app.h"
#include "later_run.h"
#include "measure/length/one_dimension.h"
#include "platform/core/engine.h"
#include "platform/services/pref_store.h"
#include "settings/settings.h"

namespace hs {

// Each coordinate within `tolerance` of the expected one.
inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// As many points as expected, each Near its counterpart.
inline ::testing::AssertionResult NearPoints(const std::vector<Vec3>& actual,
                                             const std::vector<Vec3>& expected,
                                             float tolerance = 1e-5f) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << actual.size() << " points, not " << expected.size();
  for (size_t i = 0; i < actual.size(); ++i)
    if (auto r = Near(actual[i], expected[i], tolerance); !r) return r << " at point " << i;
  return ::testing::AssertionSuccess();
}

// Both rotations turn every axis alike, to within a hundredth of a degree.
inline ::testing::AssertionResult SameRotation(Quat actual, Quat expected) {
  const float angle = AngleBetween(actual, expected);
  if (angle < 0.01f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

class AppScene : public ::testing::Test {
 public:
  static constexpr double kFrame = 1.0 / 72;
  static constexpr uint32_t kTrigger = kPrimaryIndexTrigger;
  static constexpr uint32_t kGrip = kPrimaryHandTrigger;
  static constexpr uint32_t kCancel = kButtonOne;

 protected:
  // The scene of a run after the tutorial: the tools take clicks from the first frame.
  AppScene() : AppScene(LaterRunStore()) {}
  // The scene built on a store that already holds `store`'s values, as on a later start.
  explicit AppScene(std::unique_ptr<PrefStore> store) : e(std::move(store)) {}

  Engine e;
  std::unique_ptr<App> app = BuildApp(e);

  Settings& settings() { return *app->settings; }

  // Runs the first frame, then hands measuring from the length tool (on at start) to `tool`.
  template <class Tool>
  void MeasureWith(Tool& tool) {
    Frame();  // before-first-frame calls
    app->oneDimension->EnableMeasuring(false);
    tool.EnableMeasuring(true);
  }

  void Frame() { e.Step(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Place(Hand h, Vec3 p) { e.headset().Controller(h).pose.position = p; }
  // Moves the right controller and runs a frame.
  void MoveTo(Vec3 p) {
    Place(Hand::Right, p);
    Frame();
  }
  // Presses `buttons` on `hand` for the next frame and runs it.
  void Press(uint32_t buttons, Hand hand = Hand::Right) {
    e.headset().Press(buttons, hand);
    Frame();
  }
  // Places `hand` at `p`, then presses `buttons` on it.
  void PressAt(Vec3 p, uint32_t buttons = kTrigger, Hand hand = Hand::Right) {
    Place(hand, p);
    Press(buttons, hand);
  }
};

}  // namespace hs
