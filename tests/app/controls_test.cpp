// The scene's controls: every control of every panel is listed with a stable name, and every
// binding the controls name can be called. The settings hub's description names the objects it
// references.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app.h"
#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "settings/settings.h"

namespace hs {
namespace {

TEST(SceneControlsTest, EveryControlIsListedAndItsBindingCanBeCalled) {
  Engine e;
  auto app = BuildApp(e);
  e.Step(1.0 / 72);
  const std::vector<ControlInfo> list = ListControls(e);
  // Every control in the scene is in the listing, once, under a path that finds it.
  size_t controls = 0;
  ForEachObject(e, [&controls](const SceneObject& o) {
    for (const auto& c : o.Components())
      if (dynamic_cast<const Control*>(c.get())) ++controls;
  });
  EXPECT_EQ(list.size(), controls);
  std::set<std::string> paths;
  for (const ControlInfo& c : list) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(paths.insert(c.path).second) << "two controls share a path";
    EXPECT_EQ(e.FindByPath(c.path), &c.control->object());
    EXPECT_FALSE(c.panel.empty());
    ASSERT_TRUE(c.control->binding) << "a control without a binding";
    const Bindings::Binding* b = e.bindings().Find(c.control->binding.name);
    ASSERT_NE(b, nullptr) << c.binding;
    // The call as the control makes it: its arguments, then a slider's value or a toggle's state.
    std::vector<Arg> args = c.control->binding.args;
    if (c.kind == "slider") args.emplace_back(std::in_place_type<float>,
                                              static_cast<const Slider*>(c.control)->value());
    if (c.kind == "toggle") args.emplace_back(std::in_place_type<bool>, true);
    std::string reason;
    EXPECT_TRUE(e.bindings().Call(c.control->binding.name, args, &reason)) << reason;
  }
  for (const char* path : {"HandMenu/Canvas/Measure/Length", "HandMenu/Canvas/Measure/LengthMulti",
                           "HandMenu/Canvas/Measure/Area", "HandMenu/Canvas/Measure/Angle",
                           "HandMenu/Canvas/Settings/GridStep",
                           "HandMenu/Canvas/Settings/AngleSnapping/AngleStep",
                           "HandMenu/Canvas/Settings/Passthrough/Style4"})
    EXPECT_TRUE(paths.count(path)) << path;
  e.Step(1.0 / 72);  // and the scene runs on
}

// A dump shows what the hub references in the scene, by path; its options view leaves them out.
TEST(SceneReferencesTest, TheSettingsHubsReferencesAreDescribed) {
  Engine e;
  auto app = BuildApp(e);
  const Value fields = DescribeFields(*app->settings);
  const std::pair<const char*, const char*> refs[] = {
      {"oneD", "Tools/OneDimension"},
      {"twoD", "Tools/TwoDimension"},
      {"handMenu", "HandMenu"},
      {"tutorial", "Tutorial"},
      {"disclaimerFaderScript", "DisclaimerPanel"},
      {"internetConnectionWarningFaderScript", "ConnectionWarningPanel"},
      {"headsetFaderScript", "HeadsetPanel"},
      {"tutorialFaderScript", "TutorialPanel"},
      {"leftRayLineVisual", "CameraRig/TrackingSpace/LeftControllerAnchor/LeftPointer/Ray"},
      {"rightRayLineVisual", "CameraRig/TrackingSpace/RightControllerAnchor/RightPointer/Ray"}};
  const Value options = SettingsView(*app);
  for (const auto& [name, path] : refs) {
    SCOPED_TRACE(name);
    const Value* v = fields.Find(name);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->kind(), Value::Kind::String);
    EXPECT_EQ(v->AsString(), path);
    EXPECT_EQ(options.Find(name), nullptr);
  }
  EXPECT_NE(options.Find("snapAngle"), nullptr);
}

}  // namespace
}  // namespace hs
