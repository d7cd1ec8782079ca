// The panel toolkit: curves and gradients, panel groups, controls, ray casts and ray pointers,
// and the passthrough layer's colour map.
#include "platform/drawing/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/maths/curves.h"
#include "platform/core/engine.h"
#include "platform/drawing/line_visual.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/visuals.h"
#include "platform/reflection/describe.h"
#include "platform/reflection/json_writer.h"

namespace hs {
namespace {

TEST(CurvesTest, EaseInOutIsSmoothstepAndHeldOutsideItsRange) {
  const AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    EXPECT_NEAR(c.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f) << t;
  EXPECT_EQ(c.Evaluate(-1), 0.0f);
  EXPECT_EQ(c.Evaluate(2), 1.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  EXPECT_NEAR(AnimationCurve::Linear(0, 2, 4, 6).Evaluate(1), 3.0f, 1e-6f);
}

TEST(CurvesTest, GradientBlendsColourAndAlphaKeysApart) {
  const Gradient g({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}},
                   {{1, 0}, {0.5f, 0.5f}, {0, 1}});
  const Color mid = g.Evaluate(0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-6f);
  EXPECT_NEAR(mid.b, 0.5f, 1e-6f);
  EXPECT_NEAR(mid.a, 0.5f, 1e-6f);
  EXPECT_NEAR(g.Evaluate(0.25f).a, 0.75f, 1e-6f);
  EXPECT_EQ(g.Evaluate(-3), Color(1, 0, 0, 1));  // held beyond the ends
  EXPECT_EQ(g.Evaluate(7), Color(0, 0, 1, 0));
  EXPECT_EQ(Gradient().Evaluate(0.3f), Color(1, 1, 1, 1));
}

// A panel at z = 1 facing +z (read by a user at the origin looking along +z), with a group,
// a button at its centre and a slider below it.
struct PanelScene : ::testing::Test {
  Engine e;
  std::vector<std::string> calls;
  SceneObject* root = e.CreateObject("Menu");
  Panel* panel = root->AddComponent<Panel>();
  PanelGroup* group = root->AddComponent<PanelGroup>();
  SceneObject* buttonObj = e.CreateObject("Button", root);
  Button* button = buttonObj->AddComponent<Button>();
  SceneObject* sliderObj = e.CreateObject("Slider", root);
  Slider* slider = sliderObj->AddComponent<Slider>();
  SceneObject* hand = e.CreateObject("RightHand");
  RayPointer* pointer = hand->AddComponent<RayPointer>(Hand::Right);
  SceneObject* lineObj = e.CreateObject("Line", hand);
  RayLineVisual* ray = lineObj->AddComponent<RayLineVisual>();
  SceneObject* reticle = e.CreateObject("Reticle", lineObj);

  PanelScene() {
    root->SetPosition({0, 0, 1});
    panel->SetSize({0.4f, 0.3f});
    button->SetSize({0.1f, 0.05f});
    button->binding = {"T.Click", {Arg(std::string("area"))}};
    sliderObj->SetLocalPosition({0, -0.1f, 0});
    slider->SetSize({0.2f, 0.04f});
    slider->SetRange(0, 5, true);
    slider->binding = {"T.Slide", {}};
    ray->line = lineObj->AddComponent<LineVisual>();
    ray->reticle = reticle;
    pointer->lineVisual = ray;
    e.bindings().Add("T.Click", {ArgType::Text},
                     [this](const std::vector<Arg>& a) { calls.push_back(std::get<std::string>(a[0])); });
    e.bindings().Add("T.Slide", {ArgType::Float}, [this](const std::vector<Arg>& a) {
      calls.push_back("slide " + std::to_string(static_cast<int>(std::get<float>(a[0]))));
    });
  }
  // Points the right hand from `from` at `at` and runs a frame.
  void Aim(Vec3 from, Vec3 at) {
    hand->SetPose(from, Quat::LookRotation(at - from));
    e.Step(0.02);
  }
};

TEST_F(PanelScene, TheReticleShowsExactlyWhileTheRayMeetsAReachableControl) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    Vec3 from, at;
    bool reticle;
  };
  const Case cases[] = {
      {"at the button", [] {}, {0, 0, 0}, {0, 0, 1}, true},
      {"at the panel beside the controls", [] {}, {0, 0, 0}, {0.15f, 0.1f, 1}, false},
      {"past the panel", [] {}, {0, 0, 0}, {1, 0, 1}, false},
      {"from behind", [] {}, {0, 0, 2}, {0, 0, 1}, false},
      {"group not interactable", [&] { group->SetInteractable(false); }, {0, 0, 0}, {0, 0, 1}, false},
      {"group lets rays through", [&] { group->SetBlocksRaycasts(false); }, {0, 0, 0}, {0, 0, 1}, false},
      {"group transparent", [&] { group->SetAlpha(0); }, {0, 0, 0}, {0, 0, 1}, false},
      {"button hidden", [&] { buttonObj->SetActive(false); }, {0, 0, 0}, {0, 0, 1}, false},
      {"button not interactable", [&] { button->SetInteractable(false); }, {0, 0, 0}, {0, 0, 1}, false},
      {"UI interaction off", [&] { pointer->SetUiInteraction(false); }, {0, 0, 0}, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
    group->SetAlpha(1);
    buttonObj->SetActive(true);
    button->SetInteractable(true);
    pointer->SetUiInteraction(true);
    c.setUp();
    Aim(c.from, c.at);
    EXPECT_EQ(ray->ReticleShown(), c.reticle);
    EXPECT_EQ(pointer->target() != nullptr, c.reticle);
    // A press lands only on a reachable target.
    calls.clear();
    e.headset().Press(kPrimaryIndexTrigger, Hand::Right);
    e.Step(0.02);
    EXPECT_EQ(calls, c.reticle ? std::vector<std::string>{"area"} : std::vector<std::string>{});
  }
}

// A runtime that reports a pointing pose apart from the grip: the ray starts and points where
// the offset says, not along the controller's own axis.
TEST_F(PanelScene, TheRayFollowsTheControllersRayOffset) {
  hand->SetPose({0.3f, 0, 0}, Quat::Identity());  // straight ahead of it: past the panel's side
  e.Step(0.02);
  EXPECT_EQ(pointer->target(), nullptr);
  e.headset().Controller(Hand::Right).rayOffset = {{-0.3f, 0, 0}, Quat::Identity()};
  e.Step(0.02);
  EXPECT_EQ(pointer->target(), button);
  EXPECT_EQ(pointer->RayPose().position, (Vec3{0, 0, 0}));
  // Turned by the offset instead: from the controller's origin towards the button.
  e.headset().Controller(Hand::Right).rayOffset = {{0, 0, 0}, Quat::LookRotation({-0.3f, 0, 1})};
  e.Step(0.02);
  EXPECT_EQ(pointer->target(), button);
}

TEST_F(PanelScene, ASliderTakesTheNearestWholePositionOnItsTrackAndFollowsADrag) {
  // The track runs from -0.1 (0) to 0.1 (5) at y = -0.1.
  EXPECT_FLOAT_EQ(slider->TrackX(5), 0.1f);
  EXPECT_FLOAT_EQ(slider->ValueAt(slider->TrackX(2)), 2.0f);
  Aim({0, 0, 0}, {0.028f, -0.1f, 1});  // 3.2 of 5: nearest whole position 3
  e.headset().Hold(kPrimaryIndexTrigger, Hand::Right);
  e.Step(0.02);
  EXPECT_EQ(slider->value(), 3.0f);
  Aim({0, 0, 0}, {0.1f, -0.1f, 1});  // dragged to the end while held
  EXPECT_EQ(slider->value(), 5.0f);
  e.headset().Release(kPrimaryIndexTrigger, Hand::Right);
  Aim({0, 0, 0}, {-0.1f, -0.1f, 1});  // released: no more dragging
  EXPECT_EQ(slider->value(), 5.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"slide 3", "slide 5"}));
  slider->SetValue(5);  // unchanged: no call
  slider->SetValueWithoutNotify(1);
  EXPECT_EQ(calls.size(), 2u);
}

// What a slider and a toggle draw to show their state, as their descriptions carry it: the fill
// runs from the track's left end to the handle, the knob sits at the end its state names, and a
// control that takes no input shows them dimmed.
TEST_F(PanelScene, SlidersAndTogglesShowTheirStateInTheirMarks) {
  const ControlLook look;
  // The slider is 0.2 wide and 0.04 high, from 0 to 5; without a renderer its track is 0.016 high.
  struct Case {
    float value;
    std::vector<ControlMark> marks;
  };
  const Case cases[] = {
      {0, {{{-0.1f, 0}, {0.014f, 0.036f}, look.handle}}},
      {2, {{{-0.06f, 0}, {0.08f, 0.016f}, look.accent}, {{-0.02f, 0}, {0.014f, 0.036f}, look.handle}}},
      {5, {{{0, 0}, {0.2f, 0.016f}, look.accent}, {{0.1f, 0}, {0.014f, 0.036f}, look.handle}}},
  };
  auto near = [](const std::vector<ControlMark>& a, const std::vector<ControlMark>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (Distance(Vec3(a[i].at.x, a[i].at.y, 0), Vec3(b[i].at.x, b[i].at.y, 0)) > 1e-6f ||
          Distance(Vec3(a[i].size.x, a[i].size.y, 0), Vec3(b[i].size.x, b[i].size.y, 0)) > 1e-6f ||
          !(a[i].color == b[i].color))
        return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    slider->SetValueWithoutNotify(c.value);
    EXPECT_TRUE(near(slider->Marks(), c.marks));
  }
  // A renderer on the slider's object is its track: the fill takes its height.
  sliderObj->AddComponent<Renderer>()->SetSize({0.2f, 0.01f, 0.002f});
  EXPECT_FLOAT_EQ(slider->Marks()[0].size.y, 0.01f);

  Toggle* toggle = e.CreateObject("Toggle", root)->AddComponent<Toggle>();
  toggle->SetSize({0.04f, 0.02f});
  EXPECT_TRUE(near(toggle->Marks(), {{{-0.01f, 0}, {0.014f, 0.014f}, look.knobOff}}));
  toggle->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(near(toggle->Marks(), {{{0.01f, 0}, {0.014f, 0.014f}, look.accent}}));
  toggle->SetInteractable(false);
  Color dimmed = look.accent;
  dimmed.a *= look.inactiveAlpha;
  EXPECT_TRUE(near(toggle->Marks(), {{{0.01f, 0}, {0.014f, 0.014f}, dimmed}}));
  // And the description carries them.
  const Value marks = *DescribeObject(toggle->object()).Find("toggle")->Find("marks");
  ValueBuilder written;
  Write(written, toggle->Marks());
  EXPECT_EQ(ToJsonText(marks), ToJsonText(written.Take()));
}

TEST_F(PanelScene, GroupsMultiplyDownTheTree) {
  SceneObject* inner = e.CreateObject("Inner", root);
  PanelGroup* innerGroup = inner->AddComponent<PanelGroup>();
  SceneObject* leaf = e.CreateObject("Leaf", inner);
  group->SetAlpha(0.5f);
  innerGroup->SetAlpha(0.5f);
  innerGroup->SetBlocksRaycasts(false);
  const GroupState s = GroupStateAt(*leaf);
  EXPECT_FLOAT_EQ(s.alpha, 0.25f);
  EXPECT_TRUE(s.interactable);
  EXPECT_FALSE(s.blocksRaycasts);
  EXPECT_TRUE(GroupStateAt(*buttonObj).blocksRaycasts);
}

TEST_F(PanelScene, PhysicsRayCastsMeetPanelsFromEitherSideOnTheirLayerOnly) {
  Engine::RaycastHit hit;
  ASSERT_TRUE(e.Raycast({0, 0, 0}, {0, 0, 1}, 1e9f, 1 << kUiLayer, &hit));
  EXPECT_EQ(hit.object, root);
  EXPECT_FLOAT_EQ(hit.distance, 1);
  EXPECT_TRUE(e.Raycast({0, 0, 3}, {0, 0, -1}, 1e9f, 1 << kUiLayer));
  EXPECT_FALSE(e.Raycast({0, 0, 0}, {0, 0, 1}, 1e9f, 1 << 0));
  EXPECT_FALSE(e.Raycast({0, 0, 0}, {0, 0, 1}, 0.5f, 1 << kUiLayer));
  panel->SetRaycastTarget(false);
  EXPECT_FALSE(e.Raycast({0, 0, 0}, {0, 0, 1}, 1e9f, 1 << kUiLayer));
}

TEST_F(PanelScene, TheListingNamesEveryControlWithItsBindingAndPanel) {
  const std::vector<ControlInfo> list = ListControls(e);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path, "Menu/Button");
  EXPECT_EQ(list[0].kind, "button");
  EXPECT_EQ(list[0].binding, "T.Click(\"area\")");
  EXPECT_EQ(list[0].panel, "Menu");
  EXPECT_EQ(list[1].binding, "T.Slide");  // the value comes from the slider
}

TEST(ColorPickerTest, SetColorAnnouncesOnlyWhenToldAndRefreshesItsParts) {
  Engine e;
  SceneObject* o = e.CreateObject("Picker");
  auto* picker = o->AddComponent<ColorPicker>();
  picker->hexText = e.CreateObject("Hex", o)->AddComponent<TextLabel>();
  picker->swatch = e.CreateObject("Swatch", o)->AddComponent<Image>();
  std::vector<Color> heard;
  picker->newColor.AddListener([&heard](const Color& c) { heard.push_back(c); });
  picker->SetColor({1, 0, 0, 0.5f}, true, true, true, true, true);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(picker->hexText->text(), "#FF000080");
  EXPECT_EQ(picker->swatch->color(), Color(1, 0, 0, 0.5f));
  picker->SetColor({0, 1, 0, 1}, false, true, true, false, true);
  EXPECT_EQ(heard, std::vector<Color>{Color(0, 1, 0, 1)});
  EXPECT_EQ(picker->hexText->text(), "#FF000080") << "the hex text was not to be refreshed";
  picker->SetSize({0.2f, 0.2f});
  picker->PressAt({0.1f, 0.1f});  // hue 1 (red again), value 1; the alpha stays
  EXPECT_EQ(heard.back(), Color(1, 0, 0, 1));
}

TEST(PassthroughMapTest, ControlsActAsAUserExpects) {
  auto grey = [](const std::array<Color, 256>& m, int i) { return m[static_cast<size_t>(i)].r; };
  const auto plain = PassthroughLayer::ControlsMap(0, 0, 0, nullptr);
  for (int i : {0, 64, 128, 255}) EXPECT_NEAR(grey(plain, i), i / 255.0f, 1e-6f) << i;
  const auto brighter = PassthroughLayer::ControlsMap(0, 0.2f, 0, nullptr);
  EXPECT_NEAR(grey(brighter, 100), 100 / 255.0f + 0.2f, 1e-6f);
  EXPECT_EQ(grey(brighter, 255), 1.0f);
  const auto flat = PassthroughLayer::ControlsMap(-1, 0, 0, nullptr);
  EXPECT_NEAR(grey(flat, 0), 0.5f, 1e-6f);
  EXPECT_NEAR(grey(flat, 255), 0.5f, 1e-6f);
  const auto steep = PassthroughLayer::ControlsMap(1, 0, 0, nullptr);
  EXPECT_LT(grey(steep, 64), grey(plain, 64));
  EXPECT_GT(grey(steep, 192), grey(plain, 192));
  // Posterize: more cuts fewer bands; 1 leaves two.
  auto bands = [&](float p) {
    const auto m = PassthroughLayer::ControlsMap(0, 0, p, nullptr);
    int n = 1;
    for (int i = 1; i < 256; ++i) n += grey(m, i) != grey(m, i - 1);
    return n;
  };
  EXPECT_EQ(bands(0), 256);
  EXPECT_GT(bands(0.2f), bands(0.6f));
  EXPECT_EQ(bands(1), 2);
  // The gradient colours the result, its alpha included.
  const Gradient g({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{0.5f, 0}, {0.5f, 1}});
  const auto coloured = PassthroughLayer::ControlsMap(0, 0, 0, &g);
  EXPECT_EQ(coloured[0], Color(1, 0, 0, 0.5f));
  EXPECT_EQ(coloured[255], Color(0, 0, 1, 0.5f));
}

TEST(PassthroughMapTest, TheLayerFollowsItsControlsOnlyInControlsMode) {
  Engine e;
  auto* layer = e.CreateObject("Rig")->AddComponent<PassthroughLayer>();
  layer->SetColorMapControls(0, 0.3f, 0, nullptr);
  EXPECT_NEAR(layer->colorMap()[0].r, 0.0f, 1e-6f) << "no editor mode: the plain view";
  layer->SetColorMapEditorType(ColorMapEditorType::Controls);
  EXPECT_NEAR(layer->colorMap()[0].r, 0.3f, 1e-6f);
}

}  // namespace
}  // namespace hs
