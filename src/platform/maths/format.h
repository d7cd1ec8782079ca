// Text of numbers.
//
// Every number the system shows goes through these helpers so that labels, panels and debug
// texts agree on one format. They are built on snprintf and do not depend on the C locale:
// whatever decimal point snprintf writes is replaced with the separator the caller asks for.
//
// Numbers written to be read back (descriptions, the store's text) go through ShortestDecimal,
// our own exact shortest-decimal conversion: floating-point std::to_chars is not available on
// every toolchain we ship with (Emscripten's libc++ lacks it), and one conversion on every target
// keeps the texts of the simulator and the page the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hs {

// --- numbers that read back --------------------------------------------------------------------

// A finite number as digits × 10^exponent; the digits have no trailing zeros (zero is 0 × 10^0).
struct Decimal {
  uint64_t digits = 0;
  int exponent = 0;
  bool negative = false;
};

// The decimal with the fewest significant digits that reads back to exactly `v` (a reader that
// rounds to the nearest float or double, ties to even); of several, the one nearest to v, and of
// two as near, the one whose last digit is even. Exact for every finite value: it is found with
// whole-number arithmetic over v's rounding interval, never by trying texts. (Not finite: zero.)
Decimal ShortestDecimal(float v);
Decimal ShortestDecimal(double v);
// The same for a reader that takes the nearest double and then the nearest float (a JSON reader
// of float values, such as the store's): for one float in 2^31 (7.038531e-26) the shortest
// decimal would read as its neighbour that way, and this one is a digit longer.
Decimal ShortestDecimalThroughDouble(float v);

// The double nearest to `d` (for a float's shortest decimal: the double a reader of its text gets).
double ToDouble(const Decimal& d);

// How a number's shortest decimal is laid out.
enum class NumberLayout {
  // JSON as the reports and the page write it: a whole number below 9e15 in full ("100000",
  // "-3"); others in fixed notation from 1e-4 up to below 1e15 ("0.25", "0.0001") and with an
  // exponent beyond ("1e-05", "1.5e+20"). Negative zero is "0".
  kJson,
  // The store's text: as printf's %g with as many significant digits as the decimal has
  // ("1e+05", "0.25", "1e-05"), a float's decimal the one that reads back through a double
  // (ShortestDecimalThroughDouble). Negative zero is "-0.0", which a JSON reader still takes for
  // a float of that sign.
  kStore,
};

// Appends the shortest decimal of `v` (ShortestDecimal) in `layout`; a value that is not finite
// appends "null".
void AppendShortest(float v, NumberLayout layout, std::string& out);
void AppendShortest(double v, NumberLayout layout, std::string& out);

// --- shown numbers -----------------------------------------------------------------------------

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

// v rounded as RoundHalfEven(v, decimals) and written with exactly `decimals` fraction digits
// (0 to 15), `sep` between the whole and the fraction digits: 12.3 -> "12.30", 2 -> "2.00",
// 12.345 -> "12.34" (the double nearest 12.345 lies below it). Magnitudes of 1e15 and above and
// values that are not finite are written as FormatGeneral writes them.
std::string FormatFixed(double v, int decimals, std::string_view sep = ".");

// --- feet and inches ---------------------------------------------------------------------------

// A length in metres as whole sixteenths of an inch (an inch is exactly 0.0254 m): metres ÷
// 0.0254 × 16 in double precision, taken to the nearest whole number, an exact half to the even
// one. NaN gives 0; magnitudes beyond what 64 bits hold are cut to the largest.
int64_t SixteenthsOfInch(double metres);

// A length given in sixteenths of an inch as a tape in feet and inches reads it: whole feet
// with a foot mark, then whole inches and a reduced fraction with an inch mark: 5' 3 7/16",
// 6' 0 1/2", 6' 3". A length of whole feet is the feet alone (6', as a ruler's foot marks read),
// one under a foot the inches alone (7 1/4", 1/2"), and zero 0". A negative length is written as
// its magnitude after a minus sign.
std::string FeetAndInchesText(int64_t sixteenths);
// The same length in inches only, whole inches and a reduced fraction: 12", 1/16", 3 1/2", 0".
std::string InchesText(int64_t sixteenths);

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
