// What the measuring tools tell whoever listens (the simulator's reporter, a host): a
// measurement started, was fixed, finished or discarded. Raised in code, never stored.
//
//   tape           started, fixed, discarded
//   chain segment  started, fixed (the grip or the finishing trigger), discarded
//   chain          started, finished, discarded
//   area           started (first point), finished (closed), discarded
//   angle          started (first point), fixed (third point), discarded
#pragma once

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/maths/math.h"

namespace hs {

class SceneObject;

enum class MeasurementKind { Tape, ChainSegment, Chain, Area, Angle };
enum class MeasurementPhase { Started, Fixed, Finished, Discarded };

// "tape", "chain segment", "chain", "area", "angle".
const char* KindName(MeasurementKind k);
// "started", "fixed", "finished", "discarded".
const char* PhaseName(MeasurementPhase p);

struct MeasurementEvent {
  MeasurementKind kind;
  MeasurementPhase phase;
  Ref<SceneObject> object;  // the measurement's object; none once it is discarded
  std::string name;         // a name the user sees beside the label (areas), else empty
  std::string label;        // what its label shows when fixed or finished, else empty
  // When fixed or finished: what it measures (metres, square metres or degrees) and its points
  // (a tape or segment: start and end; a chain: its press points and its end; an area: its
  // outline; an angle: the end of the first arm, the vertex, the end of the second arm).
  float value = 0;
  std::vector<Vec3> points = {};
};

using MeasurementEvents = Event<MeasurementEvent>;

// One line as the user reads it: "tape fixed: 1.5 m", "area finished: New Area Measurement 1:
// 3m2", "tape discarded".
std::string MeasurementLine(MeasurementKind kind, const std::string& state, const std::string& name,
                            const std::string& label);
inline std::string MeasurementLine(const MeasurementEvent& e) {
  return MeasurementLine(e.kind, PhaseName(e.phase), e.name, e.label);
}

}  // namespace hs
