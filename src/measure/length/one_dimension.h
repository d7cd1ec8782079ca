// The tape-measure tool, with its chain (multi-segment) mode.
//
// While enabled it watches the dominant controller after all per-frame work: the index
// trigger starts a tape at the dominant measuring point, the tape follows that point (snapped
// to distance and angle steps when snapping is on), its labels show the length, a tick marks
// each change of length, a second trigger press fixes it, the lower face button discards it.
// In chain mode the grip ends a segment and starts the next, and a total label floats at the
// chain's centre.
#pragma once

#include <memory>
#include <vector>

#include "measure/length/float_extensions.h"
#include "measure/length/measure_size_visual.h"
#include "measure/measurement.h"
#include "platform/services/audio.h"
#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"

namespace hs {

class Settings;
class InnerSection;
enum class Hand;

class OneDimension : public Component {
  HS_COMPONENT(OneDimension)
 public:
  void Start() override;
  void LateUpdate() override;

  // --- set in the scene ---
  Ref<SceneObject> leftController, rightController;
  Template tapeTemplate;
  Ref<AudioPlayer> soundEffectAudioSource;
  Ref<SceneObject> anglesCalc;
  Template multiEditVisualTemplate;
  Ref<SceneObject> followCamera;

  // --- values ---
  bool enable = true;
  bool multiOneDimension = false;
  bool canClick = true;
  float soundEffectBetweenDistance = 0.01f;
  float soundEffectWaitTime = 0.07f;
  bool forceRightTrigger = false, forceRightGrip = false, forceRightAButton = false;
  // What the ruler marks of all its tapes and segments may take (shared with their visuals).
  std::shared_ptr<RulerBounds> rulerBounds = std::make_shared<RulerBounds>();

  // --- working state ---
  Ref<Settings> settings;
  std::vector<Ref<SceneObject>> tapes;
  Ref<SceneObject> currentlyEditing;
  Ref<MeasureSizeVisual> currentlyEditingMeasureSizeVisual;
  Ref<SceneObject> currentlyEditingCylinderTransform;
  Vec3 initialPoint;
  Vec3 lastFinal;
  float lastDistanceLength = 0;
  float lastDistanceTime = 0;

  // --- chain state ---
  bool currentlyEditingMulti = false;
  std::vector<Vec3> multiPoints;
  Vec3 multiStop;
  Vec3 multiSsum, multiCenter;
  Ref<SceneObject> currentMultiEditVisual;
  Ref<InnerSection> currentMultiEditMeasureSizeVisual;
  float currentMultiEditDistance = 0;
  float currentMultiEditFullDistance = 0;
  std::vector<Ref<SceneObject>> multiEditVisuals;
  std::vector<Ref<SceneObject>> allMultiEditVisuals;
  // Every chain's label with its press points, open or finished, for reports: the working lists
  // above forget a chain's points when it finishes.
  struct ChainRecord {
    Ref<SceneObject> label;
    std::vector<Vec3> points;
    std::vector<Ref<SceneObject>> segments;
  };
  std::vector<ChainRecord> chainRecords;

  // Started, fixed, finished and discarded tapes, chain segments and chains.
  MeasurementEvents measurementEvents;
  // Raised by ClearTapes and ClearMultiTapes once they have removed what they clear.
  ChangeEvent measurementsCleared;

  // --- operations ---
  void EnableMeasuring(bool b);
  void EnableMultiMeasuring(bool b) { multiOneDimension = b; }
  void ClearTapes();
  void ClearMultiTapes();
  void StartMeasure(bool leftHand);
  void UpdateTape(SceneObject* tape, Vec3 initial, Vec3 final);
  void UpdateDistanceLabel(SceneObject* canvas, float distance);
  void UpdateMultiMeasurement(Vec3 final);
  Vec3 GetMultiCenter();

  // --- kept measurements: rebuilt in place from their points, raising no event ---
  // A fixed tape from `start` to `end` (after angle snapping) showing `distance` (after distance
  // snapping); listed in `tapes` as a fixed one is.
  SceneObject* RestoreTape(Vec3 start, Vec3 end, float distance);
  struct KeptSegment {
    Vec3 start, end;
    float distance = 0;
  };
  // A finished chain: its segments (each as RestoreTape builds it) and its total label showing
  // `total`, at the mean of `pressPoints` and `stop` as a finished chain's label stands, turned
  // upright towards `facing`; listed in `tapes`, `allMultiEditVisuals` and `chainRecords` as a
  // finished chain is. Returns the label.
  SceneObject* RestoreChain(const std::vector<Vec3>& pressPoints, Vec3 stop,
                            const std::vector<KeptSegment>& segments, float total, Vec3 facing);
  // The segments of the chain whose label is `label` (none when it is no chain's).
  const ChainRecord* ChainOf(const SceneObject* label) const;

 private:
  // Returns false when the frame step ends at once (after a cancel).
  bool ChainStep();
  bool Pressed(uint32_t button, Hand hand) const;
  Hand DominantHand() const;
  SceneObject* DominantPoint() const;
  void DiscardChain();
  // A new tape at `start`, its cylinder shown at near-zero length and its start and end marks
  // made, listed in `tapes`.
  SceneObject* NewTape(Vec3 start);
  // Puts a tape's cylinder and end labels between `initial` and `final`, its labels showing
  // `distance`.
  void PlaceTape(SceneObject* tape, Vec3 initial, Vec3 final, float distance);
  // The tape or segment being stretched is fixed where the last stretch left it.
  void RaiseFixed(MeasurementKind kind);
  // Where the tape being stretched ends and the length it shows, as the last stretch left them.
  Vec3 editingEnd_;
  float editingDistance_ = 0;
  const std::string& LengthTextOf(float distance) const;
  struct LengthTextCache {
    bool valid = false;
    float distance = 0, calculation = 0;
    std::string unit, separator, text;
    UnitSystem units = UnitSystem::Metric;
  };
  mutable LengthTextCache lengthText_;
  // The tape or segment being stretched is dropped (destroyed by the caller or already gone).
  void RaiseDiscardedTape();
  void Raise(MeasurementKind kind, MeasurementPhase phase, const Ref<SceneObject>& object,
             std::string label = {}, float value = 0, std::vector<Vec3> points = {});
  // What the end label of a tape shows.
  static std::string TapeLabel(const SceneObject* tape);
  std::string ChainTotal() const;
  Ref<SceneObject> discardedRaised_;
};

}  // namespace hs
