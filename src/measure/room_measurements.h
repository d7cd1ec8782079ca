// Every measurement in the room as the user finds it listed: the fixed tapes, the finished chains
// (their segments and total), the finished areas and the fixed angles, each with a name, what it
// measures (metres, square metres or degrees), what its label shows and its points. The tools
// keep the measurements; this component follows their events and their lists, and serves the
// measurements page, the exports and the dumps.
//
// While `Settings.keepMeasurements` is on it keeps them across runs in the platform's measurement
// store, in the room's reference space (the world): every change (a measurement fixed or
// finished, a clear) is saved once, after the tools' late step of the frame it happened in, and
// the next start rebuilds what was kept, in place, through the tools' restore paths (which raise
// no events). Switching the option on keeps what stands in the room; switching it off keeps
// nothing any more.
//
// The kept value:
//   {"version": 1, "counts": {"tape": 2, "chain": 1, "angle": 1},
//    "measurements": [{"id": 1, "kind": "tape", "name": "Tape 1", "value": 1.5,
//                      "points": [[x, y, z], [x, y, z]]},
//                     {"id": 4, "kind": "chain", "name": "Chain 1", "value": 2,
//                      "points": [press points..., end], "facing": [x, y, z],
//                      "segments": [{"id": 2, "value": 1, "points": [start, end]}...]},
//                     {"id": 5, "kind": "area", "name": "New Area Measurement 1", ...},
//                     {"id": 6, "kind": "angle", "name": "Angle 1", "value": 90,
//                      "points": [first arm's end, vertex, second arm's end]}]}
// oldest first; every geometric fact is a point, so that a host can move a measurement with one
// rigid transform of its points (the chain's label faces `facing`).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "measure/measurement.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/maths/math.h"
#include "platform/reflection/fields.h"

namespace hs {

class AngleMeasure;
class OneDimension;
class Settings;
class TwoDimension;

class RoomMeasurements : public Component {
  HS_COMPONENT(RoomMeasurements)
 public:
  void Start() override;
  void LateUpdate() override;

  Ref<Settings> settings;  // Settings.Instance when not set in the scene
  Ref<OneDimension> oneDimension;
  Ref<TwoDimension> twoDimension;
  Ref<AngleMeasure> angleMeasure;

  struct Entry {
    int64_t id = 0;  // unique in the room and across kept runs; a later one has a larger id
    MeasurementKind kind = MeasurementKind::Tape;  // Tape, Chain, Area or Angle
    std::string name;
    float value = 0;    // metres (tapes, chains), square metres (areas), degrees (angles)
    std::string label;  // what its label shows
    std::vector<Vec3> points;
    Ref<SceneObject> object;  // the tape, the chain's label, the area, the angle
    Vec3 centre;              // where it stands: its label (chains, areas), else its points' mean
  };
  // Every measurement in the room, newest first.
  std::vector<Entry> List();
  // "m", "m2" or "deg": the unit of an entry's value.
  static const char* UnitOf(MeasurementKind kind);

  // --- what the scene wires to the tools' and the options' events ---
  void OnMeasurement(const MeasurementEvent& e);
  // A clear removed measurements.
  void OnCleared();
  // keepMeasurements changed.
  void OnKeepChanged();

  // Raised once the list may have changed, which `version` counts.
  uint64_t version() const { return version_; }

  // Saves what is due at once (the hosts call it when the app ends or goes to the background);
  // false when the store refused, with the reason in the debug log.
  bool SaveNow();
  // What is kept: the value above for the room as it stands.
  Value Kept();
  // Rebuilds the measurements of a kept value (one the check accepts) in place.
  void Restore(const Value& kept);
  // Whether `kept` has the shape above (null counts as nothing kept); false with the fault.
  static bool CheckKept(const Value& kept, std::string* fault);

 private:
  // What the tools' lists do not hold of a measurement.
  struct Meta {
    int64_t id = 0;
    MeasurementKind kind = MeasurementKind::Tape;  // a chain's segment is a ChainSegment
    std::string name;
    float value = 0;
    std::vector<Vec3> points;
    Ref<SceneObject> object;
  };
  Meta* MetaOf(const SceneObject* o);
  Meta& Add(MeasurementKind kind, const Ref<SceneObject>& object, std::string name, float value,
            std::vector<Vec3> points, int64_t id = 0);
  // The next name of a tape, chain or angle ("Tape 3").
  std::string NextName(MeasurementKind kind);
  void Changed();
  bool Keeping() const;
  // A save is due: a change while keeping, or the option switched.
  bool Due() const;

  std::unordered_map<uint64_t, Meta> meta_;  // by object id
  int64_t nextId_ = 1;
  int64_t tapes_ = 0, chains_ = 0, angles_ = 0;  // names given so far
  uint64_t version_ = 0;
  bool dirty_ = false;      // something changed since the last save
  bool keepChanged_ = false;
  std::string saveError_;   // the last save's fault, said once
};

}  // namespace hs
