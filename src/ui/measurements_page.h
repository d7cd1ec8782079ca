// The hand menu's measurements page: every measurement in the room, newest first, a row each
// (name, kind, what its label shows), a few rows at a time with buttons to the older and newer
// ones; a press on a row highlights that measurement in the room (a mark where it stands, until
// another row is pressed, the same row again, or the measurement is gone), and "Export" asks the
// host for the list as files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/room_measurements.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/reflection/fields.h"

namespace hs {

class TextLabel;

class MeasurementsPage : public Component {
  HS_COMPONENT(MeasurementsPage)
 public:
  void Start() override;
  // Refreshes the rows when the list changed.
  void LateUpdate() override;

  // --- set in the scene ---
  Ref<RoomMeasurements> measurements;
  std::vector<Ref<SceneObject>> rows;     // the row buttons, top first
  std::vector<Ref<TextLabel>> rowTexts;   // their captions
  Ref<TextLabel> countText;               // how many there are, or that there are none
  Template highlightTemplate;             // the mark on a highlighted measurement
  Ref<SceneObject> highlight;             // made at first use

  // --- state ---
  int32_t firstRow = 0;      // the list's index (newest first) of the top row
  int64_t highlighted = 0;   // the id of the highlighted measurement; 0 for none
  std::string highlightedName;

  // --- operations (bound to the page's controls) ---
  // Highlights the measurement of row `row` (from 0 at the top); again on the same row: none.
  void Highlight(int32_t row);
  void ShowOlder();
  void ShowNewer();
  // Asks the host for the list as files (the scene hands this on to the host).
  void Export();
  ChangeEvent exportRequested;

 private:
  void Refresh();
  void PlaceHighlight(const std::vector<RoomMeasurements::Entry>& list);
  uint64_t shownVersion_ = 0;
  bool shown_ = false;
  std::vector<int64_t> rowIds_;  // the id of each row's measurement
};

}  // namespace hs
