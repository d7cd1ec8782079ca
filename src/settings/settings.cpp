/*
 * Holds the user's options in members and copies changes to the engine's preference store. Awake
 * restores from a store that was set up before or seeds a new one, then applies a few choices kept
 * under their own keys. After that, a typical persisting setter changes the member, writes the
 * store and raises its event, in that order, so a listener finds the new value in both places.
 * Plain options write to the store directly, while passthrough options go through SetPrefs, whose
 * codec also requests a save.
 */
#include "settings/settings.h"

#include <cmath>

#include "measure/area/two_dimension.h"
#include "measure/length/one_dimension.h"
#include "platform/core/engine.h"
#include "platform/drawing/pointer.h"
#include "platform/services/headset.h"
#include "tutorial/tutorial.h"
#include "ui/canvas_fader_script.h"

namespace hs {

Ref<Settings> Settings::Instance;

// Const, yet it hands out a mutable store: the store is reached through the engine and is no
// member, so the const getters can use it too.
PrefStore& Settings::store() const { return engine().Store(); }

void Settings::Awake() {
  Instance = this;  // a later hub replaces an earlier one
  // Only the presence of "firstStart" counts, not its number; CreateNewPrefs writes it, so a later
  // creation on the same store takes the loading branch.
  if (store().HasKey("firstStart")) {
    LoadSettingsFromPrefs();
  } else {
    CreateNewPrefs();
  }
  // A stored choice of tips on surfaces holds from the start (without an event: nothing has
  // changed for anyone listening).
  if (store().HasKey("tipsOnSurfaces")) tipsOnSurfaces_ = store().GetInt("tipsOnSurfaces") != 0 ? 1 : 0;
  // CreateNewPrefs does not write this key, so until SetKeepMeasurements has stored a choice the
  // member keeps its default of 0.
  if (store().HasKey("keepMeasurements"))
    keepMeasurements_ = store().GetInt("keepMeasurements") != 0 ? 1 : 0;
  // Any stored text but "imperial" falls back to "metric", the same rule as SetUnitSystem, so the
  // member holds one of these two words.
  if (store().HasKey("unitSystem"))
    unitSystem_ = store().GetString("unitSystem") == "imperial" ? "imperial" : "metric";
  // Built here rather than at declaration because the constructor reads the store at once, and may
  // write the default to it.
  if (newTestSettingSpec)
    newTestSetting = Setting(store(), newTestSettingSpec->type, newTestSettingSpec->name,
                             newTestSettingSpec->defaultValue);
}

void Settings::LoadSettingsFromPrefs() {
  SetMeasuringMode(store().GetString("measuringMode"));
  // Going through the setter writes the same value back and raises playMusicUpdated while Awake is
  // still running.
  SetPlayMusic(store().GetInt("playMusic") != 0);
}

// Writes the members' construction defaults straight to the store, bypassing the setters, so no
// change events are raised while seeding.
void Settings::CreateNewPrefs() {
  PrefStore& s = store();
  s.SetFloat("distanceBetweenMeasurementPoints", distanceBetweenMeasurementPoints_);
  s.SetInt("snapToAngles", snapToAngles_ ? 1 : 0);
  s.SetInt("snapAngle", snapAngle_);
  s.SetInt("snapToDistance", snapToDistance_ ? 1 : 0);
  s.SetFloat("snapDistance", snapDistance_);
  s.SetInt("snapToGrid", snapToGrid_ ? 1 : 0);
  s.SetFloat("snapGridDistance", snapGridDistance_);
  // The stored hand follows the headset; the option in memory keeps its default.
  s.SetInt("dominantHandRight", engine().headset().dominantHand == Handedness::Right ? 1 : 0);
  s.SetInt("playMusic", playMusic_ ? 1 : 0);
  s.SetInt("firstStart", 1);
}

void Settings::SetMeasuringMode(const std::string& s) {
  // The tools exclude each other: "1d" enables one and disables the other, "2d" the reverse, and
  // other text leaves both flags alone. Each reference is tested first, so a scene may lack either
  // tool.
  if (s == "1d") {
    if (oneD) oneD->enable = true;
    if (twoD) twoD->enable = false;
  } else if (s == "2d") {
    if (oneD) oneD->enable = false;
    if (twoD) twoD->enable = true;
  }
  store().SetString("measuringMode", s);
  measuringModeUpdated.Invoke();
}

void Settings::SetPlayMusic(bool b) {
  // There is no equality check, so setting the current value again still writes the store and
  // raises the event.
  playMusic_ = b;
  store().SetInt("playMusic", b ? 1 : 0);
  playMusicUpdated.Invoke();
}

void Settings::SetDistanceBetweenMeasurementPoints(float distance) {
  distanceBetweenMeasurementPoints_ = distance;
  // The display unit follows the size of the distance: 0.5 floors to 0 and gives "cm", while 1.0
  // and 2.5 give "m". The distance itself is not rescaled.
  measurementUnitLength_ = std::floor(distance) < 1.0f ? "cm" : "m";
  store().SetFloat("distanceBetweenMeasurementPoints", distance);
  distanceBetweenMeasurementPointsUpdated.Invoke();
}

void Settings::SetMeasurementUnit(const std::string& s) {
  // Holds until the next SetDistanceBetweenMeasurementPoints, which picks "cm" or "m" from the
  // distance again.
  measurementUnitLength_ = s;
  store().SetString("measurementUnit", s);
  measurementUnitUpdated.Invoke();
}

void Settings::SetSnapToAngles(bool b) {
  snapToAngles_ = b;
  store().SetInt("snapToAngles", b ? 1 : 0);
  snapToAnglesUpdated.Invoke();
}

void Settings::SetSnapAngle(int32_t angle) {
  snapAngle_ = angle;
  // The angle is stored as passed, with no clamping or wrapping.
  store().SetInt("snapAngle", angle);
  snapAngleUpdated.Invoke();
}

void Settings::SetSnapToDistance(bool b) {
  snapToDistance_ = b;
  store().SetInt("snapToDistance", b ? 1 : 0);
  snapToDistanceUpdated.Invoke();
}

void Settings::SetSnapDistance(float distance) {
  snapDistance_ = distance;
  store().SetFloat("snapDistance", distance);
  snapDistanceUpdated.Invoke();
}

void Settings::SetSnapToGrid(bool b) {
  snapToGrid_ = b;
  store().SetInt("snapToGrid", b ? 1 : 0);
  snapToGridUpdated.Invoke();
}

void Settings::SetSnapGridDistance(float distance) {
  snapGridDistance_ = distance;
  store().SetFloat("snapGridDistance", distance);
  snapGridDistanceUpdated.Invoke();
}

void Settings::SetSnapToGridUnitLength(const std::string& s) {
  // Changes just the unit text; snapGridDistance_ keeps its number and is not converted.
  snapToGridUnitLength_ = s;
  store().SetString("snapToGridUnitLength", s);
  snapToGridUnitLengthUpdated.Invoke();
}

void Settings::SetTipsOnSurfaces(int32_t on) {
  tipsOnSurfaces_ = on != 0 ? 1 : 0;
  store().SetInt("tipsOnSurfaces", tipsOnSurfaces_);
  tipsOnSurfacesUpdated.Invoke();
}

void Settings::SetKeepMeasurements(int32_t on) {
  keepMeasurements_ = on != 0 ? 1 : 0;
  store().SetInt("keepMeasurements", keepMeasurements_);
  keepMeasurementsUpdated.Invoke();
}

void Settings::SetUnitSystem(const std::string& s) {
  unitSystem_ = s == "imperial" ? "imperial" : "metric";
  // Stores the normalised member, not the argument: "Imperial" with a capital is saved as
  // "metric".
  store().SetString("unitSystem", unitSystem_);
  unitSystemUpdated.Invoke();
}

// --- passthrough style ---

void Settings::SetPassthroughContrast(float f) {
  passthroughContrast_ = f;
  // f is boxed as a float, which matches the "float" tag; a double would not match and the codec
  // would refuse it.
  SetPrefs("float", "passthroughContrast", f);
  passthroughContrastUpdated.Invoke();
}

void Settings::SetPassthroughBrightness(float f) {
  passthroughBrightness_ = f;
  SetPrefs("float", "passthroughBrightness", f);
  passthroughBrightnessUpdated.Invoke();
}

void Settings::SetPassthroughPosterize(float f) {
  passthroughPosterize_ = f;
  SetPrefs("float", "passthroughPosterize", f);
  passthroughPosterizeUpdated.Invoke();
}

void Settings::SetPassthroughEdgeEnabled(bool b) {
  passthroughEdgeEnabled_ = b;
  SetPrefs("bool", "passthroughEdgeEnabled", b);
  passthroughEdgeEnabledUpdated.Invoke();
}

void Settings::SetPassthroughEdge(Color color) {
  passthroughEdge_ = color;
  SetPrefs("color", "passthroughEdge", color);
  passthroughEdgeUpdated.Invoke();
}

bool Settings::SetPassthroughGradient(int key, Color color) {
  // Checked before the cast to size_t, where -1 would turn into a huge index past the two-element
  // array.
  if (key < 0 || key > 1) return false;
  passthroughGradient_[static_cast<size_t>(key)] = color;
  SetPrefs("color", "passthroughGradient" + std::to_string(key), color);
  passthroughGradientUpdated.Invoke();
  return true;
}

// These getters read the store, not the members. CreateNewPrefs writes no passthrough keys, so
// before a setter has run they do not report construction defaults such as the 0.454 contrast.
float Settings::GetPassthroughContrast() const { return store().GetFloat("passthroughContrast"); }
float Settings::GetPassthroughBrightness() const { return store().GetFloat("passthroughBrightness"); }
float Settings::GetPassthroughPosterize() const { return store().GetFloat("passthroughPosterize"); }
bool Settings::GetPassthroughEdgeEnabled() const { return store().GetInt("passthroughEdgeEnabled") != 0; }
Color Settings::GetPassthroughEdge() const { return prefs::ReadColor(store(), "passthroughEdge"); }
Color Settings::GetPassthroughGradient(int key) const {
  // Takes any key without a range check; one that was never written, such as 5, reads as
  // transparent black.
  return prefs::ReadColor(store(), "passthroughGradient" + std::to_string(key));
}

// --- codec ---

Boxed Settings::LoadPrefs(const std::string& type, const std::string& key) const {
  return prefs::Load(store(), type, key);
}

// Touches the store alone: no option member changes and no event is raised, so the passthrough
// setters do both themselves.
bool Settings::SetPrefs(const std::string& type, const std::string& key, const Boxed& value) {
  return prefs::Store(store(), type, key, value);
}

void Settings::ClearPrefs() {
  // Members keep their current values after the wipe; with "firstStart" gone, the next hub created
  // on this store seeds it again.
  if (!engine().device().developmentBuild) return;
  store().DeleteAll();
  store().RequestSave();
}

void Settings::SaveYourBool() {
  store().SetInt("yourBool", yourBool_ ? 1 : 0);
  yourBool_ = store().GetInt("yourBool") != 0;
}

HS_DEFINE_COMPONENT(Settings)
void Settings::Declare(ClassBuilder<Settings>& c) {
  // Where HS_SETTER names a setter, that setter also writes the store and raises an event, except
  // SetDominantHand, which changes just the member.
  c.HS_FIELD(measuringMode)
      .HS_FIELD(distanceBetweenMeasurementPoints).HS_SETTER(SetDistanceBetweenMeasurementPoints)
      .HS_FIELD(measurementUnitLength)
      .HS_FIELD(measurementUnitArea)
      .HS_FIELD(measurementUnitCalculation)
      .HS_FIELD(snapToAngles).HS_SETTER(SetSnapToAngles)
      .HS_FIELD(snapAngle).HS_SETTER(SetSnapAngle)
      .HS_FIELD(snapAngleUnit)
      .HS_FIELD(snapToDistance)
      .HS_FIELD(snapDistance)
      .HS_FIELD(snapToGrid).HS_SETTER(SetSnapToGrid)
      .HS_FIELD(snapGridDistance).HS_SETTER(SetSnapGridDistance)
      .HS_FIELD(snapToGridUnitLength).HS_SETTER(SetSnapToGridUnitLength)
      .HS_FIELD(dominantHandRight).HS_SETTER(SetDominantHand)
      .HS_FIELD(displayingUIPointers)
      .HS_FIELD(showMeasurementsFlat)
      .HS_FIELD(playMusic).HS_SETTER(SetPlayMusic)
      .HS_FIELD(passthroughContrast).HS_SETTER(SetPassthroughContrast)
      .HS_FIELD(passthroughBrightness).HS_SETTER(SetPassthroughBrightness)
      .HS_FIELD(passthroughPosterize).HS_SETTER(SetPassthroughPosterize)
      .HS_FIELD(passthroughEdgeEnabled).HS_SETTER(SetPassthroughEdgeEnabled)
      .HS_FIELD(passthroughEdge)
      .HS_FIELD(passthroughGradient)
      .HS_FIELD(yourBool)
      .HS_FIELD(tipsOnSurfaces).HS_SETTER(SetTipsOnSurfaces)
      .HS_FIELD(keepMeasurements).HS_SETTER(SetKeepMeasurements)
      .HS_FIELD(unitSystem).HS_SETTER(SetUnitSystem)
      .HS_FIELD(oneD)
      .HS_FIELD(twoD)
      .HS_FIELD(handMenu)
      .HS_FIELD(tutorial)
      .HS_FIELD(disclaimerFaderScript)
      .HS_FIELD(internetConnectionWarningFaderScript)
      .HS_FIELD(headsetFaderScript)
      .HS_FIELD(tutorialFaderScript)
      .HS_FIELD(leftRayLineVisual)
      .HS_FIELD(rightRayLineVisual);
  // ClearPrefs tests for a development build itself, so it can be listed here unconditionally.
  c.HS_OP(ClearPrefs).HS_OP(HideTutorialMenu);
}

}  // namespace hs
