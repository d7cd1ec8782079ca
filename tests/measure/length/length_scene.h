// The real scene with a simulated headset, for the tests of the length tools: the controllers are
// moved and pressed, the engine steps one frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/engine.h"
#include "platform/visuals.h"
#include "settings/settings.h"

namespace hs {

inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Both rotations turn every axis alike, to within a hundredth of a degree.
inline ::testing::AssertionResult SameRotation(Quat actual, Quat expected) {
  const float angle = AngleBetween(actual, expected);
  if (angle < 0.01f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

class LengthScene : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 72;
  static constexpr uint32_t kTrigger = kPrimaryIndexTrigger;
  static constexpr uint32_t kGrip = kPrimaryHandTrigger;
  static constexpr uint32_t kCancel = kButtonOne;

  Engine e;
  std::unique_ptr<App> app = BuildApp(e);

  OneDimension& tool() { return *app->oneDimension; }
  Settings& settings() { return *app->settings; }
  SceneObject* editing() { return tool().currentlyEditing.get(); }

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
  // Presses `button` on `hand` for the next frame and runs it.
  void Press(uint32_t button, Hand hand = Hand::Right) {
    e.headset().Press(button, hand);
    Frame();
  }
  void PressAt(Vec3 p, uint32_t button = kTrigger) {
    Place(Hand::Right, p);
    Press(button);
  }

  static std::string TextUnder(const SceneObject* obj) {
    if (!obj) return "<none>";
    const TextLabel* l = obj->GetComponentInChildren<TextLabel>();
    return l ? l->text() : "<no label>";
  }
  // The texts of a tape's front and back labels.
  static std::vector<std::string> Labels(const SceneObject* tape) {
    return {TextUnder(tape->Find("FrontCanvas")), TextUnder(tape->Find("BackCanvas"))};
  }
  static MeasureSizeVisual& Visual(SceneObject* tape) {
    return *tape->GetComponent<MeasureSizeVisual>();
  }
  static InnerSection& Pair(SceneObject* obj) { return *obj->GetComponent<InnerSection>(); }
  static std::string PairText(SceneObject* obj) {
    InnerSection& p = Pair(obj);
    EXPECT_EQ(p.frontLabel->text(), p.backLabel->text());
    return p.frontLabel->text();
  }
  // The texts of the intermediate marks, in order.
  static std::vector<std::string> MarkTexts(SceneObject* tape) {
    std::vector<std::string> out;
    for (auto& s : Visual(tape).innerSections) out.push_back(s ? PairText(s.get()) : "<gone>");
    return out;
  }
};

}  // namespace hs
