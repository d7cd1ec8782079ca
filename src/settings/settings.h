// The options hub: every user option with its construction default, written through to the
// preference store by its setter, with one change event per persisted option.
//
// It also runs the start-up (startup.cpp): before its first frame it locks the tools and hides
// the hand menu; a first run (no "tutorialComplete" stored) then shows the disclaimer and, when
// the device is offline, the connection warning, and hands over to the tutorial; a later run
// shows only the warning when needed and releases the hand menu and the tools.
//
// `Settings::Instance` names the live hub from its creation on; every other component reads
// the options directly and changes them only through the operations below.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/core/sequence.h"
#include "settings/prefs_codec.h"
#include "settings/setting.h"

namespace hs {

class CanvasFaderScript;
class OneDimension;
class RayLineVisual;
class SceneObject;
class Tutorial;
class TwoDimension;

// What the start-up shows, hides and releases, raised as it happens (for a host's report).
enum class StartupStep : int32_t {
  DisclaimerShown,
  DisclaimerHidden,
  ConnectionWarningShown,
  ConnectionWarningHidden,
  TutorialStarted,      // the first-run notices are over: the tutorial begins
  HeadsetPanelHidden,
  ToolsReleased,        // a later run: the hand menu is shown and the tools take clicks
  TutorialPanelHidden,  // the tutorial was quit or closed
};

class Settings : public Component {
  HS_COMPONENT(Settings)
 public:
  static Ref<Settings> Instance;

  void Awake() override;
  // The start-up: locks the tools, hides the hand menu, then runs CheckTutorial.
  void Start() override;

  // --- options (read-only outside this class) ---
  const std::string& measuringMode() const { return measuringMode_; }
  float distanceBetweenMeasurementPoints() const { return distanceBetweenMeasurementPoints_; }
  const std::string& measurementUnitLength() const { return measurementUnitLength_; }
  const std::string& measurementUnitArea() const { return measurementUnitArea_; }
  float measurementUnitCalculation() const { return measurementUnitCalculation_; }
  bool snapToAngles() const { return snapToAngles_; }
  int32_t snapAngle() const { return snapAngle_; }
  const std::string& snapAngleUnit() const { return snapAngleUnit_; }
  bool snapToDistance() const { return snapToDistance_; }
  float snapDistance() const { return snapDistance_; }
  bool snapToGrid() const { return snapToGrid_; }
  float snapGridDistance() const { return snapGridDistance_; }
  const std::string& snapToGridUnitLength() const { return snapToGridUnitLength_; }
  bool dominantHandRight() const { return dominantHandRight_; }
  bool displayingUIPointers() const { return displayingUIPointers_; }
  bool showMeasurementsFlat() const { return showMeasurementsFlat_; }
  bool playMusic() const { return playMusic_; }
  float passthroughContrast() const { return passthroughContrast_; }
  float passthroughBrightness() const { return passthroughBrightness_; }
  float passthroughPosterize() const { return passthroughPosterize_; }
  bool passthroughEdgeEnabled() const { return passthroughEdgeEnabled_; }
  Color passthroughEdge() const { return passthroughEdge_; }
  const std::array<Color, 2>& passthroughGradient() const { return passthroughGradient_; }
  bool yourBool() const { return yourBool_; }
  // 1 while the dominant measuring tip stands where its controller's ray meets the room's
  // surfaces, 0 (the default) while it stays at the controller.
  int32_t tipsOnSurfaces() const { return tipsOnSurfaces_; }
  // 1 while every fixed or finished measurement is kept in the room across runs (saved as it is
  // fixed, removed as it is cleared, rebuilt at the next start), 0 (the default) while none is.
  int32_t keepMeasurements() const { return keepMeasurements_; }
  // The units labels read in and steps are chosen from: "metric" (the default) or "imperial".
  const std::string& unitSystem() const { return unitSystem_; }

  // --- persisting setters: option, store write, event ---
  void SetPlayMusic(bool b);
  void SetSnapToAngles(bool b);
  void SetSnapAngle(int32_t angle);
  void SetSnapToGrid(bool b);
  void SetSnapGridDistance(float distance);
  void SetSnapToGridUnitLength(const std::string& s);
  // 0 or 1 (any other number counts as 1); stored under "tipsOnSurfaces" and restored at
  // creation, raising tipsOnSurfacesUpdated.
  void SetTipsOnSurfaces(int32_t on);
  // 0 or 1 (any other number counts as 1); stored under "keepMeasurements" and restored at
  // creation, raising keepMeasurementsUpdated.
  void SetKeepMeasurements(int32_t on);
  // "imperial", or "metric" for any other text; stored under "unitSystem" and restored at
  // creation, raising unitSystemUpdated.
  void SetUnitSystem(const std::string& s);

  // --- passthrough style: stored through the codec (which saves); getters read the store ---
  void SetPassthroughContrast(float f);
  void SetPassthroughBrightness(float f);
  void SetPassthroughPosterize(float f);
  void SetPassthroughEdgeEnabled(bool b);
  void SetPassthroughEdge(Color color);
  // Only the keys 0 and 1 exist; any other changes nothing and returns false.
  bool SetPassthroughGradient(int key, Color color);
  float GetPassthroughContrast() const;
  float GetPassthroughBrightness() const;
  float GetPassthroughPosterize() const;
  bool GetPassthroughEdgeEnabled() const;
  Color GetPassthroughEdge() const;
  Color GetPassthroughGradient(int key) const;

  // --- unpersisted state ---
  void SetDominantHand(bool right) { dominantHandRight_ = right; }
  void SetDisplayingUIPointers(bool b) { displayingUIPointers_ = b; }

  // --- codec ---
  Boxed LoadPrefs(const std::string& type, const std::string& key) const;
  bool SetPrefs(const std::string& type, const std::string& key, const Boxed& value);

  // --- start-up ---
  // Fades out the tutorial panel, and 1.5 s later the headset panel when it still shows.
  void HideTutorialMenu();
  Event<StartupStep> startupEvents;

  // --- maintenance ---
  // In a development build: deletes every key and saves. Otherwise nothing.
  void ClearPrefs();
  void SaveYourBool();
  void SetYourBool(bool b) { yourBool_ = b; }

  // --- change events ---
  ChangeEvent distanceBetweenMeasurementPointsUpdated, measurementUnitUpdated, snapToAnglesUpdated,
      snapAngleUpdated, snapToDistanceUpdated, snapDistanceUpdated, snapToGridUpdated,
      snapGridDistanceUpdated, measuringModeUpdated, snapToGridUnitLengthUpdated,
      playMusicUpdated, passthroughGradientUpdated, passthroughEdgeUpdated,
      passthroughEdgeEnabledUpdated, passthroughBrightnessUpdated, passthroughContrastUpdated,
      passthroughPosterizeUpdated;
  ChangeEvent tipsOnSurfacesUpdated, keepMeasurementsUpdated, unitSystemUpdated;

  // --- scene references ---
  Ref<OneDimension> oneD;
  Ref<TwoDimension> twoD;
  Ref<SceneObject> handMenu;
  Ref<Tutorial> tutorial;
  Ref<CanvasFaderScript> disclaimerFaderScript, internetConnectionWarningFaderScript,
      headsetFaderScript, tutorialFaderScript;
  Ref<RayLineVisual> leftRayLineVisual, rightRayLineVisual;
  // The record filled from the scene configuration: (type, key, default), built at creation.
  struct SettingSpec { std::string type, name; Boxed defaultValue; };
  std::optional<SettingSpec> newTestSettingSpec;
  Setting newTestSetting;

 private:
  friend struct SettingsTestAccess;
  void LoadSettingsFromPrefs();
  void CreateNewPrefs();
  void SetMeasuringMode(const std::string& s);
  void SetDistanceBetweenMeasurementPoints(float distance);
  void SetMeasurementUnit(const std::string& s);
  void SetSnapToDistance(bool b);
  void SetSnapDistance(float distance);
  PrefStore& store() const;
  // Start-up (startup.cpp).
  void CheckTutorial();
  void RunTutorial();
  Sequence DisplayDisclaimer();
  Sequence SkipTutorial();
  Sequence HideTutorial();

  std::string measuringMode_ = "1d";
  float distanceBetweenMeasurementPoints_ = 1.0f;
  std::string measurementUnitLength_ = "m";
  std::string measurementUnitArea_ = "m2";
  float measurementUnitCalculation_ = 1.0f;
  bool snapToAngles_ = false;
  int32_t snapAngle_ = 45;
  std::string snapAngleUnit_ = "\u00B0";
  bool snapToDistance_ = false;
  float snapDistance_ = 1.0f;
  bool snapToGrid_ = false;
  float snapGridDistance_ = 1.0f;
  std::string snapToGridUnitLength_ = "m";
  bool dominantHandRight_ = true;
  bool displayingUIPointers_ = false;
  bool showMeasurementsFlat_ = true;
  bool playMusic_ = true;
  float passthroughContrast_ = 0.454f;
  float passthroughBrightness_ = 0.157f;
  float passthroughPosterize_ = 0.169f;
  bool passthroughEdgeEnabled_ = true;
  Color passthroughEdge_{0.211f, 0.258f, 0.007f, 0.459f};
  std::array<Color, 2> passthroughGradient_{Color{0.125f, 0.019f, 0.035f, 1},
                                            Color{0.992f, 0.478f, 0.027f, 1}};
  bool yourBool_ = false;
  int32_t tipsOnSurfaces_ = 0;
  int32_t keepMeasurements_ = 0;
  std::string unitSystem_ = "metric";
};

}  // namespace hs
