// The scene configuration: builds the whole start-up scene (camera rig, measuring tips,
// settings, tools), its templates and clips, and the binding registry of public operations.
#pragma once

#include <functional>
#include <memory>

#include "measure/measurement.h"
#include "platform/bindings.h"
#include "platform/engine.h"
#include "platform/value.h"

namespace hs {

class Settings;
class OneDimension;
class MeasurePoints;
class TwoDimension;
class AngleMeasure;
class MenuScript;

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
  Ref<SceneObject> head;
  Ref<SceneObject> leftController, rightController;
  Ref<SceneObject> leftTip, rightTip;

  // Whether the user's dominant hand is the right one now (the options hub's choice).
  bool DominantHandRight() const;
  // Calls `listener` for every measurement event of every tool.
  void OnMeasurement(const std::function<void(const MeasurementEvent&)>& listener);
};

// Builds the scene into `engine` (every creation call done before it returns).
std::unique_ptr<App> BuildApp(Engine& engine);

// What the user sees: every tape, chain, area and angle with what its labels show.
Value MeasurementsView(const App& app);
// Every option of the settings hub by its name.
Value SettingsView(const App& app);
// The scene at this frame as the simulator's reports and the browser's test hook show it:
// {"label", "frame", "time", "measurements", "settings", "components" (the system's), "objects"
// (every object's description), "audio", "passthrough", "store", "log" (the lines written since
// the last dump)}.
Value DumpView(const App& app, const std::string& label);

}  // namespace hs
