/*
 * Turns measurement kinds and phases into words and joins them with a name and a label into one
 * line of text.
 */
#include "measure/measurement.h"

namespace hs {

const char* KindName(MeasurementKind k) {
  switch (k) {
    case MeasurementKind::Tape:
      return "tape";
    case MeasurementKind::ChainSegment:
      return "chain segment";
    case MeasurementKind::Chain:
      return "chain";
    case MeasurementKind::Area:
      return "area";
    case MeasurementKind::Angle:
      return "angle";
  }
  // Reached only by a value outside the enumerators, since the switch returns for each of them.
  return "measurement";
}

const char* PhaseName(MeasurementPhase p) {
  switch (p) {
    case MeasurementPhase::Started:
      return "started";
    case MeasurementPhase::Fixed:
      return "fixed";
    case MeasurementPhase::Finished:
      return "finished";
    case MeasurementPhase::Discarded:
      return "discarded";
  }
  return "changed";
}

// An empty name or label is left out together with its separator, so an unnamed tape gets one
// colon, not two.
std::string MeasurementLine(MeasurementKind kind, const std::string& state, const std::string& name,
                            const std::string& label) {
  std::string out = std::string(KindName(kind)) + " " + state;
  if (!name.empty()) out += ": " + name;
  if (!label.empty()) out += ": " + label;
  return out;
}

}  // namespace hs
