#include "measure/length/float_extensions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/maths/format.h"

namespace hs {

namespace {

// Nearest integer of a single-precision quotient, an exact half to the even neighbour. Away
// from ties this is floor(q + 0.5) / ceil(q - 0.5) evaluated in single precision, including the
// rounding of that sum.
float NearestInteger(float q) {
  const float i = std::trunc(q);
  const float f = q - i;  // exact; carries the sign of q
  if (q >= 0.0f && f == 0.5f) return std::fmod(i, 2.0f) == 0.0f ? i : i + 1.0f;
  if (q < 0.0f && f == -0.5f) return std::fmod(i, 2.0f) == 0.0f ? i : i - 1.0f;
  if (q >= 0.0f) {
    const float up = q + 0.5f;
    return std::floor(up);
  }
  const float down = q - 0.5f;
  return std::ceil(down);
}

float Snap(float q, ROUNDING roundTowards) {
  switch (roundTowards) {
    case ROUNDING::UP:
      return std::ceil(q);
    case ROUNDING::DOWN:
      return std::floor(q);
    default:
      return NearestInteger(q);
  }
}

// x as a whole number the way it reads when written with no fraction digits: first taken to 7
// significant decimal digits, then to the nearest whole number with halves away from zero. The
// two steps differ from a single rounding just below a half (12.4999995 reads 13).
float WholeFrom7Digits(float x) {
  if (!std::isfinite(x) || x == 0.0f) return x;
  // d.dddddde±x: the 7 significant digits of |x|, correctly rounded. Only the digits and the
  // exponent are read, so the locale's decimal point does not matter.
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(x)));
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return x;
  long long digits = 0;
  int count = 0;
  int pos = 0;
  for (; pos < n && buf[pos] != 'e'; ++pos) {
    if (buf[pos] >= '0' && buf[pos] <= '9') {
      digits = digits * 10 + (buf[pos] - '0');
      ++count;
    }
  }
  if (count != 7 || pos >= n) return x;
  const int exponent = std::atoi(buf + pos + 1);
  // |x| = digits × 10^(exponent - 6).
  const int shift = 6 - exponent;
  double whole;
  if (shift <= 0) {
    whole = static_cast<double>(digits) * std::pow(10.0, -shift);
  } else if (shift > 7) {
    whole = 0.0;  // below 0.1
  } else {
    long long scale = 1;
    for (int k = 0; k < shift; ++k) scale *= 10;
    long long q = digits / scale;
    if ((digits % scale) * 2 >= scale) ++q;
    whole = static_cast<double>(q);
  }
  const float result = static_cast<float>(whole);
  return x < 0.0f ? -result : result;
}

}  // namespace

UnitSystem UnitSystemNamed(std::string_view name) {
  return name == "imperial" ? UnitSystem::Imperial : UnitSystem::Metric;
}

const char* UnitSystemName(UnitSystem u) { return u == UnitSystem::Imperial ? "imperial" : "metric"; }

float ImperialStepNear(float metres) {
  float best = kImperialSteps[0];
  for (float step : kImperialSteps)
    if (std::fabs(step - metres) < std::fabs(best - metres)) best = step;
  return best;
}

float FloatExtensions::ToNearestMultiple(float value, int32_t multiple, ROUNDING roundTowards) {
  if (multiple <= 0) return value;
  const float m = static_cast<float>(multiple);
  const float q = value / m;
  const float n = Snap(q, roundTowards);
  return n * m;
}

float FloatExtensions::ToNearestMultiple(float value, float multiple, ROUNDING roundTowards) {
  const float scaledValue = value * 100.0f;
  const float scaledMultiple = multiple * 100.0f;
  const float a = WholeFrom7Digits(scaledValue);
  const float b = WholeFrom7Digits(scaledMultiple);
  if (!std::isfinite(a) || !(b > 0.0f) || std::isinf(b)) return value;
  const float q = a / b;
  const float n = Snap(q, roundTowards);
  const float hundredths = b * n;
  return hundredths / 100.0f;
}

float FloatExtensions::ToNearestImperialMultiple(float value, float multiple,
                                                ROUNDING roundTowards) {
  // Whole sixteenths of an inch, halves away from zero; the products stay far inside the range
  // where doubles are whole numbers for every float a scene can hold.
  auto sixteenths = [](float metres) { return std::round(static_cast<double>(metres) / 0.0254 * 16.0); };
  if (!std::isfinite(value) || !std::isfinite(multiple)) return value;
  const double a = sixteenths(value), b = sixteenths(multiple);
  if (!(b > 0)) return value;
  const double q = a / b;
  double n;
  switch (roundTowards) {
    case ROUNDING::UP: n = std::ceil(q); break;
    case ROUNDING::DOWN: n = std::floor(q); break;
    default: n = RoundHalfEven(q, 0); break;
  }
  return static_cast<float>(b * n / 16.0 * 0.0254);
}

std::string LengthText(float length, float unitCalculation, const std::string& unit,
                       std::string_view sep, UnitSystem units) {
  if (units != UnitSystem::Imperial) return LengthText(length, unitCalculation, unit, sep);
  const float v = unitCalculation * length;
  if (!std::isfinite(v)) return FormatGeneral(static_cast<double>(v), sep) + " " + unit;
  return FeetAndInchesText(SixteenthsOfInch(static_cast<double>(v)));
}

std::string AreaText(float area, const std::string& unitArea, std::string_view sep,
                     UnitSystem units) {
  if (units != UnitSystem::Imperial) return FormatRounded(static_cast<double>(area), 2, sep) + unitArea;
  constexpr double kSquareMetresPerSquareFoot = 0.3048 * 0.3048;
  return FormatFixed(static_cast<double>(area) / kSquareMetresPerSquareFoot, 2, sep) + " ft\u00B2";
}

std::string ImperialMarkText(int64_t index, float spacing) {
  const int64_t step = SixteenthsOfInch(static_cast<double>(spacing));
  if (index == 0) return step % 192 == 0 ? "0'" : "0\"";
  return FeetAndInchesText(index * step);
}

std::string LengthText(float length, float unitCalculation, const std::string& unit,
                       std::string_view sep) {
  const float v = unitCalculation * length;
  return FormatRounded(static_cast<double>(v), 2, sep) + " " + unit;
}

std::string MarkText(int index, const std::string& unit) { return std::to_string(index) + unit; }

}  // namespace hs
