// The scene configuration: builds the whole start-up scene (camera rig, measuring tips,
// settings, tools), its templates and clips, and the binding registry of public operations.
#pragma once

#include <functional>
#include <memory>

#include "measure/measurement.h"
#include "platform/reflection/bindings.h"
#include "platform/core/engine.h"
#include "platform/reflection/value.h"

namespace hs {

class Settings;
class OneDimension;
class MeasurePoints;
class TwoDimension;
class AngleMeasure;
class MenuScript;
class MusicPlayer;
class PanelGroup;
class Tutorial;
class SurfaceTipsSwitch;
class RoomPlanesView;
class RoomMeasurements;
class MeasurementsPage;
class MeasurementOptions;

struct App {
  explicit App(Engine& e) : engine(&e), bindings(e.bindings()) {}
  Engine* engine;
  // The engine's registry, filled by the scene configuration.
  Bindings& bindings;
  Ref<Settings> settings;
  Ref<OneDimension> oneDimension;
  Ref<TwoDimension> twoDimension;
  Ref<AngleMeasure> angleMeasure;
  Ref<MeasurePoints> measurePoints;
  Ref<MenuScript> menu;
  Ref<Tutorial> tutorial;
  Ref<MusicPlayer> music;
  Ref<SurfaceTipsSwitch> surfaceTips;  // the settings page's switch of tips on surfaces
  Ref<RoomPlanesView> roomPlanes;      // the room's planes, shown faintly from the debug panel
  Ref<RoomMeasurements> measurements;  // every measurement in the room, kept across runs on request
  Ref<MeasurementsPage> measurementsPage;      // the hand menu's list of them
  Ref<MeasurementOptions> measurementOptions;  // the settings page's keep and units switches
  // The panel groups of the first run's panels, which their faders fade.
  struct Notices {
    Ref<PanelGroup> headset, disclaimer, connectionWarning, tutorial, playTutorial;
  } notices;
  Ref<SceneObject> head;
  Ref<SceneObject> leftController, rightController;
  Ref<SceneObject> leftTip, rightTip;

  // Whether the user's dominant hand is the right one now (the options hub's choice).
  bool DominantHandRight() const;
  // Calls `listener` for every measurement event of every tool.
  void OnMeasurement(const std::function<void(const MeasurementEvent&)>& listener);
  // Calls `listener` with a line for each step of the start-up, the tutorial and the music, as
  // it happens ("disclaimer shown", "tutorial step 3: Measure a length", "music paused: ...").
  void OnStory(const std::function<void(const std::string&)>& listener);
  // Calls `listener` whenever the user asks for the measurements as files ("Export").
  void OnExport(const std::function<void()>& listener);
  // Keeps at once what is due to be kept of the measurements (a host calls it when the app ends
  // normally or goes to the background, as it saves the preference store); false when the
  // measurement store refused (said in the debug log).
  bool SaveMeasurements();
};

// Whether a value read back from the measurement store is one the app can rebuild measurements
// from (null: nothing kept); false with the fault. A host keeps a text that fails aside.
bool CheckKeptMeasurements(const Value& kept, std::string* fault);

// The room's measurements as files, one row or item a measurement, newest first: a CSV text
// (UTF-8 with a byte order mark, RFC 4180: every text in double quotes, lines ending CR LF;
// columns name, kind, value (metres, square metres or degrees), unit ("m", "m2", "deg"), label
// (what it shows), points (a JSON list of [x, y, z])), and the same list as JSON:
// {"measurements": [{"id", "name", "kind", "value", "unit", "label", "points"}...]}.
std::string MeasurementsCsv(const App& app);
std::string MeasurementsJson(const App& app);
// That list as a value (the dump's "measurements"."list").
Value MeasurementList(const App& app);

// Builds the scene into `engine` (every creation call done before it returns).
std::unique_ptr<App> BuildApp(Engine& engine);

// What the user sees: every tape, chain, area and angle with what its labels show.
Value MeasurementsView(const App& app);
// The room's surfaces: [{"id", "kind" ("plane" or "mesh"), "label" (null when none)}...].
Value RoomView(const Room& room);
// Every option of the settings hub by its name.
Value SettingsView(const App& app);
// The first run as the user sees it: {"notices": {"headset", "disclaimer", "connectionWarning",
// "tutorial", "playTutorial"} (each panel's opacity, 0 to 1), "handMenu" (shown), "toolsTakeClicks"
// {"tape", "area"}, "tutorial" {"step", "section" (the heading shown, or null),
// "nextStepEnabled", "areaPoints"}, "music" {"text", "playing", "track"}}.
Value FirstRunView(const App& app);
// The scene at this frame as the simulator's reports and the browser's test hook show it:
// {"label", "frame", "time", "seed" (of the random generator, which a script's "seed" replays),
// "measurements", "settings", "firstRun", "room", "components" (the system's), "objects"
// (every object's description), "audio", "passthrough", "store", "log" (the lines written since
// the last dump)}, written straight into `out`.
void WriteDump(const App& app, const std::string& label, ValueSink& out);

}  // namespace hs
