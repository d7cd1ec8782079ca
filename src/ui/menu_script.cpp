/*
 * Runs the hand menu: it follows an anchor on one hand, fades with the roll of that hand's
 * controller, switches pages and measuring modes, and writes option changes to Settings. Awake
 * hides the whole panel, and Start shows it once options, texts and knobs agree. After that,
 * Update moves and turns the panel each frame and starts a fade when the wanted direction has
 * reversed. The field followingRight names the side that carries the menu and selects anchor,
 * controller and tilt together. Texts and knobs are rebuilt from Settings, which holds the
 * snapping values.
 */
#include "ui/menu_script.h"

#include <algorithm>
#include <cmath>

#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/length/one_dimension.h"
#include "measure/length/units.h"
#include "passthrough/passthrough_color_picker.h"
#include "platform/core/engine.h"
#include "platform/maths/format.h"
#include "platform/core/log.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"

namespace hs {

namespace {

void SetActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* obj = o.get()) obj->SetActive(active);
}

void SetText(const Ref<TextLabel>& label, std::string text) {
  if (TextLabel* l = label.get()) l->SetText(std::move(text));
}

// Grid steps (metres) and snap angles (degrees) by slider position; in imperial units the grid
// steps are the imperial ones (1/16" to 1 ft) on the same positions.
constexpr std::array<float, 6> kGridSteps = {0.01f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f};
// ShowUnits carries a slider position from one table to the other, so both need the same number of
// entries.
static_assert(kImperialSteps.size() == kGridSteps.size());

// Finds exact matches only. A value that is merely close gives nullopt, and ShowUnits then falls
// back to the nearest entry.
template <class T, size_t N>
std::optional<size_t> IndexOf(const std::array<T, N>& table, T value) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return i;
  return std::nullopt;
}
constexpr std::array<int32_t, 7> kSnapAngles = {1, 5, 10, 30, 45, 90, 180};

// The table entry at slider position `f`, when `f` is one of the whole positions.
template <class T, size_t N>
const T* AtPosition(const std::array<T, N>& table, float f) {
  // Compared without rounding: 2.0 picks entry 2, while 2.5, -1 or a position past the end picks
  // none, and the callers then keep the old option.
  for (size_t i = 0; i < N; ++i)
    if (f == static_cast<float>(i)) return &table[i];
  return nullptr;
}

// The slider position of `value` in `table`: its own, or the nearest entry's when the option
// holds a value the table does not have.
template <class T, size_t N>
float PositionOf(const std::array<T, N>& table, T value) {
  size_t best = 0;
  // The strict comparison keeps the lower position on a tie: 20 is 10 away from both 10 and 30 in
  // kSnapAngles, and the result is position 2.
  for (size_t i = 1; i < N; ++i)
    if (std::fabs(static_cast<double>(table[i]) - static_cast<double>(value)) <
        std::fabs(static_cast<double>(table[best]) - static_cast<double>(value)))
      best = i;
  return static_cast<float>(best);
}

// Puts a slider's knob at `position` without calling its binding.
void ShowKnob(const Ref<SceneObject>& slider, float position) {
  if (SceneObject* o = slider.get())
    if (Slider* s = o->GetComponent<Slider>()) s->SetValueWithoutNotify(position);
}

}  // namespace

// --- creation and first frame ---

void MenuScript::Awake() {
  // Hidden as a whole until the first frame has set everything up.
  if (PanelGroup* g = canvasGroupHideEverything.get()) {
    // Alpha, raycasts and interaction are separate settings, so a transparent panel needs the
    // other two off as well if it is not to take presses.
    g->SetAlpha(0);
    g->SetBlocksRaycasts(false);
    g->SetInteractable(false);
  }
  SetActive(measureUI, true);
  SetActive(measureUIIcon, true);
  SetActive(settingsUI, false);
  SetActive(settingsUIIcon, false);
  SetActive(handTrackingUI, false);
  SetActive(measurementsUI, false);
}

void MenuScript::Start() {
  if (!settings) settings = Settings::Instance;
  if (!settings) Log("MenuScript: no Settings in the scene; the menu changes no option");
  if (!canvasGroup) Log("Please assign a canvas group to the canvas!");
  // A curve without keys has no shape to fade by, so a default from 0 to 1 takes its place before
  // FadeCanvas evaluates it.
  if (animationCurve.length() == 0) {
    Log("Animation curve not assigned: Create a default animation curve");
    animationCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  }
  if (engine().device().developmentBuild) SetActive(debugUI, true);
  if (PanelGroup* g = canvasGroup.get()) g->SetAlpha(0);

  colorKey = {GradientColorKey{Color(1, 0, 0, 1), 0}, GradientColorKey{Color(0, 0, 1, 1), 1}};
  alphaKey = {GradientAlphaKey{1, 0}, GradientAlphaKey{1, 1}};

  if (Settings* s = settings.get()) {
    // This comes before SetGridActive because it may replace a grid step that the current unit
    // system's table lacks; the text is then written from the corrected step.
    ShowUnits();
    SetGridActive(s->snapToGrid());
    // This also fills reactivateSnapAngleUI, so that the first change to a length mode restores
    // the stored choice and not the field's initial value.
    SetSnapToAngle(s->snapToAngles());
  }
  ShowSnappingSteps();

  showingSettings = false;
  // Opens the outer group only. The inner canvasGroup was set to alpha 0 above, so the menu itself
  // appears through a fade.
  if (PanelGroup* g = canvasGroupHideEverything.get()) {
    g->SetAlpha(1);
    g->SetBlocksRaycasts(true);
    g->SetInteractable(true);
  }
  RestorePassthroughStyle();
  TurnCanvas();
}

// --- every frame ---

void MenuScript::Update() {
  RefreshBattery();
  CheckPointer();
  TurnCanvas();
  Follow();
  ShowOrHide();
}

void MenuScript::TurnCanvas() {
  SceneObject* c = canvas.get();
  // The work is done only after a change of side, so the call in every frame normally ends here.
  if (!c || canvasTurnedRight_ == followingRight) return;
  const Quat turn = Quat::Euler(0, 0, followingRight ? canvasRollRight : canvasRollLeft);
  // The point the scene put the panel at, before any lift of an earlier turn.
  if (!canvasBase_) canvasBase_ = c->LocalPosition();
  canvasTurnedRight_ = followingRight;
  c->SetLocalRotation(turn);
  // The lift runs along the turned panel's own up direction: a roll of 90 degrees turns {0,
  // canvasLift, 0} into {-canvasLift, 0, 0}. Starting from the stored base keeps lifts from adding
  // up when the hands are swapped repeatedly.
  c->SetLocalPosition(*canvasBase_ + turn * Vec3{0, canvasLift, 0});
}

void MenuScript::RefreshBattery() {
  const float now = engine().Time().time;
  // The field `time` holds the moment after which the text is next due: a refresh at 12 s sets it
  // to 22, and calls up to then return at once.
  if (!(now > time)) return;
  time = now + 10;
  const Device& d = engine().device();
  SetText(batteryText, d.hasBattery ? d.name + " " +
                                          FormatFloat(d.batteryLevel * 100, d.decimalSeparator) +
                                          "% Battery"
                                    : d.name + " (no battery)");
}

// The flag and the hint visual change only on the frames in which the dominant ray starts or
// stops meeting a target.
void MenuScript::CheckPointer() {
  // Settings decides which ray counts, and without it neither the flag nor the hint visual is
  // touched.
  Settings* s = settings.get();
  if (!s) return;
  const RayLineVisual* visual =
      s->dominantHandRight() ? rightLineVisual.get() : leftLineVisual.get();
  if (visual && visual->ReticleShown()) {
    if (!lastUICheck) {
      s->SetDisplayingUIPointers(true);
      lastUICheck = true;
      ChangeVisualControllerMode(3);
    }
  } else if (lastUICheck) {
    s->SetDisplayingUIPointers(false);
    lastUICheck = false;
    // Puts back the visual that belongs to the current mode, which ChangeMeasuringMode stored, in
    // place of the menu's own visual 3.
    ChangeVisualControllerMode(lastControllerVisualBeforeMenu);
  }
  // Placed last and run on every frame, so the override wins over a false written just above.
  if (displayUIPointerOverride) s->SetDisplayingUIPointers(true);
}

void MenuScript::Follow() {
  const float dt = engine().Time().deltaTime;
  // The share of the remaining distance to cover in this frame: a followSpeed of 5 and a frame of
  // 0.02 s give 0.1, so the menu slows down as it nears the anchor.
  interpolation = followSpeed * dt;
  const Ref<SceneObject>& anchorRef =
      handTracking ? (followingRight ? rightHandAnchor : leftHandAnchor)
                   : (followingRight ? rightControllerAnchor : leftControllerAnchor);
  const SceneObject* anchor = anchorRef.get();
  // Without an anchor for this side and input kind the menu stays where it is.
  if (!anchor) return;
  // A long frame can give more than 1, which would carry the menu past its anchor: 5 * 0.3 s = 1.5
  // is cut to 1 and lands on it exactly.
  const float t = std::clamp(interpolation, 0.0f, 1.0f);
  SceneObject& self = object();
  const Vec3 current = self.Position();
  const Vec3 target = anchor->Position();
  position = {current.x + (target.x - current.x) * t, current.y + (target.y - current.y) * t,
              current.z + (target.z - current.z) * t};
  // A menu that has come to rest is left alone, so a still frame changes nothing a renderer
  // would have to redraw.
  if (!position.Identical(current)) self.SetPosition(position);
  // Unlike the position, which closes a share of the gap, the turn is limited to turningRate * dt
  // per frame, so a large difference takes proportionally longer.
  const Quat turned = Quat::RotateTowards(self.Rotation(), anchor->Rotation(), turningRate * dt);
  if (!turned.Identical(self.Rotation())) self.SetRotation(turned);
}

Direction MenuScript::WantedDirection() const {
  // Tested first because the roll below is read from a controller; with tracked hands the menu is
  // wanted at any angle.
  if (handTracking) return Direction::FadeIn;
  const SceneObject* controller = followingRight ? rightController.get() : leftController.get();
  if (!controller) return Direction::FadeOut;
  const float roll = controller->LocalRotation().EulerAngles().z;
  // The two ranges mirror each other, since 360 - 325 = 35 and 360 - 150 = 210, so either wrist
  // shows the menu with the same movement. They expect a roll from 0 to 360; a negative one would
  // count as hidden.
  const bool shown = followingRight ? roll >= 150 && roll <= 325 : roll >= 35 && roll <= 210;
  return shown ? Direction::FadeIn : Direction::FadeOut;
}

void MenuScript::ShowOrHide() {
  const Direction wanted = WantedDirection();
  const Direction opposite = wanted == Direction::FadeIn ? Direction::FadeOut : Direction::FadeIn;
  // The field fadeDirection names the fade that is running or was last run. Only a reversal goes
  // on from here, so a fade under way is not restarted on each frame.
  if (fadeDirection != opposite) return;
  // The old fade has to end first, or two sequences would write opposing alphas to the same group.
  StopSequence(fade_);
  fade_ = StartSequence(FadeCanvas(canvasGroup, wanted, fadingSpeed));
}

// Runs as a coroutine, one step per frame. The group is taken by value because the body goes on
// after the caller's argument may be gone.
Sequence MenuScript::FadeCanvas(Ref<PanelGroup> group, Direction direction, float duration) {
  fadeDirection = direction;
  const bool fadeOut = direction == Direction::FadeOut;
  const float start = engine().Time().time;
  const float end = start + duration;
  // Because of the <=, a duration of 0 still gets one pass, and that pass sets interaction and
  // raycasts to suit the final alpha.
  while (engine().Time().time <= end) {
    // A fade of no length is complete at once.
    const float t = duration > 0 ? (engine().Time().time - start) / duration : 1.0f;
    if (PanelGroup* g = group.get()) {
      // A fade out reads the same curve backwards: a quarter of the way through, t is 0.25 and the
      // curve is read at 0.75.
      g->SetAlpha(animationCurve.Evaluate(fadeOut ? 1 - t : t));
      // Below half alpha the menu takes no presses, so a mostly faded panel does not get in the
      // way of the ray.
      const bool reachable = g->alpha() >= 0.5f;
      g->SetInteractable(reachable);
      g->SetBlocksRaycasts(reachable);
    }
    co_await EndOfFrame();
  }
  // A frame seldom falls exactly on the end time, so the loop can stop just short; this sets the
  // curve's end value outright.
  if (PanelGroup* g = group.get()) g->SetAlpha(animationCurve.Evaluate(fadeOut ? 0.0f : 1.0f));
}

// --- modes and hint visuals ---

void MenuScript::ChangeMeasuringMode(const std::string& modeText) {
  const std::string mode = modeText;  // the argument may be currentMode itself
  currentMode = mode;

  // All three tools stop before one is started, so at most one measures afterwards, whichever mode
  // came before. A mode text that matches no branch below leaves them all off.
  OneDimension* tape = length.get();
  if (tape) {
    tape->EnableMeasuring(false);
    tape->multiOneDimension = false;
  }
  if (TwoDimension* a = area.get()) a->EnableMeasuring(false);
  if (AngleMeasure* a = angle.get()) a->EnableMeasuring(false);

  SetActive(angleCorrectionUI, false);
  // Turns snapping off without touching reactivateSnapAngleUI, which SetSnapToAngle would
  // overwrite. The user's choice thus outlives the modes that do not use it.
  ShowSnapToAngle(false);

  showingSettings = false;
  HideMeasurementsPage();
  SetActive(measureUI, true);
  SetActive(measureUIIcon, true);
  SetActive(settingsUI, false);
  SetActive(settingsUIIcon, false);
  SetActive(tutorialUI, false);
  SetActive(lengthMultiUI, false);

  if (mode == "length" || mode == "lengthMulti") {
    if (tape) tape->EnableMeasuring(true);
    SetActive(lengthMultiUI, true);
    // Brings back the remembered choice: with snapping on, going from length to area and back to
    // length ends with it on again.
    SetSnapToAngle(reactivateSnapAngleUI);
    SetActive(angleCorrectionUI, true);
    // Only stored here. CheckPointer shows it when the dominant ray leaves its target, so a mode
    // chosen by pointing at the menu keeps the menu's visual until then.
    lastControllerVisualBeforeMenu = 1;
    // Both length modes use the same tape, and this flag, cleared above, is what tells them apart.
    if (mode == "lengthMulti") {
      if (tape) tape->multiOneDimension = true;
      lastControllerVisualBeforeMenu = 2;
    }
  } else if (mode == "area") {
    if (TwoDimension* a = area.get()) a->EnableMeasuring(true);
    lastControllerVisualBeforeMenu = 2;
  } else if (mode == "angle") {
    if (AngleMeasure* a = angle.get()) a->EnableMeasuring(true);
    lastControllerVisualBeforeMenu = 1;
  } else if (mode == "tutorial") {
    // The tutorial works with the tape as well, but puts its own page in place of the measuring
    // page.
    if (tape) tape->EnableMeasuring(true);
    lastControllerVisualBeforeMenu = 0;
    SetActive(measureUI, false);
    SetActive(measureUIIcon, false);
    SetActive(tutorialUI, true);
  }
}

void MenuScript::ChangeVisualControllerMode(int32_t mode) {
  // Starts from the background alone and then adds one visual, so nothing from an earlier mode
  // stays visible.
  SetActive(controllersBackground, true);
  SetActive(controllers1, false);
  SetActive(controllers2, false);
  SetActive(controllersmenu, false);
  switch (mode) {
    case 0: SetActive(controllersBackground, false); break;
    case 1: SetActive(controllers1, true); break;
    case 2: SetActive(controllers2, true); break;
    case 3: SetActive(controllersmenu, true); break;
    default: break;  // the background alone
  }
}

void MenuScript::ToggleSettings() {
  showingSettings = !showingSettings;
  // The options may have changed while the page was hidden, so the knobs are set again each time
  // it opens.
  if (showingSettings) ShowSnappingSteps();
  HideMeasurementsPage();
  SetActive(measureUI, !showingSettings);
  SetActive(measureUIIcon, !showingSettings);
  SetActive(settingsUI, showingSettings);
  SetActive(settingsUIIcon, showingSettings);
  // Requested on opening and on closing alike, so changes made on the page are included when it is
  // closed with this toggle.
  engine().Store().RequestSave();
}

void MenuScript::ShowMeasurements() {
  // Without a measurements page in the scene the current page stays, as the lines below would
  // otherwise leave the menu empty.
  if (!measurementsUI) return;
  showingSettings = false;
  showingMeasurements = true;
  SetActive(measureUI, false);
  SetActive(measureUIIcon, true);
  SetActive(settingsUI, false);
  SetActive(settingsUIIcon, false);
  SetActive(measurementsUI, true);
}

void MenuScript::HideMeasurements() {
  // If another page is open there is nothing to close, and going on would put the measuring page
  // on top of it.
  if (!showingMeasurements) return;
  HideMeasurementsPage();
  SetActive(measureUI, true);
  SetActive(measureUIIcon, true);
}

// Leaves the choice of the next page to the caller, which is why HideMeasurements turns the
// measuring page on itself.
void MenuScript::HideMeasurementsPage() {
  showingMeasurements = false;
  SetActive(measurementsUI, false);
}

// --- dominant hand ---

void MenuScript::ChangeDominantHandRight() {
  ChangeMeasuringMode(currentMode);  // drops a measurement in progress
  // The menu rides on the other hand, leaving the dominant one free to point at it; only the
  // dominant hand's ray may then operate the UI.
  followingRight = false;
  if (RayPointer* r = leftRay.get()) r->SetUiInteraction(false);
  if (RayPointer* r = rightRay.get()) r->SetUiInteraction(true);
  if (Settings* s = settings.get()) s->SetDominantHand(true);
}

// Mirrors ChangeDominantHandRight, and the two must stay in step: Follow goes by followingRight
// while CheckPointer goes by the option, so side, rays and option have to change together.
void MenuScript::ChangeDominantHandLeft() {
  ChangeMeasuringMode(currentMode);
  followingRight = true;
  if (RayPointer* r = leftRay.get()) r->SetUiInteraction(true);
  if (RayPointer* r = rightRay.get()) r->SetUiInteraction(false);
  if (Settings* s = settings.get()) s->SetDominantHand(false);
}

// --- grid snapping ---

// A step slider acts when its value changes, so its knob has to stand at the current option for
// every other position to take at the first press.
void MenuScript::ShowSnappingSteps() {
  const Settings* s = settings.get();
  if (!s) return;
  ShowKnob(gridCorrectionSlider, PositionOf(GridSteps(), s->snapGridDistance()));
  ShowKnob(angleCorrectionSlider, PositionOf(kSnapAngles, s->snapAngle()));
}

// The same slider position means a different step in each unit system: position 2 is 0.1 m in
// metric units and the third entry of kImperialSteps in imperial ones. Without Settings the metric
// table is used.
const std::array<float, 6>& MenuScript::GridSteps() const {
  const Settings* s = settings.get();
  return s && UnitsOf(*s) == UnitSystem::Imperial ? kImperialSteps : kGridSteps;
}

void MenuScript::RefreshGridText(bool shown) {
  const Settings* s = settings.get();
  if (!shown || !s) {
    SetText(gridCorrectionText, "");
  } else if (UnitsOf(*s) == UnitSystem::Imperial) {
    SetText(gridCorrectionText, InchesText(SixteenthsOfInch(s->snapGridDistance())));
  } else {
    SetText(gridCorrectionText, FormatFloat(s->snapGridDistance(), engine().device().decimalSeparator) +
                                    s->snapToGridUnitLength());
  }
}

void MenuScript::ShowUnits() {
  Settings* s = settings.get();
  if (!s) return;
  const bool imperial = UnitsOf(*s) == UnitSystem::Imperial;
  const std::array<float, 6>& table = GridSteps();
  const std::array<float, 6>& other = imperial ? kGridSteps : kImperialSteps;
  // The step keeps its slider position in the other table.
  const float step = s->snapGridDistance();
  // A step already in the table is kept, so repeated calls change nothing. After a change from
  // metric to imperial, 0.25 is missing from the new table, is found at position 3 in the old one
  // and becomes entry 3 of the new; a step in neither table goes to the nearest entry.
  if (!IndexOf(table, step)) {
    const std::optional<size_t> at = IndexOf(other, step);
    s->SetSnapGridDistance(table[at ? *at : static_cast<size_t>(PositionOf(table, step))]);
  }
  const char* unit = imperial ? "in" : "m";
  if (s->snapToGridUnitLength() != unit) s->SetSnapToGridUnitLength(unit);
  // Text and knobs both read the step and its unit from Settings, so they are refreshed only after
  // those are settled.
  RefreshGridText(s->snapToGrid());
  ShowSnappingSteps();
}

void MenuScript::SetGridActive(bool b) {
  SetActive(gridCorrectionSlider, b);
  if (Settings* s = settings.get()) s->SetSnapToGrid(b);
  RefreshGridText(b);
}

void MenuScript::SetGridActiveSlider(float f) { SetGridActive(f == 1); }

void MenuScript::SetGridMeasurement(float f) {
  Settings* s = settings.get();
  if (!s) return;
  // In metric units position 3 stores 0.25. A position between two entries stores nothing, and the
  // text below then shows the step still in force.
  if (const float* step = AtPosition(GridSteps(), f)) s->SetSnapGridDistance(*step);
  s->SetSnapToGridUnitLength(UnitsOf(*s) == UnitSystem::Imperial ? "in" : "m");
  RefreshGridText(true);
}

// --- angle snapping ---

void MenuScript::RefreshAngleText(bool shown) {
  const Settings* s = settings.get();
  SetText(angleCorrectionText,
          shown && s ? FormatGeneral(s->snapAngle()) + s->snapAngleUnit() : "");
}

void MenuScript::ShowSnapToAngle(bool b) {
  SetActive(angleCorrectionSlider, b);
  if (Settings* s = settings.get()) s->SetSnapToAngles(b);
  RefreshAngleText(b);
}

void MenuScript::SetSnapToAngle(bool b) {
  ShowSnapToAngle(b);
  // The difference from ShowSnapToAngle: the choice is remembered here, so that
  // ChangeMeasuringMode can restore it on the way back to a length mode.
  reactivateSnapAngleUI = b;
}

void MenuScript::SetAngleActiveSlider(float f) { SetSnapToAngle(f == 1); }

void MenuScript::SetSnapAngle(float f) {
  Settings* s = settings.get();
  if (!s) return;
  // Position 4 stores 45; a position outside the table leaves the angle as it was.
  if (const int32_t* a = AtPosition(kSnapAngles, f)) s->SetSnapAngle(*a);
  RefreshAngleText(true);
}

// --- hand tracking ---

void MenuScript::ToggleHandTracking(bool b) {
  // Read by Follow, which changes to the hand anchors, and by WantedDirection, which then keeps
  // the menu shown at any roll.
  handTracking = b;
  // The settings and the list of measurements close in both directions; tracked hands get their
  // own page, and controllers get the measuring page back.
  HideMeasurementsPage();
  SetActive(measureUI, !b);
  SetActive(measureUIIcon, !b);
  SetActive(settingsUI, false);
  SetActive(settingsUIIcon, false);
  SetActive(handTrackingUI, b);
}

// --- description ---

Value MenuScript::colorKeyValue() const {
  Value v = Value::Array();
  for (const GradientColorKey& k : colorKey) {
    Value key = Value::Object();
    key.Set("color", Value::Colour(k.color));
    key.Set("time", Value::Float(k.time));
    v.Push(std::move(key));
  }
  return v;
}

Value MenuScript::alphaKeyValue() const {
  Value v = Value::Array();
  for (const GradientAlphaKey& k : alphaKey) {
    Value key = Value::Object();
    key.Set("alpha", Value::Float(k.alpha));
    key.Set("time", Value::Float(k.time));
    v.Push(std::move(key));
  }
  return v;
}

Value MenuScript::gradientValue() const {
  // Null tells a gradient that has not been set apart from one whose key lists are empty.
  if (!gradient) return Value::Null();
  Value v = Value::Object();
  Value colors = Value::Array();
  for (const GradientColorKey& k : gradient->colorKeys()) {
    Value key = Value::Object();
    key.Set("color", Value::Colour(k.color));
    key.Set("time", Value::Float(k.time));
    colors.Push(std::move(key));
  }
  Value alphas = Value::Array();
  for (const GradientAlphaKey& k : gradient->alphaKeys()) {
    Value key = Value::Object();
    key.Set("alpha", Value::Float(k.alpha));
    key.Set("time", Value::Float(k.time));
    alphas.Push(std::move(key));
  }
  v.Set("colorKeys", std::move(colors));
  v.Set("alphaKeys", std::move(alphas));
  return v;
}

Value MenuScript::animationCurveValue() const {
  Value v = Value::Array();
  // Tangents are included because time and value alone do not fix the curve's shape between two
  // keys.
  for (const Keyframe& k : animationCurve.keys()) {
    Value key = Value::Object();
    key.Set("time", Value::Float(k.time));
    key.Set("value", Value::Float(k.value));
    key.Set("inTangent", Value::Float(k.inTangent));
    key.Set("outTangent", Value::Float(k.outTangent));
    v.Push(std::move(key));
  }
  return v;
}

HS_DEFINE_COMPONENT(MenuScript)
void MenuScript::Declare(ClassBuilder<MenuScript>& c) {
  // The curve, the two key lists and the gradient go through the functions above, which build
  // nested values for them; the remaining fields are named directly.
  c.HS_FIELD(followingRight)
      .HS_FIELD(rightController)
      .HS_FIELD(leftController)
      .HS_FIELD(rightControllerAnchor)
      .HS_FIELD(leftControllerAnchor)
      .HS_FIELD(rightHandAnchor)
      .HS_FIELD(leftHandAnchor)
      .HS_FIELD(position)
      .HS_FIELD(followSpeed)
      .HS_FIELD(turningRate)
      .HS_FIELD(interpolation)
      .HS_FIELD(canvasGroup)
      .HS_FIELD(canvasGroupHideEverything)
      .Field("animationCurve", &Self::animationCurveValue)
      .HS_FIELD(fadingSpeed)
      .HS_FIELD(fadeDirection)
      .HS_FIELD(canvas)
      .HS_FIELD(canvasRollRight)
      .HS_FIELD(canvasRollLeft)
      .HS_FIELD(canvasLift)
      .HS_FIELD(time)
      .HS_FIELD(batteryText)
      .HS_FIELD(currentMode)
      .HS_FIELD(length)
      .HS_FIELD(area)
      .HS_FIELD(angle)
      .HS_FIELD(showingSettings)
      .HS_FIELD(measureUI)
      .HS_FIELD(measureUIIcon)
      .HS_FIELD(settingsUI)
      .HS_FIELD(settingsUIIcon)
      .HS_FIELD(lengthMultiUI)
      .HS_FIELD(tutorialUI)
      .HS_FIELD(handTrackingUI)
      .HS_FIELD(debugUI)
      .HS_FIELD(measurementsUI)
      .HS_FIELD(showingMeasurements)
      .HS_FIELD(handTracking)
      .HS_FIELD(settings)
      .HS_FIELD(leftRay)
      .HS_FIELD(rightRay)
      .HS_FIELD(leftLineVisual)
      .HS_FIELD(rightLineVisual)
      .HS_FIELD(lastUICheck)
      .HS_FIELD(displayUIPointerOverride)
      .HS_FIELD(controllersBackground)
      .HS_FIELD(controllers1)
      .HS_FIELD(controllers2)
      .HS_FIELD(controllersmenu)
      .HS_FIELD(lastControllerVisualBeforeMenu)
      .HS_FIELD(gridCorrectionText)
      .HS_FIELD(gridCorrectionSlider)
      .HS_FIELD(angleCorrectionText)
      .HS_FIELD(angleCorrectionSlider)
      .HS_FIELD(angleCorrectionUI)
      .HS_FIELD(reactivateSnapAngleUI)
      .HS_FIELD(passthroughLayer)
      .HS_FIELD(colorPicker1)
      .HS_FIELD(colorPicker2)
      .HS_FIELD(colorPicker3)
      .HS_FIELD(enableEdge)
      .HS_FIELD(brightness)
      .HS_FIELD(contrast)
      .HS_FIELD(posterize)
      .HS_FIELD(passthroughEdgeTitleEnabled)
      .HS_FIELD(passthroughEdgeTitleDisabled)
      .HS_FIELD(passthroughEdgeColor)
      .HS_FIELD(passthroughEdgeSlider)
      .Field("colorKey", &Self::colorKeyValue)
      .Field("alphaKey", &Self::alphaKeyValue)
      .Field("gradient", &Self::gradientValue)
      .HS_FIELD(passthroughContrast)
      .HS_FIELD(passthroughBrightness)
      .HS_FIELD(passthroughPosterize);
  c.HS_OP(ChangeMeasuringMode)
      .HS_OP(ChangeVisualControllerMode)
      .HS_OP(ToggleSettings)
      .HS_OP(ChangeDominantHandRight)
      .HS_OP(ChangeDominantHandLeft)
      .HS_OP(SetGridActive)
      .HS_OP(SetGridActiveSlider)
      .HS_OP(SetGridMeasurement)
      .HS_OP(SetSnapToAngle)
      .HS_OP(SetAngleActiveSlider)
      .HS_OP(SetSnapAngle)
      .HS_OP(ToggleHandTracking)
      .HS_OP(ShowMeasurements)
      .HS_OP(HideMeasurements)
      .HS_OP(SetContrast)
      .HS_OP(SetBrightness)
      .HS_OP(SetPosterize)
      .HS_OP(SetPassthroughEdge)
      .HS_OP(SetPassthroughEdgeColor)
      .HS_OP(SetFirstColor)
      .HS_OP(SetSecondColor)
      .HS_OP(SetBuiltInPassthroughGradient)
      .HS_OP(SetPassthrough);
}

}  // namespace hs
