#include "platform/maths/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hs {

namespace {

// snprintf's %G with `digits` significant digits, which already drops trailing zeros and a bare
// decimal point. The current C locale may have written its own decimal point (even one of several
// bytes); everything in the output that is not a digit, a sign or the exponent mark is that point,
// and each run of such bytes becomes `sep`.
std::string FormatSignificant(double v, int digits, std::string_view sep) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0";  // also for -0
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  if (n < 0) return "0";
  if (n >= static_cast<int>(sizeof buf)) n = static_cast<int>(sizeof buf) - 1;
  std::string out;
  out.reserve(static_cast<size_t>(n));
  bool inPoint = false;
  for (int i = 0; i < n; ++i) {
    char c = buf[i];
    bool plain = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'E';
    if (plain) {
      out += c;
      inPoint = false;
    } else if (!inPoint) {
      out += sep;
      inPoint = true;
    }
  }
  return out;
}

double Pow10(int n) {
  // Powers up to 1e22 are exact doubles; take them from a table rather than trust pow().
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n <= 22 ? kExact[n] : std::pow(10.0, n);
}

}  // namespace

std::string FormatGeneral(double v, std::string_view decimalSeparator) {
  return FormatSignificant(v, 15, decimalSeparator);
}

double RoundHalfEven(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  const double p = Pow10(std::abs(decimals));
  if (std::isinf(p)) return decimals > 0 ? v : 0.0;
  const double s = decimals >= 0 ? v * p : v / p;
  // From 2^52 on every double is whole: nothing to round (this also catches an overflowed s).
  if (!(std::fabs(s) < 4503599627370496.0)) return v;
  const double lower = std::floor(s);
  const double frac = s - lower;  // exact for |s| < 2^52
  double r;
  if (frac > 0.5) {
    r = lower + 1;
  } else if (frac < 0.5) {
    r = lower;
  } else {
    r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
  }
  return decimals >= 0 ? r / p : r * p;
}

std::string FormatRounded(double v, int decimals, std::string_view sep) {
  return FormatGeneral(RoundHalfEven(v, decimals), sep);
}

std::string FormatFloat(float v, std::string_view decimalSeparator) {
  return FormatSignificant(static_cast<double>(v), 7, decimalSeparator);
}

std::string BoolText(bool b) { return b ? "True" : "False"; }

void AppendColorHex(float r, float g, float b, float a, std::string& out) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (float v : {r, g, b, a}) {
    const double x = std::isnan(v) ? 0.0 : std::round(static_cast<double>(v) * 255.0);
    const int byte = x < 0 ? 0 : (x > 255 ? 255 : static_cast<int>(x));
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

std::string ColorHex(float r, float g, float b, float a) {
  std::string out;
  out.reserve(8);
  AppendColorHex(r, g, b, a, out);
  return out;
}

}  // namespace hs
