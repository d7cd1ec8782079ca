// The pointer flag from the controllers' physics ray casts, and the switch between controllers
// and tracked hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"
#include "ui/controller_ui.h"
#include "ui/menu_scene.h"

namespace hs {
namespace {

// A panel 1 m ahead on the UI layer, and one pointer per controller at the origin looking at it.
struct PointerScene {
  Engine e;
  Settings* settings = nullptr;
  SceneObject* panelObj = nullptr;
  Panel* panel = nullptr;
  // Both arrays are indexed by the `right` flag itself, so false picks slot 0 and true picks slot
  // 1.
  SceneObject* pointerObj[2] = {nullptr, nullptr};  // left, right
  ControllerUI* pointer[2] = {nullptr, nullptr};
  TextLabel* debug = nullptr;

  // `rightFirst`: the right pointer is created (and starts) before the left one.
  explicit PointerScene(bool rightFirst = true, int32_t layer = kUiLayer) {
    Engine::BuildScope scope(e);
    settings = e.CreateObject("Settings")->AddComponent<Settings>();
    panelObj = e.CreateObject("Panel");
    panelObj->SetPosition({0, 0, 1});
    panel = panelObj->AddComponent<Panel>();
    panel->SetSize({0.5f, 0.5f});
    debug = e.CreateObject("Debug")->AddComponent<TextLabel>();
    // The list holds the flag and its negation, so each hand is built exactly once and only the
    // order varies: with `rightFirst` false it runs left, then right.
    for (bool right : {rightFirst, !rightFirst}) {
      SceneObject* o = e.CreateObject(right ? "RightPointer" : "LeftPointer");
      ControllerUI* c = o->AddComponent<ControllerUI>();
      c->rightController = right;
      c->layer = layer;
      c->debugText = debug;
      pointerObj[right] = o;
      pointer[right] = c;
    }
  }
  // Unrotated, the pointer looks along +Z, straight at the panel's centre; turned 90° about the
  // vertical axis, its ray runs parallel to the panel's plane and cannot meet it.
  void Aim(bool right, bool atPanel) {
    pointerObj[right]->SetRotation(atPanel ? Quat::Identity() : Quat::Euler(0, 90, 0));
  }
  // One frame of one physics step.
  void Step() { e.Step(e.fixedDeltaTime); }
  // Counts whole lines that are equal to `line`, over everything logged since the scene's engine
  // was created.
  int Count(const std::string& line) {
    const auto& lines = e.device().log.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

// The two pointers get opposite results at start, so the flag shows which wrote last. With the
// right one first, it writes true and the left then writes false; with the left one first, the
// flag ends true.
TEST(ControllerUITest, BothPointersWriteTheFlagAtStartAndTheLastOneDecides) {
  for (bool rightFirst : {true, false}) {
    SCOPED_TRACE(rightFirst ? "right starts first" : "left starts first");
    PointerScene s(rightFirst);
    // Both have to be aimed before the first step, because the starting ray cast already uses
    // these rotations.
    s.Aim(true, true);
    s.Aim(false, false);
    s.Step();
    EXPECT_TRUE(s.pointer[1]->lastHit);
    EXPECT_FALSE(s.pointer[0]->lastHit);
    EXPECT_EQ(s.Count("Did Hit"), 1);
    // One line per pointer: the physics step in the same frame finds the dominant pointer's result
    // unchanged and logs no second one.
    EXPECT_EQ(s.Count("Did not Hit"), 1);
    // The left pointer (missing) decides when it starts last.
    EXPECT_EQ(s.settings->displayingUIPointers(), !rightFirst);
  }
}

// The flag is overwritten by hand between steps, so that a pointer's write can be told from a
// value that merely stayed the same.
TEST(ControllerUITest, TheDominantPointerWritesTheFlagOnChangesOnly) {
  PointerScene s;
  s.Aim(true, false);
  s.Aim(false, false);
  s.Step();
  EXPECT_FALSE(s.settings->displayingUIPointers());

  s.Aim(true, true);
  s.Step();
  EXPECT_TRUE(s.settings->displayingUIPointers());
  EXPECT_EQ(s.debug->text(), "SetDisplayingUIPointers(true), rightController: True");
  // Still on the panel in the next physics step: nothing is written.
  s.settings->SetDisplayingUIPointers(false);
  // Emptied so that a repeated write would show in the text as well as in the flag.
  s.debug->SetText("");
  s.Step();
  EXPECT_FALSE(s.settings->displayingUIPointers());
  EXPECT_EQ(s.debug->text(), "");

  // Raised by hand first, since the flag was already false and the write on leaving the panel
  // would otherwise not be visible.
  s.settings->SetDisplayingUIPointers(true);
  s.Aim(true, false);
  s.Step();
  EXPECT_FALSE(s.settings->displayingUIPointers());
  EXPECT_EQ(s.debug->text(), "SetDisplayingUIPointers(false), rightController: True");

  // The other pointer changes nothing, and does not test at all.
  s.Aim(false, true);
  s.Step();
  s.Step();
  EXPECT_FALSE(s.settings->displayingUIPointers());
  // Still the miss from its start, although it has been aimed at the panel for two steps: the
  // pointer of the other hand casts no ray.
  EXPECT_FALSE(s.pointer[0]->lastHit);

  // Once the left hand is dominant, its pointer takes over.
  s.settings->SetDominantHand(false);
  // The left pointer still remembers a miss, so its first step as the dominant one sees a change
  // to a hit and writes the flag without being moved.
  s.Step();
  EXPECT_TRUE(s.settings->displayingUIPointers());
  EXPECT_EQ(s.debug->text(), "SetDisplayingUIPointers(true), rightController: False");
}

// Layers of 32 and above wrap round: 37 leaves 5, so the mask is 1 << 5 = 32, and a panel on layer
// 5 is met.
TEST(ControllerUITest, TheMaskIsTheLayerModulo32) {
  struct Case {
    int32_t layer;
    uint32_t mask;
    int panelLayer;  // a panel on it is met
  };
  for (const Case& c : {Case{5, 1u << 5, 5}, Case{0, 1u, 0}, Case{31, 1u << 31, 31},
                        Case{32, 1u, 0}, Case{37, 1u << 5, 5}}) {
    SCOPED_TRACE(c.layer);
    PointerScene s(true, c.layer);
    // Set before the first step, so that the ray cast at start already finds the panel on the
    // layer under test.
    s.panel->SetLayer(c.panelLayer);
    s.Step();
    // Compared as unsigned bits, because layer 31 sets the topmost one.
    EXPECT_EQ(static_cast<uint32_t>(s.pointer[1]->layerMask), c.mask);
    EXPECT_TRUE(s.pointer[1]->lastHit);
    // Only the layer changes, to a neighbouring one, so the miss can come from nothing but the
    // mask. Layer 31 goes down to 30, as 32 would be past the last bit.
    s.panel->SetLayer(c.panelLayer == 31 ? 30 : c.panelLayer + 1);
    s.Step();
    EXPECT_FALSE(s.pointer[1]->lastHit);
  }
}

TEST(ControllerUITest, WithoutSettingsThePhysicsStepsDoNothing) {
  Engine e;
  SceneObject* panel = e.CreateObject("Panel");
  panel->SetPosition({0, 0, 1});
  panel->AddComponent<Panel>();
  ControllerUI* c = e.CreateObject("Pointer")->AddComponent<ControllerUI>();
  c->rightController = true;
  c->layer = kUiLayer;
  e.Step(0.02);
  EXPECT_FALSE(c->settings);
  // The ray cast at start needs no settings, so the hit is recorded all the same.
  EXPECT_TRUE(c->lastHit);
  // With the panel inactive a new ray cast would miss, so a hit that persists after the next step
  // shows that none was made.
  panel->SetActive(false);
  e.Step(0.02);
  EXPECT_TRUE(c->lastHit);
}

// --- controllers and tracked hands ---

TEST(HandTrackingTest, SwitchesModelsSourcePointsAndTheMenuBackAndForth) {
  MenuScene s;
  // Moved away from their defaults, so that finding them back in place proves the first frame sets
  // them even though no switch has happened yet.
  s.leftSource->SetLocalPosition({9, 9, 9});
  s.rightSource->SetLocalPosition({9, 9, 9});
  // Shared by the start and the return from tracked hands, which must end in the same state.
  auto expectControllers = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(s.controllerLeftModel->ActiveSelf());
    EXPECT_TRUE(s.controllerRightModel->ActiveSelf());
    EXPECT_FALSE(s.handLeft->ActiveSelf());
    EXPECT_FALSE(s.handRight->ActiveSelf());
    EXPECT_TRUE(s.leftSource->LocalPosition().Identical(s.controllerDefault->LocalPosition()));
    EXPECT_TRUE(s.rightSource->LocalPosition().Identical(s.controllerDefault->LocalPosition()));
    EXPECT_FALSE(s.menu->handTracking);
    EXPECT_FALSE(s.handTrackingUI->ActiveSelf());
    EXPECT_TRUE(s.measureUI->ActiveSelf());
  };
  s.Frame();
  expectControllers("at start");

  s.e.headset().handTracking = true;
  s.Frame();
  EXPECT_TRUE(s.handLeft->ActiveSelf());
  EXPECT_TRUE(s.handRight->ActiveSelf());
  EXPECT_FALSE(s.controllerLeftModel->ActiveSelf());
  EXPECT_FALSE(s.controllerRightModel->ActiveSelf());
  // Each hand has a default point of its own, whereas both controllers share one.
  EXPECT_TRUE(s.leftSource->LocalPosition().Identical(s.leftHandDefault->LocalPosition()));
  EXPECT_TRUE(s.rightSource->LocalPosition().Identical(s.rightHandDefault->LocalPosition()));
  EXPECT_TRUE(s.menu->handTracking);
  EXPECT_TRUE(s.handTrackingUI->ActiveSelf());
  EXPECT_FALSE(s.measureUI->ActiveSelf());

  // The source points are set only on a switch.
  s.leftSource->SetLocalPosition({1, 1, 1});
  s.Frame();
  EXPECT_TRUE(s.leftSource->LocalPosition().Identical(Vec3(1, 1, 1)));

  // The left source still stands where it was moved by hand, so the return also has to put it back
  // on the controllers' default.
  s.e.headset().handTracking = false;
  s.Frame();
  expectControllers("back on controllers");
}

TEST(HandTrackingTest, TrackedHandsAtStartAreAppliedBeforeTheFirstFrame) {
  MenuScene s;
  // Set before any frame has run, so there is no earlier state on controllers to switch from and a
  // single frame must be enough.
  s.e.headset().handTracking = true;
  s.Frame();
  EXPECT_TRUE(s.handTracking->handTrackingLastUpdate);
  EXPECT_TRUE(s.handLeft->ActiveSelf());
  EXPECT_FALSE(s.controllerRightModel->ActiveSelf());
  EXPECT_TRUE(s.menu->handTracking);
}

}  // namespace
}  // namespace hs
