// Text of shown numbers.
//
// Every number the system shows goes through these helpers so that labels, panels and debug
// texts agree on one format. They are built on snprintf (floating-point std::to_chars is not
// available on every toolchain we ship with) and do not depend on the C locale: whatever decimal
// point snprintf writes is replaced with the separator the caller asks for.
#pragma once

#include <string>
#include <string_view>

namespace hs {

// General decimal form of v: at most 15 significant digits, no trailing zeros, no thousands
// separators, no forced fraction digits, `decimalSeparator` between the whole and the fraction
// digits (1.5 -> "1.5", 2 -> "2", 1.5 with ',' -> "1,5"). Zero of either sign writes "0".
// Magnitudes of 1e15 and above or below 1e-4 use an exponent ("1E+15", "1E-05"); non-finite
// values write "NaN", "Infinity" and "-Infinity".
std::string FormatGeneral(double v, std::string_view decimalSeparator = ".");
inline std::string FormatGeneral(double v, char decimalSeparator) {
  return FormatGeneral(v, std::string_view(&decimalSeparator, 1));
}

// v reduced to `decimals` decimal places: v × 10^decimals is taken to the nearest integer, an
// exact half to the even neighbour, and divided back. The tie rule does not depend on the current
// floating-point rounding mode. Values that already have no digits beyond that place (including
// infinities) come back unchanged, NaN stays NaN. Negative `decimals` round to tens, hundreds...
double RoundHalfEven(double v, int decimals);

// FormatGeneral(RoundHalfEven(v, decimals), sep).
std::string FormatRounded(double v, int decimals, std::string_view sep = ".");
inline std::string FormatRounded(double v, int decimals, char sep) {
  return FormatRounded(v, decimals, std::string_view(&sep, 1));
}

// Default decimal form of a 32-bit float: at most 7 significant digits, no trailing zeros,
// `decimalSeparator` between the whole and the fraction digits (0.05f -> "0.05", 0.57f * 100 ->
// "57", 0.05f with ',' -> "0,05"). Exponents and non-finite values as in FormatGeneral.
std::string FormatFloat(float v, std::string_view decimalSeparator = ".");

// A colour as eight upper-case hexadecimal digits, red, green, blue, alpha: each component
// multiplied by 255, rounded to the nearest whole number and clamped to 0..255 (NaN counts as
// 0). (1, 0, 0, 1) -> "FF0000FF". `AppendColorHex` adds them to `out`.
std::string ColorHex(float r, float g, float b, float a);
void AppendColorHex(float r, float g, float b, float a, std::string& out);

// "True" or "False", as booleans appear in debug texts.
std::string BoolText(bool b);

}  // namespace hs
