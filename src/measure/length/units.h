// What the options say about units, for the tools, their ruler marks and the menu: the unit
// system of `Settings.unitSystem`, and the steps and texts that follow from it. Metric units keep
// the options as they are; imperial ones read lengths in feet and inches, areas in square feet,
// and take their steps from the imperial steps (float_extensions.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "measure/length/float_extensions.h"

namespace hs {

class Settings;

UnitSystem UnitsOf(const Settings& s);

// The spacing of the ruler marks: distanceBetweenMeasurementPoints, or in imperial units the
// imperial step nearest to it (a foot at the default metre).
float RulerSpacing(const Settings& s);
// The label of ruler mark `k` (0: the start mark).
std::string RulerMarkText(int32_t k, const Settings& s);
// The step distance snapping snaps a tape's length to: snapDistance, or in imperial units the
// imperial step nearest to it (a foot at the default metre).
float DistanceSnapStep(const Settings& s);
// A coordinate or a length snapped to the nearest multiple of `step` in the options' units.
float SnapToStep(float value, float step, const Settings& s);

// The label of a length in metres (tapes, segments, chain totals) and of an area in square
// metres, in the options' units.
std::string LengthLabel(float metres, const Settings& s, std::string_view sep);
std::string AreaLabel(float squareMetres, const Settings& s, std::string_view sep);

}  // namespace hs
