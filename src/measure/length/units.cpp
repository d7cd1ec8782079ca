/*
 * Reads the unit system out of the settings and picks the matching steps and texts. Metric steps
 * pass through unchanged, imperial ones first move to the nearest imperial step, and the labels
 * and snapping hand the unit system on to the shared length functions.
 */
#include "measure/length/units.h"

#include "settings/settings.h"

namespace hs {

UnitSystem UnitsOf(const Settings& s) { return UnitSystemNamed(s.unitSystem()); }

float RulerSpacing(const Settings& s) {
  const float spacing = s.distanceBetweenMeasurementPoints();
  return UnitsOf(s) == UnitSystem::Imperial ? ImperialStepNear(spacing) : spacing;
}

// The imperial text is built from the same adjusted spacing that RulerSpacing returns, so the
// labels agree with it.
std::string RulerMarkText(int32_t k, const Settings& s) {
  if (UnitsOf(s) == UnitSystem::Imperial) return ImperialMarkText(k, RulerSpacing(s));
  return MarkText(k, s.measurementUnitLength());
}

float DistanceSnapStep(const Settings& s) {
  const float step = s.snapDistance();
  return UnitsOf(s) == UnitSystem::Imperial ? ImperialStepNear(step) : step;
}

float SnapToStep(float value, float step, const Settings& s) {
  return FloatExtensions::ToNearestMultiple(value, step, ROUNDING::CLOSEST, UnitsOf(s));
}

std::string LengthLabel(float metres, const Settings& s, std::string_view sep) {
  return LengthText(metres, s.measurementUnitCalculation(), s.measurementUnitLength(), sep,
                    UnitsOf(s));
}

std::string AreaLabel(float squareMetres, const Settings& s, std::string_view sep) {
  return AreaText(squareMetres, s.measurementUnitArea(), sep, UnitsOf(s));
}

}  // namespace hs
