// The scene's controls: every control of every panel is listed with a stable name, and every
// binding the controls name can be called.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app.h"
#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/drawing/ui.h"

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

}  // namespace
}  // namespace hs
