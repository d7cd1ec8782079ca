// The hand-held menu: a panel riding on the non-dominant hand that fades in while the user rolls
// that hand's controller into a range of angles (and always while tracked hands are in use).
//
// Its measure page picks the measuring mode (which switches every tool off and one on), its
// settings page the dominant hand, grid and angle snapping and the passthrough style. Every
// frame it refreshes the battery readout, tells the tools whether the dominant ray rests on a
// panel (from the ray's reticle), follows its anchor and fades in or out.
//
// The passthrough style operations are members of this class too; they are defined in
// passthrough/menu_passthrough.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/maths/curves.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/sequence.h"

namespace hs {

class AngleMeasure;
class OneDimension;
class PanelGroup;
class PassthroughColorPicker;
class PassthroughLayer;
class RayLineVisual;
class RayPointer;
class Settings;
class Slider;
class TextLabel;
class Toggle;
class TwoDimension;

// Direction of a menu fade.
enum class Direction : int32_t { FadeIn = 0, FadeOut = 1 };

class MenuScript : public Component {
  HS_COMPONENT(MenuScript)
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // --- following and showing (set in the scene unless noted) ---
  // Follows the right hand when true; the scene starts it as the opposite of the dominant hand.
  bool followingRight = false;
  Ref<SceneObject> rightController, leftController;  // their roll decides whether the menu shows
  Ref<SceneObject> rightControllerAnchor, leftControllerAnchor;
  Ref<SceneObject> rightHandAnchor, leftHandAnchor;
  Vec3 position;             // the menu position of the current frame
  float followSpeed = 8.5f;  // per second
  float turningRate = 300;   // degrees per second
  float interpolation = 0;   // followSpeed × this frame's time
  Ref<PanelGroup> canvasGroup;
  Ref<PanelGroup> canvasGroupHideEverything;
  AnimationCurve animationCurve;  // fade progress (0..1) to opacity
  float fadingSpeed = 1;          // the duration of one fade, seconds
  Direction fadeDirection = Direction::FadeOut;
  // The menu's panel, turned about its forward axis against the wrist roll at which the menu
  // shows on the hand it follows, so that it reads upright there: by canvasRollRight on the
  // right hand, canvasRollLeft on the left. The turn follows followingRight whenever it changes.
  // It also stands canvasLift metres up its own (turned) y axis from where the scene put it, so
  // that the menu rises above the hand rather than hanging about it.
  Ref<SceneObject> canvas;
  float canvasRollRight = 122.5f;
  float canvasRollLeft = -122.5f;
  float canvasLift = 0;

  // --- readouts and pages ---
  float time = 0;  // engine time of the next battery refresh
  Ref<TextLabel> batteryText;
  std::string currentMode = "length";
  Ref<OneDimension> length;
  Ref<TwoDimension> area;
  Ref<AngleMeasure> angle;
  bool showingSettings = false;
  Ref<SceneObject> measureUI, measureUIIcon, settingsUI, settingsUIIcon;
  Ref<SceneObject> lengthMultiUI, tutorialUI, handTrackingUI, debugUI;
  Ref<SceneObject> measurementsUI;  // the list of the room's measurements, when the scene has one
  bool showingMeasurements = false;
  bool handTracking = false;
  Ref<Settings> settings;  // taken from Settings::Instance before the first frame when not set

  // --- pointers and hint visuals ---
  Ref<RayPointer> leftRay, rightRay;
  Ref<RayLineVisual> leftLineVisual, rightLineVisual;
  bool lastUICheck = false;
  bool displayUIPointerOverride = false;
  Ref<SceneObject> controllersBackground, controllers1, controllers2, controllersmenu;
  int32_t lastControllerVisualBeforeMenu = 0;

  // --- snapping controls ---
  Ref<TextLabel> gridCorrectionText;
  Ref<SceneObject> gridCorrectionSlider;
  Ref<TextLabel> angleCorrectionText;
  Ref<SceneObject> angleCorrectionSlider;
  Ref<SceneObject> angleCorrectionUI;
  bool reactivateSnapAngleUI = false;

  // --- passthrough style ---
  Ref<PassthroughLayer> passthroughLayer;
  Ref<PassthroughColorPicker> colorPicker1;  // edge colour
  Ref<PassthroughColorPicker> colorPicker2;  // first gradient colour
  Ref<PassthroughColorPicker> colorPicker3;  // second gradient colour
  Ref<Toggle> enableEdge;
  Ref<Slider> brightness, contrast, posterize;
  Ref<SceneObject> passthroughEdgeTitleEnabled, passthroughEdgeTitleDisabled;
  Ref<SceneObject> passthroughEdgeColor, passthroughEdgeSlider;
  std::array<GradientColorKey, 2> colorKey{};  // made before the first frame: red to blue
  std::array<GradientAlphaKey, 2> alphaKey{};  // made before the first frame: 1 and 1
  std::optional<Gradient> gradient;            // the gradient built last
  float passthroughContrast = 0.5f;
  float passthroughBrightness = 0.5f;
  float passthroughPosterize = 0.5f;

  // --- operations (bound to the menu's controls) ---
  void ChangeMeasuringMode(const std::string& mode);
  void ChangeVisualControllerMode(int32_t mode);
  void ToggleSettings();
  void ChangeDominantHandRight();
  void ChangeDominantHandLeft();
  void SetGridActive(bool b);
  void SetGridActiveSlider(float f);
  void SetGridMeasurement(float f);
  void SetSnapToAngle(bool b);
  void SetAngleActiveSlider(float f);
  void SetSnapAngle(float f);
  void ToggleHandTracking(bool b);
  // Puts the knobs of the grid step and snap angle sliders at the positions of the current
  // options (without calling their bindings). Run before the first frame, when the settings page
  // opens, and by the scene whenever either option changes.
  void ShowSnappingSteps();
  // After a change of the unit system: the grid step moves to the step at the same slider
  // position in the new units' table, its unit text and readout follow (a readout in inches in
  // imperial units). Run before the first frame and by the scene whenever the option changes.
  void ShowUnits();
  // Shows the measurements page in place of the measure and the settings page (every other
  // change of page hides it again).
  void ShowMeasurements();
  // Back from the measurements page to the measure page.
  void HideMeasurements();

  // Fades `group` towards `direction` over `duration` seconds along animationCurve; started by
  // the per-frame step only.
  Sequence FadeCanvas(Ref<PanelGroup> group, Direction direction, float duration);

  // --- passthrough operations (passthrough/menu_passthrough.cpp) ---
  void SetContrast(float f);
  void SetBrightness(float f);
  void SetPosterize(float f);
  void SetPassthroughEdge(bool b);
  void SetPassthroughEdgeColor();
  void SetFirstColor();
  void SetSecondColor();
  void SetBuiltInPassthroughGradient(int32_t gradientNumber);
  // Applies the colour map to the layer and stores the whole style.
  void SetPassthrough();

 private:
  friend struct MenuScriptTestAccess;

  // Every frame: the battery readout, the pointer flag, the following, the fade.
  void RefreshBattery();
  void CheckPointer();
  void Follow();
  void ShowOrHide();
  Direction WantedDirection() const;
  // Turns the canvas for the hand the menu follows, when that hand has changed.
  void TurnCanvas();
  // The steps of SetSnapToAngle but the last: the user's choice is kept.
  void ShowSnapToAngle(bool b);
  void RefreshGridText(bool shown);
  void HideMeasurementsPage();
  // The grid steps by slider position in the options' units.
  const std::array<float, 6>& GridSteps() const;
  void RefreshAngleText(bool shown);

  // Passthrough (passthrough/menu_passthrough.cpp).
  const Gradient& PassthroughGradient();
  void LoadPassthrough();
  // Before the first frame: brings back a stored style, or shows the view's own look.
  void RestorePassthroughStyle();
  bool StyleStored() const;
  // Shows the style as it now is in the pickers, the toggle, the sliders and the edge controls,
  // without any of them announcing a change.
  void ShowStyleInControls();
  void ShowEdgeControls(bool on);

  // Descriptions of fields that have no value form of their own.
  Value colorKeyValue() const;
  Value alphaKeyValue() const;
  Value gradientValue() const;
  Value animationCurveValue() const;

  SequenceHandle fade_;
  std::optional<bool> canvasTurnedRight_;  // the hand the canvas is turned for
  std::optional<Vec3> canvasBase_;         // where the scene put the canvas, before its lift
};

}  // namespace hs
