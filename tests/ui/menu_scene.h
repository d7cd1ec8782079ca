// A small scene around the hand menu, shared by the menu, hand-tracking and passthrough tests:
// the settings hub on a memory store, the three tools, the menu with its pages, controllers,
// anchors, rays and hint visuals, the passthrough layer with the style controls bound to the
// menu's operations through the engine's registry, and the hand-tracking switch.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "later_run.h"
#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/length/one_dimension.h"
#include "passthrough/passthrough_color_picker.h"
#include "platform/maths/curves.h"
#include "platform/core/engine.h"
#include "platform/reflection/fields.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"
#include "ui/hand_tracking.h"
#include "ui/menu_script.h"

namespace hs {

// Reaches the menu's private passthrough operations from tests.
struct MenuScriptTestAccess {
  // Compiles because MenuScript names this struct as a friend; a further private operation needs
  // its own forwarder here.
  static void LoadPassthrough(MenuScript& m) { m.LoadPassthrough(); }
};

// Each component within `tolerance` of the expected one.
inline ::testing::AssertionResult NearColor(Color actual, Color expected,
                                            float tolerance = 1e-6f) {
  // The bounds are inclusive, so a tolerance of 0 asks for exact equality. A NaN component makes
  // its comparison false and so ends in the failure below.
  if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
      std::fabs(actual.b - expected.b) <= tolerance && std::fabs(actual.a - expected.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
         << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
         << expected.a << ")";
}

// Stored colours come back to within one step of eight bits.
inline constexpr float kColorStep = 1.0f / 255;

// Where the three style pickers sit: on the settings page (hidden at start, so they start only
// once it shows), or on a panel of their own built before or after the menu.
enum class PickerPlace { SettingsPage, BeforeMenu, AfterMenu };

// The names hold letters alone, which keeps them valid as gtest parameter names; spaces or dashes
// would be rejected there.
inline const char* PickerPlaceName(PickerPlace p) {
  switch (p) {
    case PickerPlace::SettingsPage: return "OnTheSettingsPage";
    case PickerPlace::BeforeMenu: return "StartingBeforeTheMenu";
    case PickerPlace::AfterMenu: return "StartingAfterTheMenu";
  }
  // Reached when the value matches no enumerator. With no default label in the switch, a compiler
  // can still warn when a new place is added without a name.
  return "";
}

// Declared ahead because the options' callback takes a MenuScene reference before the struct is
// defined.
struct MenuScene;

// Stays at namespace scope: nested inside MenuScene, its default member initialisers could not yet
// be used by the constructor's default argument for options.
struct MenuSceneOptions {
  // Decides both the parent of the pickers and the point in Build at which they are created.
  PickerPlace pickers = PickerPlace::SettingsPage;
  // Runs while the scene is built, before any creation call (the scene's own values).
  std::function<void(MenuScene&)> configure;
};

struct MenuScene {
  // Seconds per step at 72 frames a second. 72 steps make one second, so a test that runs 80 steps
  // covers about 1.11 s.
  static constexpr double kFrame = 1.0 / 72;
  using Options = MenuSceneOptions;

  // Borrowed from the engine, which takes over the store. It must stay declared before e: e's
  // initialiser fills it through Keep, and a later declaration would let the nullptr initialiser
  // wipe the pointer again.
  MemoryPrefStore* store = nullptr;
  // Creates the scene's objects and components. The raw pointers below are handles into it that
  // nothing here deletes, so they must not be used after the scene is gone.
  Engine e;

  Settings* settings = nullptr;
  OneDimension* tape = nullptr;
  TwoDimension* area = nullptr;
  AngleMeasure* angle = nullptr;

  SceneObject* rightController = nullptr;
  SceneObject* leftController = nullptr;
  SceneObject* rightControllerAnchor = nullptr;
  SceneObject* leftControllerAnchor = nullptr;
  SceneObject* rightHandAnchor = nullptr;
  SceneObject* leftHandAnchor = nullptr;
  RayPointer* rightRay = nullptr;
  RayPointer* leftRay = nullptr;
  RayLineVisual* rightLine = nullptr;
  RayLineVisual* leftLine = nullptr;
  SceneObject* rightReticle = nullptr;
  SceneObject* leftReticle = nullptr;

  SceneObject* menuObj = nullptr;
  MenuScript* menu = nullptr;
  // Carries the fade that follows the wrist's roll, while hideAll on the parent object keeps the
  // whole menu invisible until the first frame.
  PanelGroup* group = nullptr;
  PanelGroup* hideAll = nullptr;
  SceneObject *measureUI = nullptr, *measureUIIcon = nullptr, *settingsUI = nullptr,
              *settingsUIIcon = nullptr, *lengthMultiUI = nullptr, *tutorialUI = nullptr,
              *handTrackingUI = nullptr, *debugUI = nullptr;
  SceneObject *background = nullptr, *hint1 = nullptr, *hint2 = nullptr, *hintMenu = nullptr;
  TextLabel* battery = nullptr;
  TextLabel* gridText = nullptr;
  TextLabel* angleText = nullptr;
  SceneObject *gridSlider = nullptr, *angleSlider = nullptr, *angleUI = nullptr;

  PassthroughLayer* layer = nullptr;
  // Index 0 is the edge picker, 1 and 2 are the two gradient pickers; AddPickers fills them and
  // Build hands them to the menu in that order.
  PassthroughColorPicker* pickers[3] = {nullptr, nullptr, nullptr};
  Toggle* edgeToggle = nullptr;
  Slider* brightness = nullptr;
  Slider* contrast = nullptr;
  Slider* posterize = nullptr;
  SceneObject *edgeTitleOn = nullptr, *edgeTitleOff = nullptr, *edgeColor = nullptr,
              *edgeSlider = nullptr;

  HandTracking* handTracking = nullptr;
  SceneObject *handLeft = nullptr, *handRight = nullptr, *controllerLeftModel = nullptr,
              *controllerRightModel = nullptr;
  // The points the tools measure from, parented to the controllers; the three defaults below hold
  // the offsets that the hand-tracking switch is given.
  SceneObject *leftSource = nullptr, *rightSource = nullptr;
  SceneObject *leftHandDefault = nullptr, *rightHandDefault = nullptr,
              *controllerDefault = nullptr;

  // No frame is stepped here, so a test can look at the state before the first frame and choose
  // the length of that frame itself.
  explicit MenuScene(Options options = {},
                     std::unique_ptr<MemoryPrefStore> s = LaterRunStore())
      : e(Keep(std::move(s), &store)) {
    Build(options);
  }

  void Frame(double dt = kFrame) { e.Step(dt); }
  // Each step has the same length, so n steps advance the time by n times dt; a count of zero or
  // less does nothing.
  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // A roll of the controller (its local z Euler angle) that reads back as exactly `degrees`:
  // a rotation built from a nearby angle, or else one whose components are a few units in the
  // last place off the unit rotation of that angle (as tracked rotations are).
  static Quat Roll(float degrees) {
    // The same rotation is tried from two inputs, for example 325 and -35. Floats lie closer
    // together near -35 than near 325, so the second base offers finer steps around the wanted
    // angle.
    for (float base : {degrees, degrees - 360}) {
      for (float dir : {1e9f, -1e9f}) {
        float input = base;
        // The first pass tries the base itself, then each pass moves on by one representable
        // float. Two bases and two directions give at most 1600 candidates.
        for (int i = 0; i < 400; ++i, input = std::nextafter(input, dir)) {
          const Quat q = Quat::Euler(0, 0, input);
          if (q.EulerAngles().z == degrees) return q;
        }
      }
    }
    // Falls back to nudging the quaternion itself: z is stepped down and w up, one float at a
    // time, over at most 64 by 64 pairs. With x and y at zero each candidate remains a pure roll.
    const Quat unit = Quat::Euler(0, 0, degrees);
    float z = unit.z;
    for (int i = 0; i < 64; ++i, z = std::nextafter(z, -2.0f)) {
      float w = unit.w;
      for (int j = 0; j < 64; ++j, w = std::nextafter(w, 2.0f)) {
        const Quat q{0, 0, z, w};
        if (q.EulerAngles().z == degrees) return q;
      }
    }
    // Marks the test as failed but lets it run on, since the fatal FAIL() cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "no rotation reads back as a roll of " << degrees;
    return unit;
  }
  // Counts log lines equal to the whole text, not lines that merely contain it; tests use it to
  // show that a message came once or not at all.
  int Count(const std::string& line) {
    int n = 0;
    for (const std::string& l : e.device().log.Lines()) n += l == line;
    return n;
  }

 private:
  // Static, so that it can run in the initialiser list before the engine exists. It notes the raw
  // pointer while the unique_ptr still holds the store.
  static std::unique_ptr<PrefStore> Keep(std::unique_ptr<MemoryPrefStore> s, MemoryPrefStore** out) {
    *out = s.get();
    // Moves the store out as a pointer to its base type; the address noted above stays the same
    // store.
    return s;
  }

  SceneObject* Obj(const char* name, SceneObject* parent = nullptr) {
    return e.CreateObject(name, parent);
  }
  TextLabel* Label(const char* name, SceneObject* parent) {
    return Obj(name, parent)->AddComponent<TextLabel>();
  }
  // The empty argument list in the binding leaves the slider's own value as the argument of the
  // bound operation.
  Slider* StyleSlider(const char* name, SceneObject* parent, const char* binding) {
    Slider* s = Obj(name, parent)->AddComponent<Slider>();
    s->SetRange(-1, 1, false);
    s->binding = {binding, {}};
    return s;
  }
  // The edge picker rides on the edge controls (hidden while edges are off), the gradient
  // pickers on `parent` itself.
  void AddPickers(SceneObject* parent, SceneObject* edgeParent) {
    // The two tables run in parallel: entry i of bindings must set the colour of entry i of parts,
    // or a picker would show one colour and change another.
    const char* bindings[3] = {"MenuScript.SetPassthroughEdgeColor", "MenuScript.SetFirstColor",
                               "MenuScript.SetSecondColor"};
    const GradientPart parts[3] = {GradientPart::edge, GradientPart::gradient1,
                                   GradientPart::gradient2};
    // All three objects share one name, so tests tell them apart by index. Where both parents are
    // the same panel, the edge picker shows along with the others.
    for (int i = 0; i < 3; ++i) {
      SceneObject* o = Obj("ColorPicker", i == 0 ? edgeParent : parent);
      pickers[i] = o->AddComponent<PassthroughColorPicker>();
      // Requires the settings component to exist already, which is why Build creates it before
      // anything else.
      pickers[i]->settings = settings;
      pickers[i]->gradientPart = parts[i];
      pickers[i]->binding = {bindings[i], {}};
    }
  }

  void Build(const Options& options) {
    // Held open until Build returns, past the configure call at the end, so that the components'
    // creation calls find the fields wired below.
    Engine::BuildScope scope(e);
    settings = Obj("Settings")->AddComponent<Settings>();

    SceneObject* tools = Obj("Tools");
    tape = Obj("OneDimension", tools)->AddComponent<OneDimension>();
    area = Obj("TwoDimension", tools)->AddComponent<TwoDimension>();
    angle = Obj("AngleMeasure", tools)->AddComponent<AngleMeasure>();

    SceneObject* rig = Obj("CameraRig");
    layer = rig->AddComponent<PassthroughLayer>();
    rightController = Obj("RightController", rig);
    leftController = Obj("LeftController", rig);
    rightControllerAnchor = Obj("RightControllerAnchor", rightController);
    leftControllerAnchor = Obj("LeftControllerAnchor", leftController);
    rightHandAnchor = Obj("RightHandAnchor", rig);
    leftHandAnchor = Obj("LeftHandAnchor", rig);
    // The chained assignments give the three tools the same controllers, so a roll or trigger set
    // by a test means the same to each tool.
    tape->leftController = area->leftController = angle->leftController = leftController;
    tape->rightController = area->rightController = angle->rightController = rightController;
    // The area tool makes its corner points through this factory; a plain object under the given
    // parent is enough for tests that count the points.
    area->areaPointTemplate = {"AreaPoint", [](Engine& en, SceneObject* parent) {
                                 return en.CreateObject("AreaPoint", parent);
                               }};
    // Rays whose reticles the tests switch themselves (no pointer drives these visuals).
    auto ray = [&](SceneObject* controller, Hand h, RayPointer** pointer, RayLineVisual** line,
                   SceneObject** reticle) {
      // Pointer and line sit on separate objects under the controller, with the reticle below the
      // line. The reticle starts inactive, so the menu sees no pointing at UI until a test
      // switches it on.
      SceneObject* o = Obj("Ray", controller);
      *pointer = o->AddComponent<RayPointer>(h);
      *line = Obj("LineVisual", controller)->AddComponent<RayLineVisual>();
      *reticle = Obj("Reticle", &(*line)->object());
      (*reticle)->SetActive(false);
      (*line)->reticle = *reticle;
    };
    ray(rightController, Hand::Right, &rightRay, &rightLine, &rightReticle);
    ray(leftController, Hand::Left, &leftRay, &leftLine, &leftReticle);

    SceneObject* stylePanel = nullptr;
    // Creating the panel ahead of the menu's objects is what makes these pickers start first. The
    // edge picker goes on the panel too, as the edge controls do not exist yet.
    if (options.pickers == PickerPlace::BeforeMenu) {
      stylePanel = Obj("StylePanel");
      AddPickers(stylePanel, stylePanel);
    }

    // Two panel groups are nested: the one on this root hides everything at once, and the one on
    // the menu below it fades. Both must be opaque for the menu to be seen.
    SceneObject* hideRoot = Obj("HandMenu");
    hideAll = hideRoot->AddComponent<PanelGroup>();
    menuObj = Obj("Menu", hideRoot);
    menu = menuObj->AddComponent<MenuScript>();
    group = menuObj->AddComponent<PanelGroup>();
    menuObj->AddComponent<Panel>()->SetSize({0.3f, 0.2f});
    measureUI = Obj("MeasurePage", menuObj);
    measureUIIcon = Obj("MeasureIcon", menuObj);
    settingsUI = Obj("SettingsPage", menuObj);
    settingsUIIcon = Obj("SettingsIcon", menuObj);
    // A child of the measure page, so it disappears with that page whatever its own switch says.
    lengthMultiUI = Obj("LengthMulti", measureUI);
    tutorialUI = Obj("TutorialPage", menuObj);
    handTrackingUI = Obj("HandTrackingPage", menuObj);
    debugUI = Obj("Debug", menuObj);
    // Starts off; a first frame on a development build switches it on.
    debugUI->SetActive(false);
    // Stands outside the menu, so the hints do not fade with it. The hints are its children, and
    // switching it off hides whichever hint is active.
    background = Obj("ControllersBackground");
    hint1 = Obj("Controllers1", background);
    hint2 = Obj("Controllers2", background);
    hintMenu = Obj("ControllersMenu", background);
    battery = Label("Battery", menuObj);
    gridSlider = Obj("GridSlider", settingsUI);
    gridText = Label("GridText", settingsUI);
    // Parent of the angle slider and its label, so one switch removes the whole angle control from
    // the settings page.
    angleUI = Obj("AngleCorrection", settingsUI);
    angleSlider = Obj("AngleSlider", angleUI);
    angleText = Label("AngleText", angleUI);

    edgeToggle = Obj("EnableEdge", settingsUI)->AddComponent<Toggle>();
    edgeToggle->binding = {"MenuScript.SetPassthroughEdge", {}};
    brightness = StyleSlider("Brightness", settingsUI, "MenuScript.SetBrightness");
    contrast = StyleSlider("Contrast", settingsUI, "MenuScript.SetContrast");
    posterize = StyleSlider("Posterize", settingsUI, "MenuScript.SetPosterize");
    edgeTitleOn = Obj("EdgeTitleEnabled", settingsUI);
    edgeTitleOff = Obj("EdgeTitleDisabled", settingsUI);
    edgeColor = Obj("EdgeColor", settingsUI);
    edgeSlider = Obj("EdgeSlider", settingsUI);
    // Has to come after edgeColor is created, because that object becomes the edge picker's
    // parent.
    if (options.pickers == PickerPlace::SettingsPage) AddPickers(settingsUI, edgeColor);
    if (options.pickers == PickerPlace::AfterMenu) {
      stylePanel = Obj("StylePanel");
      AddPickers(stylePanel, stylePanel);
    }

    MenuScript& m = *menu;
    // The menu rides on the hand that does not point: for a right-handed user this is false and
    // the menu follows the left controller.
    m.followingRight = !settings->dominantHandRight();
    m.rightController = rightController;
    m.leftController = leftController;
    m.rightControllerAnchor = rightControllerAnchor;
    m.leftControllerAnchor = leftControllerAnchor;
    m.rightHandAnchor = rightHandAnchor;
    m.leftHandAnchor = leftHandAnchor;
    m.canvasGroup = group;
    m.canvasGroupHideEverything = hideAll;
    m.batteryText = battery;
    m.length = tape;
    m.area = area;
    m.angle = angle;
    m.measureUI = measureUI;
    m.measureUIIcon = measureUIIcon;
    m.settingsUI = settingsUI;
    m.settingsUIIcon = settingsUIIcon;
    m.lengthMultiUI = lengthMultiUI;
    m.tutorialUI = tutorialUI;
    m.handTrackingUI = handTrackingUI;
    m.debugUI = debugUI;
    m.settings = settings;
    m.leftRay = leftRay;
    m.rightRay = rightRay;
    m.leftLineVisual = leftLine;
    m.rightLineVisual = rightLine;
    m.controllersBackground = background;
    m.controllers1 = hint1;
    m.controllers2 = hint2;
    m.controllersmenu = hintMenu;
    m.gridCorrectionText = gridText;
    m.gridCorrectionSlider = gridSlider;
    m.angleCorrectionText = angleText;
    m.angleCorrectionSlider = angleSlider;
    m.angleCorrectionUI = angleUI;
    m.passthroughLayer = layer;
    // The menu numbers its pickers from 1, so slot 1 is the edge picker at index 0. The pickers
    // must exist by now in each placement, or the menu would be left with null pointers.
    m.colorPicker1 = pickers[0];
    m.colorPicker2 = pickers[1];
    m.colorPicker3 = pickers[2];
    m.enableEdge = edgeToggle;
    m.brightness = brightness;
    m.contrast = contrast;
    m.posterize = posterize;
    m.passthroughEdgeTitleEnabled = edgeTitleOn;
    m.passthroughEdgeTitleDisabled = edgeTitleOff;
    m.passthroughEdgeColor = edgeColor;
    m.passthroughEdgeSlider = edgeSlider;

    // Hand and controller models, and the measuring source points with their offsets.
    handLeft = Obj("HandLeft", rig);
    handRight = Obj("HandRight", rig);
    controllerLeftModel = Obj("ControllerLeftModel", leftController);
    controllerRightModel = Obj("ControllerRightModel", rightController);
    leftSource = Obj("LeftMeasureSource", leftController);
    rightSource = Obj("RightMeasureSource", rightController);
    leftHandDefault = Obj("LeftHandDefault", rig);
    // The left, right and controller offsets all differ, the hands mirrored in x at -0.02 and
    // 0.02, so a test can tell from the position which default was applied.
    leftHandDefault->SetLocalPosition({-0.02f, 0.01f, 0.08f});
    rightHandDefault = Obj("RightHandDefault", rig);
    rightHandDefault->SetLocalPosition({0.02f, 0.01f, 0.08f});
    controllerDefault = Obj("ControllerDefault", rig);
    controllerDefault->SetLocalPosition({0, -0.03f, 0.05f});
    handTracking = Obj("HandTracking")->AddComponent<HandTracking>();
    handTracking->handLeft = handLeft;
    handTracking->handRight = handRight;
    handTracking->controllerLeft = controllerLeftModel;
    handTracking->controllerRight = controllerRightModel;
    handTracking->leftMeasurePoint = leftSource;
    handTracking->rightMeasurePoint = rightSource;
    handTracking->leftHandMeasurePointDefault = leftHandDefault;
    handTracking->rightHandMeasurePointDefault = rightHandDefault;
    handTracking->controllerMeasurePointDefault = controllerDefault;
    handTracking->menuScript = menu;

    // Ties names such as MenuScript.SetBrightness to this menu; the controls above hold just the
    // strings and reach the menu through this registry.
    AddOperations(e.bindings(), menu);
    // Runs after the wiring, so a test can override any field, for instance by clearing the canvas
    // group. The check matters because calling an empty std::function throws.
    if (options.configure) options.configure(*this);
  }
};

}  // namespace hs
