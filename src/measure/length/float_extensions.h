// Snapping a number to a multiple of a step, and the texts of lengths and ruler marks.
//
// All snapping of the length tools (angles, distances, the grid) goes through ToNearestMultiple;
// every shown length and every ruler mark label is made by LengthText and MarkText.
#pragma once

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

// Text of a ruler mark: the index in plain decimal directly followed by the unit ("3m", "0cm").
std::string MarkText(int index, const std::string& unit);

}  // namespace hs
