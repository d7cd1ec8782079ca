// Snapping a number to a multiple of a step, and the texts of lengths, areas and ruler marks.
//
// All snapping of the length tools (angles, distances, the grid) goes through ToNearestMultiple;
// every shown length and every ruler mark label is made by LengthText and MarkText, every area
// label by AreaText. Metric texts and steps are the system's own; the imperial ones (feet,
// inches and sixteenths, square feet) come with the `unitSystem` option.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hs {

// Direction of the snap. Stored as a 32-bit integer; any value other than UP and DOWN behaves as
// CLOSEST.
enum class ROUNDING : int32_t {
  UP = 0,       // next multiple towards +infinity
  DOWN = 1,     // next multiple towards -infinity
  CLOSEST = 2,  // nearest multiple, an exact half to the even multiple
};

// The units labels are shown in and steps are chosen from ("metric", the default, or
// "imperial").
enum class UnitSystem : int32_t { Metric = 0, Imperial = 1 };
// "imperial" names the imperial units; any other text the metric ones.
UnitSystem UnitSystemNamed(std::string_view name);
const char* UnitSystemName(UnitSystem u);

// The imperial steps, in metres: 1/16", 1/8", 1/4", 1/2", 1", 1 ft (an inch is 0.0254 m).
constexpr std::array<float, 6> kImperialSteps = {0.0015875f, 0.003175f, 0.00635f,
                                                 0.0127f,    0.0254f,   0.3048f};
// The imperial step nearest to `metres` (the smaller of two as near).
float ImperialStepNear(float metres);

class FloatExtensions {
 public:
  // Whole-number step (angles in degrees): n × multiple, n from value ÷ multiple in single
  // precision. A multiple of zero or below returns value unchanged.
  static float ToNearestMultiple(float value, int32_t multiple, ROUNDING roundTowards);

  // Decimal step (metres): value and multiple are first brought to whole hundredths (value × 100
  // to 7 significant digits, then to the nearest whole number, halves away from zero), so that
  // steps such as 0.05 or 0.25 divide exactly; the result is (B × n) ÷ 100 with B the step in
  // hundredths. A multiple that is no whole hundredth after that (zero, negative, below 0.005,
  // NaN) or too large to be scaled returns value unchanged, and so does a value too large to be
  // scaled (or NaN).
  static float ToNearestMultiple(float value, float multiple, ROUNDING roundTowards);

  // Imperial step (metres): value and multiple are first brought to whole sixteenths of an inch
  // (metres ÷ 0.0254 × 16 in double precision, to the nearest whole number, halves away from
  // zero), so that the imperial steps divide exactly; n comes from their quotient by the mode
  // as above, and the result is the metres of n × the step in sixteenths. A multiple that is no
  // whole sixteenth after that (below 1/32") or not finite returns value unchanged, and so does
  // a value that is not finite.
  static float ToNearestImperialMultiple(float value, float multiple, ROUNDING roundTowards);

  // The decimal form in metric units, the imperial form in imperial ones.
  static float ToNearestMultiple(float value, float multiple, ROUNDING roundTowards,
                                 UnitSystem units) {
    return units == UnitSystem::Imperial ? ToNearestImperialMultiple(value, multiple, roundTowards)
                                         : ToNearestMultiple(value, multiple, roundTowards);
  }
};

// Text of a length in metres: unitCalculation × length in single precision, rounded to 2 decimals
// (halves to the even hundredth), in the general decimal form with `sep`, then " " and the unit:
// 1.5 -> "1.5 m", 2 -> "2 m".
std::string LengthText(float length, float unitCalculation, const std::string& unit,
                       std::string_view sep);
inline std::string LengthText(float length, float unitCalculation, const std::string& unit,
                              char sep) {
  return LengthText(length, unitCalculation, unit, std::string_view(&sep, 1));
}

// In imperial units a length reads in feet and inches to the nearest sixteenth of an inch
// (5' 3 7/16", 7 1/4", 6'; FeetAndInchesText), whatever the unit text; metric as above.
std::string LengthText(float length, float unitCalculation, const std::string& unit,
                       std::string_view sep, UnitSystem units);

// Text of an area in square metres: rounded to 2 decimals (halves to the even hundredth), in the
// general decimal form with `sep`, directly followed by the unit ("1.5m2"). In imperial units
// the area in square feet with exactly two decimals, a space and "ft²" ("12.34 ft²").
std::string AreaText(float area, const std::string& unitArea, std::string_view sep,
                     UnitSystem units);

// Text of a ruler mark: the index in plain decimal directly followed by the unit ("3m", "0cm").
std::string MarkText(int index, const std::string& unit);
// Text of the imperial ruler mark `index` at marks `spacing` metres apart (an imperial step):
// the mark's distance from the start as a length reads (1', 2', 1' 6", 3/4"), and the start mark
// 0' on a ruler of whole feet, 0" on one of inches.
std::string ImperialMarkText(int64_t index, float spacing);

}  // namespace hs
