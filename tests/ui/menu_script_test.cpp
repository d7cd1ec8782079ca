// The hand menu: showing and hiding by the wrist's roll, its fades, following its anchor, the
// battery readout, the pointer flag, the measuring modes, the snapping controls, the dominant
// hand and the pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/reflection/describe.h"
#include "ui/menu_scene.h"

namespace hs {
namespace {

// Gives each test a fresh right-handed scene that has not stepped a frame, so most tests begin
// with a Frame call to let the menu start.
class MenuScriptTest : public ::testing::Test {
 protected:
  MenuScene s;
  MenuScript& menu() { return *s.menu; }
  Settings& settings() { return *s.settings; }
  // Active in the scene, parents included.
  static bool Shown(const SceneObject* o) { return o->ActiveInHierarchy(); }
  // Compares the length of the difference, so small errors on several axes add up against the one
  // limit of 1e-6.
  static ::testing::AssertionResult Near(Vec3 a, Vec3 b) {
    if ((a - b).Magnitude() <= 1e-6f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z
                                         << ") is not (" << b.x << ", " << b.y << ", " << b.z << ")";
  }
};

// --- showing and hiding ---

struct RollCase {
  const char* name;
  bool followingRight;
  float roll;  // of the followed controller
  // Expected outcome. The followed roll counts as shown from 150 to 325 on the right and from 35
  // to 210 on the left, both ends included.
  bool shown;
};

// Does not derive from the fixture above; the test builds its own scene and can change the
// followed hand before any frame has run.
class MenuRollTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(MenuRollTest, TheFollowedControllersRollDecides) {
  const RollCase& c = GetParam();
  MenuScene s;
  s.menu->followingRight = c.followingRight;
  SceneObject* followed = c.followingRight ? s.rightController : s.leftController;
  // This controller gets 180 when the menu must stay hidden and 0 when it must show. 180 lies
  // inside both ranges and 0 inside neither, so a menu reading the wrong hand would fail in either
  // case.
  SceneObject* other = c.followingRight ? s.leftController : s.rightController;
  // A shown case sits exactly on the end of a range, where one rounding step could fall outside,
  // so it needs the exact roll. The hidden cases lie 0.01 degrees out, and an ordinary rotation is
  // precise enough.
  followed->SetLocalRotation(c.shown ? MenuScene::Roll(c.roll) : Quat::Euler(0, 0, c.roll));
  const float roll = followed->LocalRotation().EulerAngles().z;
  if (c.shown) {
    ASSERT_EQ(roll, c.roll);  // exactly on the edge of the range
  } else {
    // Checks the premise with the value read back from the rotation, since that is the angle that
    // gets compared, not the one asked for.
    const float low = c.followingRight ? 150 : 35, high = c.followingRight ? 325 : 210;
    ASSERT_TRUE(roll < low || roll > high) << roll;
    // The error stays under a tenth of the 0.01 degree gap to the edge.
    ASSERT_LT(std::fabs(roll - c.roll), 0.001f);
  }
  // The other controller's roll says the opposite, and is not the one that counts.
  other->SetLocalRotation(MenuScene::Roll(c.shown ? 0.0f : 180.0f));
  s.Frame();
  // The direction is settled within the first frame, before the opacity has had time to move.
  EXPECT_EQ(s.menu->fadeDirection, c.shown ? Direction::FadeIn : Direction::FadeOut);
  s.Frames(80);  // past the one-second fade
  EXPECT_EQ(s.group->alpha(), c.shown ? 1.0f : 0.0f);
}

// The cases come in pairs around each edge: the edge itself shows the menu, and a hundredth of a
// degree beyond hides it.
INSTANTIATE_TEST_SUITE_P(
    Rolls, MenuRollTest,
    ::testing::Values(RollCase{"Right150", true, 150, true}, RollCase{"Right325", true, 325, true},
                      RollCase{"RightJustBelow150", true, 149.99f, false},
                      RollCase{"RightJustAbove325", true, 325.01f, false},
                      RollCase{"Left35", false, 35, true}, RollCase{"Left210", false, 210, true},
                      RollCase{"LeftJustBelow35", false, 34.99f, false},
                      RollCase{"LeftJustAbove210", false, 210.01f, false}),
    [](const ::testing::TestParamInfo<RollCase>& info) { return std::string(info.param.name); });

TEST_F(MenuScriptTest, TrackedHandsAlwaysShowTheMenu) {
  s.e.headset().handTracking = true;
  // A roll of 0 is outside both ranges, so with controllers in use the menu would fade out; the
  // fade-in seen below can come from hand tracking alone.
  s.rightController->SetLocalRotation(MenuScene::Roll(0));
  s.leftController->SetLocalRotation(MenuScene::Roll(0));
  s.Frame();
  EXPECT_TRUE(menu().handTracking);
  EXPECT_EQ(menu().fadeDirection, Direction::FadeIn);
  s.Frames(80);
  EXPECT_EQ(s.group->alpha(), 1.0f);
}

// With the default curve (none set in the scene), a fade-out that interrupts a fade-in starts
// from the curve's value at 1, runs alone, and the panel is pressable exactly while its opacity
// is at least one half.
TEST_F(MenuScriptTest, FadeTurningBackStartsFromTheCurveAndLocksBelowOneHalf) {
  s.rightController->SetLocalRotation(MenuScene::Roll(0));
  s.leftController->SetLocalRotation(MenuScene::Roll(100));  // followed (right-handed user)
  // Ten steps cover the one-second fade, coarse enough to stop partway at a known point.
  const double dt = 0.1;
  // The first frame creates the missing curve and starts the fade-in, with the opacity still at
  // the curve's beginning.
  s.Frame(dt);
  EXPECT_EQ(s.Count("Animation curve not assigned: Create a default animation curve"), 1);
  EXPECT_EQ(s.group->alpha(), 0.0f);
  // Now 0.3 s into the fade. The opacity must be above zero but under one half, so that the jump
  // to 1 after turning away is unmistakable.
  s.Frames(3, dt);
  const float midway = s.group->alpha();
  EXPECT_GT(midway, 0.1f);
  EXPECT_LT(midway, 0.5f);

  // 300 would still show the menu on the right hand but lies beyond the left hand's limit of 210.
  s.leftController->SetLocalRotation(MenuScene::Roll(300));  // turned away
  s.Frame(dt);
  EXPECT_EQ(menu().fadeDirection, Direction::FadeOut);
  // The opacity jumps up from below one half: the fade-out does not continue from where the
  // fade-in had got to.
  EXPECT_EQ(s.group->alpha(), 1.0f);
  EXPECT_EQ(s.e.RunningSequences(), 1u);  // the fade-in was stopped
  float last = 1;
  // Twelve steps of 0.1 s outlast the fade, leaving room to see it end and its sequence finish.
  for (int i = 0; i < 12; ++i) {
    s.Frame(dt);
    const float a = s.group->alpha();
    EXPECT_LE(a, last) << "frame " << i;  // no fade-in left writing in between
    // Both flags must agree with the opacity of the same frame, including the frame in which it
    // crosses one half.
    EXPECT_EQ(s.group->interactable(), a >= 0.5f) << "opacity " << a;
    EXPECT_EQ(s.group->blocksRaycasts(), a >= 0.5f) << "opacity " << a;
    last = a;
  }
  EXPECT_EQ(s.group->alpha(), 0.0f);
  EXPECT_EQ(s.e.RunningSequences(), 0u);
}

TEST_F(MenuScriptTest, MissingConfigurationIsLoggedOnce) {
  // The callback runs before the creation calls, so the menu never sees a group. Supplying a curve
  // keeps the other message out of the log and shows that each check stands alone.
  MenuScene bare({.configure = [](MenuScene& m) {
    m.menu->canvasGroup = nullptr;
    m.menu->animationCurve = AnimationCurve::Linear(0, 0, 1, 1);
  }});
  // Three frames, so a message repeated per frame would be counted three times.
  bare.Frames(3);
  EXPECT_EQ(bare.Count("Please assign a canvas group to the canvas!"), 1);
  EXPECT_EQ(bare.Count("Animation curve not assigned: Create a default animation curve"), 0);
}

// --- before the first frame ---

TEST_F(MenuScriptTest, HiddenUntilTheFirstFrameThenSetUp) {
  // Read before any frame: the root group is already transparent and locked, so the menu cannot
  // flash up or be pressed while it has not been placed yet.
  EXPECT_EQ(s.hideAll->alpha(), 0.0f);
  EXPECT_FALSE(s.hideAll->interactable());
  EXPECT_FALSE(s.hideAll->blocksRaycasts());
  EXPECT_TRUE(Shown(s.measureUI));
  EXPECT_FALSE(Shown(s.settingsUI));
  EXPECT_FALSE(Shown(s.handTrackingUI));
  // Empties the store so that the keys found afterwards must have been written during the first
  // frame.
  s.store->DeleteAll();
  s.Frame();
  EXPECT_EQ(s.hideAll->alpha(), 1.0f);
  EXPECT_TRUE(s.hideAll->interactable());
  EXPECT_TRUE(s.hideAll->blocksRaycasts());
  // The root group is open now, yet the menu's own group is still at zero: the wrist's roll
  // decides when it appears.
  EXPECT_EQ(s.group->alpha(), 0.0f);
  EXPECT_FALSE(s.debugUI->ActiveSelf());  // not a development build
  // The snapping switches are written back from the options.
  EXPECT_EQ(s.store->GetInt("snapToGrid"), 0);
  EXPECT_TRUE(s.store->HasKey("snapToAngles"));
  // The gradient begins as red to blue at full opacity.
  EXPECT_EQ(menu().colorKey[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(menu().colorKey[1].color, Color(0, 0, 1, 1));
  EXPECT_EQ(menu().alphaKey[1].alpha, 1.0f);

  // A second scene, because the flag has to be set before the menu starts; the fixture's menu has
  // already done so.
  MenuScene dev({.configure = [](MenuScene& m) { m.e.device().developmentBuild = true; }});
  dev.Frame();
  EXPECT_TRUE(dev.debugUI->ActiveSelf());
}

// --- every frame ---

TEST_F(MenuScriptTest, FollowsItsAnchorAndTurnsAtTheTurningRate) {
  s.rightControllerAnchor->SetPosition({0.4f, 1.0f, 0.2f});
  // The followed anchor, for a right-handed user. The right anchor mirrors it in x, so following
  // the wrong one would give the wrong sign.
  s.leftControllerAnchor->SetPose({-0.4f, 1.0f, 0.2f}, Quat::Euler(0, 90, 0));
  s.Frame(0.05);  // t = 8.5 × 0.05
  const Vec3 target{-0.4f, 1.0f, 0.2f};
  // The menu starts at the origin and covers 0.425 of the way, to x = -0.17 and z = 0.085. The
  // field and the object's position have to agree.
  EXPECT_NEAR(menu().position.x, target.x * 0.425f, 1e-5f);
  EXPECT_NEAR(s.menuObj->Position().z, target.z * 0.425f, 1e-5f);
  // 15 degrees in 0.05 s is a rate of 300 degrees a second, independent of the distance still to
  // turn.
  EXPECT_NEAR(AngleBetween(s.menuObj->Rotation(), Quat::Identity()), 15.0f, 1e-3f);
  // The factor 8.5 × 0.2 = 1.7 is capped at 1, so the menu lands on the anchor instead of
  // overshooting. The turn adds 60 to the 15 degrees already made.
  s.Frame(0.2);  // longer than 1/8.5 s: onto the anchor; 60 degrees at most
  EXPECT_TRUE(Near(s.menuObj->Position(), target));
  EXPECT_NEAR(AngleBetween(s.menuObj->Rotation(), Quat::Identity()), 75.0f, 1e-3f);
  // 15 of the 90 degrees remain and 60 are allowed, so the rotation must end on the anchor's own
  // value, compared exactly.
  s.Frame(0.2);
  EXPECT_TRUE(s.menuObj->Rotation().Identical(s.leftControllerAnchor->Rotation()));

  menu().followingRight = true;
  s.Frame(0.2);
  EXPECT_TRUE(Near(s.menuObj->Position(), s.rightControllerAnchor->Position()));
  // With hands tracked the menu leaves the controller's anchor for the hand's, on the side it was
  // already following.
  menu().ToggleHandTracking(true);
  s.rightHandAnchor->SetPosition({1, 2, 3});
  s.Frame(0.2);
  EXPECT_TRUE(Near(s.menuObj->Position(), Vec3(1, 2, 3)));
}

TEST_F(MenuScriptTest, BatteryReadoutFromTheFirstFrameEveryTenSeconds) {
  s.e.device().name = "Headset";
  // The float nearest 0.57 is slightly below it, so cutting off the decimals could print 56; the
  // readout has to say 57.
  s.e.device().batteryLevel = 0.57f;
  s.Frame(0.5);
  EXPECT_EQ(s.battery->text(), "Headset 57% Battery");
  s.e.device().batteryLevel = 0.5f;
  s.Frames(19, 0.5);  // time 10: not yet past 0.5 + 10
  EXPECT_EQ(s.battery->text(), "Headset 57% Battery");
  // The first of these frames ends at 10.5 and the second at 11, so the check does not depend on
  // what happens exactly at the limit.
  s.Frames(2, 0.5);
  EXPECT_EQ(s.battery->text(), "Headset 50% Battery");
}

TEST_F(MenuScriptTest, PointerFlagAndHintFollowTheDominantReticleOnChangesOnly) {
  // A frame without any reticle first, so that switching one on afterwards counts as a change.
  s.Frame();
  // Names the hint to put back once the pointer leaves the UI; hint 2 returns further down because
  // of it.
  menu().lastControllerVisualBeforeMenu = 2;
  s.rightReticle->SetActive(true);
  s.Frame();
  EXPECT_TRUE(settings().displayingUIPointers());
  EXPECT_TRUE(Shown(s.hintMenu));
  EXPECT_FALSE(Shown(s.hint2));

  // Steady state: nothing is written again.
  settings().SetDisplayingUIPointers(false);
  s.Frame();
  EXPECT_FALSE(settings().displayingUIPointers());

  // Puts the flag back to true so that the false read after the next frame must have been written
  // by the menu.
  settings().SetDisplayingUIPointers(true);
  s.rightReticle->SetActive(false);
  s.Frame();
  EXPECT_FALSE(settings().displayingUIPointers());
  EXPECT_TRUE(Shown(s.hint2));
  EXPECT_FALSE(Shown(s.hintMenu));

  // The other hand's ray changes nothing.
  s.leftReticle->SetActive(true);
  s.Frame();
  EXPECT_FALSE(settings().displayingUIPointers());
  // The menu's remembered state stays false as well, so the left reticle was not taken for a
  // change that had no visible result.
  EXPECT_FALSE(menu().lastUICheck);

  // The override counts as displayed in every frame; the hints still follow the dominant ray.
  menu().displayUIPointerOverride = true;
  s.Frame();
  EXPECT_TRUE(settings().displayingUIPointers());
  // Unlike in the steady state above, the cleared flag is set again in the next frame, because the
  // override does not wait for a change.
  settings().SetDisplayingUIPointers(false);
  s.rightReticle->SetActive(true);
  s.Frame();
  EXPECT_TRUE(settings().displayingUIPointers());
  EXPECT_TRUE(Shown(s.hintMenu));
  s.rightReticle->SetActive(false);
  s.Frame();
  // The reticle is off again and the hint has gone back, yet the flag holds: override and hints
  // work independently.
  EXPECT_TRUE(settings().displayingUIPointers());
  EXPECT_TRUE(Shown(s.hint2));
}

// --- modes ---

struct ModeCase {
  const char* name;
  const char* mode;
  // Expected switches after the mode change. The second is the tape's multi flag, not a tool of
  // its own.
  bool tape, multi, area, angle;
  int visual;  // lastControllerVisualBeforeMenu; 3 (as set before) when unchanged
  // Measure page and tutorial page exclude each other; the length controls are the multi-length
  // panel and the angle correction together.
  bool measurePage, tutorialPage, lengthControls;
};

class MeasuringModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MeasuringModeTest, SwitchesEveryToolOffAndOneOn) {
  const ModeCase& c = GetParam();
  MenuScene s;
  s.Frame();
  // Turns on all three tools and the multi flag, a mix no mode leaves behind, so that each mode
  // has something to switch off.
  s.tape->EnableMeasuring(true);
  s.tape->multiOneDimension = true;
  s.area->EnableMeasuring(true);
  s.angle->EnableMeasuring(true);
  s.menu->ToggleSettings();  // every mode returns to the measure page
  // A value none of the modes stores, so finding 3 afterwards means the mode left it alone.
  s.menu->lastControllerVisualBeforeMenu = 3;

  s.menu->ChangeMeasuringMode(c.mode);
  // The name is recorded even when it is unknown; such a mode switches the tools off and still
  // goes back to the measure page.
  EXPECT_EQ(s.menu->currentMode, c.mode);
  EXPECT_EQ(s.tape->enable, c.tape);
  EXPECT_EQ(s.tape->multiOneDimension, c.multi);
  EXPECT_EQ(s.area->enable, c.area);
  EXPECT_EQ(s.angle->enable, c.angle);
  EXPECT_EQ(s.menu->lastControllerVisualBeforeMenu, c.visual);
  EXPECT_FALSE(s.menu->showingSettings);
  EXPECT_FALSE(s.settingsUI->ActiveSelf());
  EXPECT_EQ(s.measureUI->ActiveSelf(), c.measurePage);
  EXPECT_EQ(s.measureUIIcon->ActiveSelf(), c.measurePage);
  EXPECT_EQ(s.tutorialUI->ActiveSelf(), c.tutorialPage);
  // Looks at the object's own switch, not at the hierarchy: the angle controls sit on the settings
  // page, which is hidden here, so they would count as inactive whatever the mode did.
  EXPECT_EQ(s.lengthMultiUI->ActiveSelf(), c.lengthControls);
  EXPECT_EQ(s.angleUI->ActiveSelf(), c.lengthControls);
  EXPECT_TRUE(s.hintMenu->ActiveSelf());  // the hint visual is not switched here
}

// Mode names match by exact case, hence the row for Length. The tutorial is the one mode besides
// the length modes that keeps the tape on.
INSTANTIATE_TEST_SUITE_P(
    Modes, MeasuringModeTest,
    ::testing::Values(
        ModeCase{"Length", "length", true, false, false, false, 1, true, false, true},
        ModeCase{"LengthMulti", "lengthMulti", true, true, false, false, 2, true, false, true},
        ModeCase{"Area", "area", false, false, true, false, 2, true, false, false},
        ModeCase{"Angle", "angle", false, false, false, true, 1, true, false, false},
        ModeCase{"Tutorial", "tutorial", true, false, false, false, 0, false, true, false},
        ModeCase{"CapitalisedLengthIsUnknown", "Length", false, false, false, false, 3, true,
                 false, false},
        ModeCase{"EmptyIsUnknown", "", false, false, false, false, 3, true, false, false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(MenuScriptTest, AngleSnappingIsRestoredOnReturningToALengthMode) {
  s.Frame();
  menu().ChangeMeasuringMode("length");
  menu().SetSnapToAngle(true);
  // Leaving the length modes turns angle snapping off but notes in reactivateSnapAngleUI that it
  // was on.
  menu().ChangeMeasuringMode("area");
  EXPECT_FALSE(settings().snapToAngles());
  EXPECT_FALSE(s.angleUI->ActiveSelf());
  EXPECT_FALSE(s.angleSlider->ActiveSelf());
  EXPECT_EQ(s.angleText->text(), "");
  EXPECT_TRUE(menu().reactivateSnapAngleUI);
  // Any length mode restores it, not just the one that was left: setting, slider and label all
  // come back.
  menu().ChangeMeasuringMode("lengthMulti");
  EXPECT_TRUE(settings().snapToAngles());
  EXPECT_TRUE(s.angleUI->ActiveSelf());
  EXPECT_TRUE(s.angleSlider->ActiveSelf());
  EXPECT_EQ(s.angleText->text(), "45\u00B0");

  // Switching off by hand also clears the note, so the trip through angle and back brings the
  // controls' group back but neither the snapping nor its slider.
  menu().SetSnapToAngle(false);
  menu().ChangeMeasuringMode("angle");
  menu().ChangeMeasuringMode("length");
  EXPECT_FALSE(settings().snapToAngles());
  EXPECT_FALSE(s.angleSlider->ActiveSelf());
  EXPECT_TRUE(s.angleUI->ActiveSelf());
}

TEST_F(MenuScriptTest, HintVisualsByValue) {
  struct Case {
    int mode;
    bool background, one, two, menu;
  };
  // The cases run on one scene in turn, so each also checks that the hint of the case before is
  // switched off. 0 hides the background; 7 and -1 keep it but match no hint.
  for (const Case& c : {Case{0, false, false, false, false}, Case{1, true, true, false, false},
                        Case{2, true, false, true, false}, Case{3, true, false, false, true},
                        Case{7, true, false, false, false}, Case{-1, true, false, false, false}}) {
    menu().ChangeVisualControllerMode(c.mode);
    EXPECT_EQ(s.background->ActiveSelf(), c.background) << c.mode;
    EXPECT_EQ(s.hint1->ActiveSelf(), c.one) << c.mode;
    EXPECT_EQ(s.hint2->ActiveSelf(), c.two) << c.mode;
    EXPECT_EQ(s.hintMenu->ActiveSelf(), c.menu) << c.mode;
  }
}

// --- snapping controls ---

TEST_F(MenuScriptTest, GridSliderTableAndLabel) {
  s.Frame();
  // The argument is a slider position, not a length: position 2 stands for 0.1 m, 3 for 0.25 and 4
  // for 0.5.
  menu().SetGridMeasurement(2);
  EXPECT_EQ(settings().snapGridDistance(), 0.1f);
  EXPECT_EQ(s.store->GetFloat("snapGridDistance"), 0.1f);
  EXPECT_EQ(s.gridText->text(), "0.1m");  // shown whether or not grid snapping is on
  EXPECT_FALSE(settings().snapToGrid());

  // Plants a different unit, so that the m found in the store must have been written by the next
  // call.
  settings().SetSnapToGridUnitLength("cm");
  menu().SetGridMeasurement(6);  // no such position: the step stays, the unit is written
  EXPECT_EQ(settings().snapGridDistance(), 0.1f);
  EXPECT_EQ(s.store->GetString("snapToGridUnitLength"), "m");
  EXPECT_EQ(s.gridText->text(), "0.1m");
  // A value between two positions is not rounded to a neighbour; the step remains 0.1.
  menu().SetGridMeasurement(2.5f);
  EXPECT_EQ(settings().snapGridDistance(), 0.1f);
  menu().SetGridMeasurement(3);
  EXPECT_EQ(s.gridText->text(), "0.25m");

  menu().SetGridActiveSlider(1);
  EXPECT_TRUE(settings().snapToGrid());
  EXPECT_TRUE(s.gridSlider->ActiveSelf());
  EXPECT_EQ(s.gridText->text(), "0.25m");
  // Just 1 means on; a half switches snapping off, hides the slider and empties the label.
  menu().SetGridActiveSlider(0.5f);
  EXPECT_FALSE(settings().snapToGrid());
  EXPECT_FALSE(s.gridSlider->ActiveSelf());
  EXPECT_EQ(s.gridText->text(), "");
}

TEST_F(MenuScriptTest, SnapAngleSliderTableAndLabel) {
  s.Frame();
  // Positions map to whole degrees: 0 gives 1, 4 gives 45, 6 gives 180, and 7 has no entry, so the
  // angle before it stays.
  menu().SetSnapAngle(0);
  EXPECT_EQ(settings().snapAngle(), 1);
  EXPECT_EQ(s.angleText->text(), "1\u00B0");
  menu().SetSnapAngle(4);
  EXPECT_EQ(settings().snapAngle(), 45);
  // Reads the raw stored value: std::get throws if the angle was saved as anything but a 32-bit
  // integer, and at throws if the key is missing.
  EXPECT_EQ(std::get<int32_t>(s.store->Values().at("snapAngle")), 45);
  EXPECT_EQ(s.angleText->text(), "45\u00B0");
  menu().SetSnapAngle(6);
  EXPECT_EQ(s.angleText->text(), "180\u00B0");
  menu().SetSnapAngle(7);
  EXPECT_EQ(settings().snapAngle(), 180);
  EXPECT_EQ(s.angleText->text(), "180\u00B0");

  menu().SetAngleActiveSlider(1);
  EXPECT_TRUE(settings().snapToAngles());
  EXPECT_TRUE(menu().reactivateSnapAngleUI);
  // Also drops the note used on returning to a length mode, so a later mode change will not bring
  // snapping back.
  menu().SetAngleActiveSlider(0);
  EXPECT_FALSE(settings().snapToAngles());
  EXPECT_FALSE(menu().reactivateSnapAngleUI);
  EXPECT_EQ(s.angleText->text(), "");
}

// Panel controls reach the operations through the engine's registry.
TEST_F(MenuScriptTest, ControlsCallTheOperationsByBindingName) {
  s.Frame();
  Button* areaButton = s.measureUI->AddComponent<Button>();
  // The button carries a fixed argument, while the slider below has an empty list and passes its
  // current value, 4, which selects the 0.5 m step.
  areaButton->binding = {"MenuScript.ChangeMeasuringMode", {Arg(std::string("area"))}};
  Slider* grid = s.gridSlider->AddComponent<Slider>();
  grid->SetRange(0, 5, true);
  grid->binding = {"MenuScript.SetGridMeasurement", {}};
  areaButton->Click();
  grid->SetValue(4);
  EXPECT_EQ(menu().currentMode, "area");
  EXPECT_TRUE(s.area->enable);
  EXPECT_EQ(settings().snapGridDistance(), 0.5f);
  // Calls the registry directly, without a control; the result tells whether the call was carried
  // out.
  EXPECT_TRUE(s.e.bindings().Call("MenuScript.ChangeVisualControllerMode", {Arg(1)}));
  EXPECT_TRUE(s.hint1->ActiveSelf());
}

// --- dominant hand and pages ---

TEST_F(MenuScriptTest, ChangingTheDominantHandEitherWayKeepsTheModeAndDropsAPolygon) {
  s.Frame();
  menu().ChangeMeasuringMode("area");
  // The dominant hand's trigger places the first corner, which opens a polygon for the hand change
  // to drop.
  s.e.headset().Press(kPrimaryIndexTrigger, Hand::Right);
  s.Frame();
  ASSERT_TRUE(s.area->currentlyEditing);
  ASSERT_EQ(s.area->currentAreaPoints.size(), 1u);
  SceneObject* point = s.area->currentAreaPoints[0].get();
  ASSERT_NE(point, nullptr);

  // The pointing ray moves to the left hand and the menu to the right one, while the mode and its
  // tool stay on.
  menu().ChangeDominantHandLeft();
  EXPECT_FALSE(s.area->currentlyEditing);
  EXPECT_TRUE(s.area->currentAreaPoints.empty());
  EXPECT_EQ(menu().currentMode, "area");
  EXPECT_TRUE(s.area->enable);
  EXPECT_TRUE(menu().followingRight);
  EXPECT_TRUE(s.leftRay->uiInteraction());
  EXPECT_FALSE(s.rightRay->uiInteraction());
  EXPECT_FALSE(settings().dominantHandRight());

  // The way back drops the left hand's polygon alike.
  s.e.headset().Press(kPrimaryIndexTrigger, Hand::Left);
  s.Frame();
  ASSERT_TRUE(s.area->currentlyEditing);
  menu().ChangeDominantHandRight();
  EXPECT_FALSE(s.area->currentlyEditing);
  EXPECT_TRUE(s.area->currentAreaPoints.empty());
  EXPECT_EQ(menu().currentMode, "area");
  EXPECT_TRUE(s.area->enable);
  EXPECT_FALSE(menu().followingRight);
  EXPECT_FALSE(s.leftRay->uiInteraction());
  EXPECT_TRUE(s.rightRay->uiInteraction());
  EXPECT_TRUE(settings().dominantHandRight());
}

TEST_F(MenuScriptTest, PagesAlternateAndHandTrackingReplacesThem) {
  s.Frame();
  // Taken after the first frame, whose own saves would otherwise blur the count; opening the page
  // must add exactly one.
  const int saves = s.store->saves;
  menu().ToggleSettings();
  EXPECT_TRUE(menu().showingSettings);
  EXPECT_TRUE(s.settingsUI->ActiveSelf());
  EXPECT_TRUE(s.settingsUIIcon->ActiveSelf());
  EXPECT_FALSE(s.measureUI->ActiveSelf());
  EXPECT_FALSE(s.measureUIIcon->ActiveSelf());
  EXPECT_EQ(s.store->saves, saves + 1);

  menu().ToggleHandTracking(true);
  EXPECT_TRUE(s.handTrackingUI->ActiveSelf());
  EXPECT_FALSE(s.settingsUI->ActiveSelf());
  EXPECT_FALSE(s.measureUI->ActiveSelf());
  EXPECT_TRUE(menu().showingSettings);  // not changed
  // Leaving hand tracking goes to the measure page, although the flag still says that settings
  // were showing.
  menu().ToggleHandTracking(false);
  EXPECT_FALSE(s.handTrackingUI->ActiveSelf());
  EXPECT_TRUE(s.measureUI->ActiveSelf());

  // The flag stayed true all along, so this toggle takes it to false and the measure page remains
  // up.
  menu().ToggleSettings();
  EXPECT_FALSE(menu().showingSettings);
  EXPECT_TRUE(s.measureUI->ActiveSelf());
  EXPECT_FALSE(s.settingsUI->ActiveSelf());
}

// The description (dumps, the binding registry) reads every declared field.
TEST_F(MenuScriptTest, DescribesItsState) {
  s.Frame();
  menu().ChangeMeasuringMode("area");
  // Preset 4 lowers the second alpha key to the 0.5 read below, so the description must show
  // current values and not the starting ones.
  menu().SetBuiltInPassthroughGradient(4);
  const Value d = DescribeComponent(menu());
  const Value* fields = d.Find("fields");
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->Find("currentMode")->AsString(), "area");
  // Enumerations are described by number: with the followed controller at roll 0 the menu is
  // fading out, and 1 is that direction.
  EXPECT_EQ(fields->Find("fadeDirection")->AsNumber(), 1);
  // A reference to another component is described by the path of the object that holds it.
  EXPECT_EQ(fields->Find("length")->AsString(), s.tape->object().Path());
  ASSERT_EQ(fields->Find("alphaKey")->Items().size(), 2u);
  EXPECT_EQ(fields->Find("alphaKey")->Items()[1].Find("alpha")->AsNumber(), 0.5);
  EXPECT_EQ(fields->Find("gradient")->Find("colorKeys")->Items().size(), 2u);
  // No curve was set in this scene, so these two keys belong to the default made in the first
  // frame.
  EXPECT_EQ(fields->Find("animationCurve")->Items().size(), 2u);
  // Describing the object rather than the component gives its components by name; index 2 is the
  // second gradient picker, whose part also has the number 2.
  const Value picker = DescribeObject(s.pickers[2]->object());
  EXPECT_EQ(picker.Find("colorPicker")->Find("gradientPart")->AsNumber(), 2);
  EXPECT_NE(picker.Find("colorPicker")->Find("color"), nullptr);
}

}  // namespace
}  // namespace hs
