// What the scene holds for the room's measurements as a whole: the two more clear buttons and the
// way to the measurements page on the measure page, the measurements page itself (its rows, the
// buttons to older and newer ones, "Export" and "Back"), the mark that highlights a measurement,
// and the settings page's switches for keeping measurements and for imperial units.
#pragma once

#include "app/hand_menu.h"
#include "platform/core/engine.h"
#include "platform/core/template.h"

namespace hs {

class MeasurementOptions;
class MeasurementsPage;

// A mark where a highlighted measurement stands: a glowing ball with a short beam above it.
Template HighlightTemplate();

struct MeasurementControls {
  Ref<SceneObject> page;            // "HandMenu/Canvas/Measurements", hidden at start
  MeasurementsPage* list;           // on `owner`, fed with the page's rows
  MeasurementOptions* options;      // on "HandMenu/Canvas/Settings/KeepMeasurements"
};
// Adds the buttons, the page and the switches to the hand menu; the page's component goes on
// `owner`, which stays active while the page is hidden (the mark follows the list either way).
MeasurementControls BuildMeasurementControls(Engine& e, HandMenuParts& menu, SceneObject* owner);

}  // namespace hs
