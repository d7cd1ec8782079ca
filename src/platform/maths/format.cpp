#include "platform/maths/format.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace hs {

namespace {

// What snprintf wrote with `format` ("%.*G", "%.*f") and `digits`, with the decimal
// point the current C locale may have written (even one of several bytes) replaced: everything
// in the output that is not a digit, a sign or the exponent mark is that point, and each run of
// such bytes becomes `sep`.
std::string Printed(const char* format, int digits, double v, std::string_view sep) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, format, digits, v);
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

// snprintf's %G with `digits` significant digits, which already drops trailing zeros and a bare
// decimal point.
std::string FormatSignificant(double v, int digits, std::string_view sep) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0";  // also for -0
  return Printed("%.*G", digits, v, sep);
}

double Pow10(int n) {
  // Powers up to 1e22 are exact doubles; take them from a table rather than trust pow().
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  return n <= 22 ? kExact[n] : std::pow(10.0, n);
}

// --- shortest decimals ---
//
// A finite v is c · 2^q with a whole c. The reals that read back as v form its rounding
// interval, from halfway to the value below to halfway to the value above, closed when c is even
// (a tie reads as the even neighbour). In units of 2^(q-2) its ends are cbl = 4c - 2 and
// cbr = 4c + 2, except at a power of two above the smallest exponent, where the value below is
// nearer and cbl = 4c - 1.
//
// With k the largest exponent whose power 10^k is no wider than the interval, the interval holds
// at least one multiple of 10^k and at most one of 10^(k+1). When it holds a multiple of
// 10^(k+1), that one has the fewest digits. Otherwise the shortest decimals are the multiples of
// 10^k in it, all of one length (a power of ten between two of them would be a multiple of
// 10^(k+1)), and the nearest to v is floor(v / 10^k) or the one above.
//
// Every test compares x · 2^q / 10^k, for x one of cbl, 4c and cbr, with an even whole number.
// Rounded to odd (its floor when it is whole or the floor is odd, else the floor plus one), the
// quotient compares with every even whole number exactly as the quotient itself does; so all it
// takes is that rounding, computed exactly below with whole numbers.

using u128 = unsigned __int128;

// floor(log10(2^e)) and floor(log10(3/4 · 2^e)); exact for every exponent of a double (checked
// against exact powers for e from -1200 to 1100).
int FloorLog10Pow2(int e) { return static_cast<int>((int64_t{e} * 661971961083) >> 41); }
int FloorLog10ThreeQuartersPow2(int e) {
  return static_cast<int>((int64_t{e} * 661971961083 - 274743187321) >> 41);
}

constexpr int kMaxPow5 = 55;  // 5^55 is the largest power of five below 2^128
constexpr std::array<u128, kMaxPow5 + 1> kPow5 = [] {
  std::array<u128, kMaxPow5 + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= kMaxPow5; ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// x · 2^q / 10^k rounded to odd, for a float: x below 2^27, q from -149 to 104, and k as chosen
// above (from -45 to 31), so that the quotient is below 2^31.
uint64_t ScaleFloat(uint64_t x, int q, int k) {
  if (k > 0) {  // x · 2^(q-k) / 5^k, with q - k ≥ 3
    const u128 n = static_cast<u128>(x) << (q - k);
    const u128 z = n / kPow5[k];
    return static_cast<uint64_t>(z) | static_cast<uint64_t>(n != z * kPow5[k]);
  }
  // x · 5^-k · 2^(q-k): the product of up to 134 bits as high · 2^64 + low.
  const u128 p5 = kPow5[-k];
  const u128 lowProduct = static_cast<u128>(x) * static_cast<uint64_t>(p5);
  const u128 high = static_cast<u128>(x) * static_cast<uint64_t>(p5 >> 64) + (lowProduct >> 64);
  const uint64_t low = static_cast<uint64_t>(lowProduct);
  const int shift = q - k;
  if (shift >= 0) return low << shift;  // q from 0 to 3 and k = 0: a small whole number
  const int cut = -shift;
  if (cut >= 64) {
    const int f = cut - 64;
    const bool fraction = low != 0 || (high & ((u128{1} << f) - 1)) != 0;
    return static_cast<uint64_t>(high >> f) | static_cast<uint64_t>(fraction);
  }
  // The quotient is below 2^31, so `high` has no bits that the shift would lose.
  const bool fraction = (low & ((uint64_t{1} << cut) - 1)) != 0;
  return static_cast<uint64_t>((high << (64 - cut)) | (low >> cut)) | static_cast<uint64_t>(fraction);
}

// Whole numbers of up to 1280 bits, in 32-bit limbs from the lowest: enough for a double's
// x · 5^324 and for 5^292 · 2^60.
class Big {
 public:
  explicit Big(u128 v) {
    for (int i = 0; i < 4; ++i) limbs_[i] = static_cast<uint32_t>(v >> (32 * i));
    size_ = 4;
    Trim();
  }
  void MultiplyBy(uint32_t m) {
    uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const uint64_t t = uint64_t{limbs_[i]} * m + carry;
      limbs_[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) Push(static_cast<uint32_t>(carry));
  }
  void MultiplyByPow5(int n) {
    for (; n >= 13; n -= 13) MultiplyBy(1220703125);  // 5^13
    if (n > 0) MultiplyBy(static_cast<uint32_t>(kPow5[n]));
  }
  void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int whole = bits / 32, part = bits % 32;
    std::array<uint32_t, kLimbs> r{};
    assert(size_ + whole < kLimbs);
    for (int i = 0; i < size_; ++i) {
      const uint64_t v = uint64_t{limbs_[i]} << part;
      r[i + whole] |= static_cast<uint32_t>(v);
      r[i + whole + 1] |= static_cast<uint32_t>(v >> 32);
    }
    limbs_ = r;
    size_ += whole + 1;
    Trim();
  }
  void HalveExactly() {  // a shift right by one bit
    for (int i = 0; i < size_; ++i)
      limbs_[i] = (limbs_[i] >> 1) | (i + 1 < size_ ? limbs_[i + 1] << 31 : 0);
    Trim();
  }
  // The bits from `bits` up, which must fit 64 bits; `*fraction`: whether a bit below is set.
  uint64_t Above(int bits, bool* fraction) const {
    const int whole = bits / 32, part = bits % 32;
    *fraction = false;
    for (int i = 0; i < whole && i < size_; ++i) *fraction = *fraction || limbs_[i] != 0;
    if (part && whole < size_) *fraction = *fraction || (limbs_[whole] & ((1u << part) - 1)) != 0;
    assert(size_ <= whole + 3);
    u128 top = 0;
    for (int i = 0; i < 3 && whole + i < size_; ++i) top |= u128{limbs_[whole + i]} << (32 * i);
    return static_cast<uint64_t>(top >> part);
  }
  bool IsZero() const { return size_ == 0; }
  bool AtLeast(const Big& b) const {
    if (size_ != b.size_) return size_ > b.size_;
    for (int i = size_ - 1; i >= 0; --i)
      if (limbs_[i] != b.limbs_[i]) return limbs_[i] > b.limbs_[i];
    return true;
  }
  void Subtract(const Big& b) {  // b must not exceed this
    int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const int64_t t = int64_t{limbs_[i]} - (i < b.size_ ? int64_t{b.limbs_[i]} : 0) - borrow;
      borrow = t < 0;
      limbs_[i] = static_cast<uint32_t>(t + (borrow << 32));
    }
    Trim();
  }

 private:
  static constexpr int kLimbs = 40;
  void Push(uint32_t limb) {
    assert(size_ < kLimbs);
    limbs_[size_++] = limb;
  }
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }
  std::array<uint32_t, kLimbs> limbs_{};
  int size_ = 0;
};

// x · 2^q / 10^k rounded to odd, for a double (x below 2^55, q from -1074 to 971, k from -324
// to 292) or a float's interval in finer units; the quotient must be below 2^61.
uint64_t ScaleDouble(u128 x, int q, int k) {
  Big n(x);
  bool fraction = false;
  if (k <= 0) {
    n.MultiplyByPow5(-k);
    const int shift = q - k;
    if (shift >= 0) {
      n.ShiftLeft(shift);
      return n.Above(0, &fraction);
    }
    const uint64_t z = n.Above(-shift, &fraction);
    return z | static_cast<uint64_t>(fraction);
  }
  Big d(1);
  d.MultiplyByPow5(k);
  if (q - k >= 0) {
    n.ShiftLeft(q - k);
  } else {
    d.ShiftLeft(k - q);
  }
  d.ShiftLeft(60);
  uint64_t z = 0;
  for (int b = 60; b >= 0; --b) {  // long division, a bit at a time
    if (n.AtLeast(d)) {
      n.Subtract(d);
      z |= uint64_t{1} << b;
    }
    d.HalveExactly();
  }
  return z | static_cast<uint64_t>(!n.IsZero());
}

Decimal Trimmed(uint64_t digits, int exponent, bool negative) {
  while (digits != 0 && digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  return {digits, exponent, negative};
}

int BitLength(u128 x) {
  const uint64_t high = static_cast<uint64_t>(x >> 64);
  return high ? 128 - __builtin_clzll(high) : (x ? 64 - __builtin_clzll(static_cast<uint64_t>(x)) : 0);
}

// The choice described above, for the interval from `low` to `high` around `mid` (v), all three
// in units of 2^(q-2), with its ends inside unless `open`; `scale(x, q, k)` is x · 2^q / 10^k
// rounded to odd.
template <class Scale>
Decimal Choose(u128 low, u128 mid, u128 high, int q, bool open, int k, bool negative, Scale scale) {
  const uint64_t in = open ? 1 : 0;
  const uint64_t vb = scale(mid, q, k), vbl = scale(low, q, k), vbr = scale(high, q, k);
  const uint64_t s = vb >> 2;  // floor(v / 10^k)
  // The multiples of 10^(k+1) on either side of v.
  const uint64_t below10 = s / 10 * 10, above10 = below10 + 10;
  const bool below10In = vbl + in <= below10 << 2;
  const bool above10In = (above10 << 2) + in <= vbr;
  if (below10In != above10In) return Trimmed(below10In ? below10 : above10, k, negative);
  // The multiples of 10^k on either side of v; of two inside, the nearer (a tie: the even one).
  const uint64_t t = s + 1;
  const bool sIn = vbl + in <= s << 2;
  const bool tIn = (t << 2) + in <= vbr;
  if (sIn != tIn) return Trimmed(sIn ? s : t, k, negative);
  const uint64_t half = (s + t) << 1;  // 4 · (s + 1/2), against 4v / 10^k
  return Trimmed(vb < half || (vb == half && (s & 1) == 0) ? s : t, k, negative);
}

// A finite, nonzero number as c · 2^q with its sign, and whether the value below it is nearer
// than the one above (a power of two above the smallest exponent).
struct Parts {
  uint64_t c;
  int q;
  bool irregular;
  bool negative;
};
Parts PartsOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t fraction = bits & 0x7FFFFF;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  return {biased == 0 ? fraction : fraction | 0x800000, biased == 0 ? -149 : biased - 150,
          fraction == 0 && biased > 1, (bits >> 31) != 0};
}
Parts PartsOf(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  return {biased == 0 ? fraction : fraction | (uint64_t{1} << 52), biased == 0 ? -1074 : biased - 1075,
          fraction == 0 && biased > 1, (bits >> 63) != 0};
}

// A whole number below 2^24 (a float) or 2^53 (a double) is its own shortest decimal: its
// interval is at most 1 wide. True with the decimal in `*d`.
bool Whole(const Parts& p, int digits, Decimal* d) {
  if (p.q > 0 || p.q <= -digits || (p.c & ((uint64_t{1} << -p.q) - 1)) != 0) return false;
  *d = Trimmed(p.c >> -p.q, 0, p.negative);
  return true;
}

int ExponentFor(const Parts& p) {
  return p.irregular ? FloorLog10ThreeQuartersPow2(p.q) : FloorLog10Pow2(p.q);
}

template <class F>
Decimal Shortest(F v) {
  if (!std::isfinite(v) || v == 0) return {0, 0, std::signbit(v)};
  const Parts p = PartsOf(v);
  Decimal d;
  if (Whole(p, std::is_same_v<F, float> ? 24 : 53, &d)) return d;
  const uint64_t cb = p.c << 2;
  auto scale = [](u128 x, int q, int k) {
    return std::is_same_v<F, float> ? ScaleFloat(static_cast<uint64_t>(x), q, k) : ScaleDouble(x, q, k);
  };
  return Choose(cb - (p.irregular ? 1 : 2), cb, cb + 2, p.q, (p.c & 1) != 0, ExponentFor(p),
                p.negative, scale);
}

void AppendDecimal(const Decimal& d, NumberLayout layout, std::string& out) {
  char digits[24];
  const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, d.digits).ptr - digits);
  const int x = d.exponent + n - 1;  // the power of ten of the first digit
  if (d.negative) out += '-';
  bool fixed;
  if (layout == NumberLayout::kJson) {
    if (d.exponent >= 0 && (x < 15 || (x == 15 && digits[0] < '9'))) {  // whole, below 9e15
      out.append(digits, static_cast<size_t>(n));
      out.append(static_cast<size_t>(d.exponent), '0');
      return;
    }
    fixed = x >= -4 && x < 15;
  } else {
    fixed = x >= -4 && x < n;
  }
  if (fixed) {
    if (x >= n - 1) {
      out.append(digits, static_cast<size_t>(n));
    } else if (x >= 0) {
      out.append(digits, static_cast<size_t>(x + 1));
      out += '.';
      out.append(digits + x + 1, static_cast<size_t>(n - x - 1));
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-x - 1), '0');
      out.append(digits, static_cast<size_t>(n));
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, static_cast<size_t>(n - 1));
  }
  out += x < 0 ? "e-" : "e+";
  if (std::abs(x) < 10) out += '0';
  char e[8];
  out.append(e, static_cast<size_t>(std::to_chars(e, e + sizeof e, std::abs(x)).ptr - e));
}

}  // namespace

Decimal ShortestDecimal(float v) { return Shortest(v); }
Decimal ShortestDecimal(double v) { return Shortest(v); }

Decimal ShortestDecimalThroughDouble(float v) {
  if (!std::isfinite(v) || v == 0) return {0, 0, std::signbit(v)};
  const Parts p = PartsOf(v);
  Decimal d;
  if (Whole(p, 24, &d)) return d;  // exact as a double too
  // The float's interval in units of 2^(q-2-52), where half the spacing of the doubles at either
  // end is a whole number of units. A decimal within that half of an end reads as the end's
  // double (the ends are midpoints of two floats, doubles with an even last digit, so a tie goes
  // to them too), which reads as v when the interval is closed and as the neighbour when it is
  // open: the interval grows by that half at each end, or shrinks by it.
  constexpr int kFiner = 52;
  const uint64_t cb = p.c << 2;
  const u128 low = u128{cb - (p.irregular ? 1 : 2)} << kFiner, high = u128{cb + 2} << kFiner;
  const u128 halfLow = u128{1} << (BitLength(low) - 54), halfHigh = u128{1} << (BitLength(high) - 54);
  const bool open = (p.c & 1) != 0;
  return Choose(open ? low + halfLow : low - halfLow, u128{cb} << kFiner,
                open ? high - halfHigh : high + halfHigh, p.q - kFiner, open, ExponentFor(p),
                p.negative, ScaleDouble);
}

double ToDouble(const Decimal& d) {
  double r;
  if (d.digits < (uint64_t{1} << 53) && d.exponent >= -22 && d.exponent <= 22) {
    // Both factors are exact, so the one operation rounds correctly.
    r = d.exponent >= 0 ? static_cast<double>(d.digits) * Pow10(d.exponent)
                        : static_cast<double>(d.digits) / Pow10(-d.exponent);
  } else {
    char text[48];  // digits and an exponent, no decimal point: the C locale does not matter
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(d.digits), d.exponent);
    r = std::strtod(text, nullptr);
  }
  return d.negative ? -r : r;
}

namespace {
template <class F>
void AppendShortestOf(F v, NumberLayout layout, std::string& out) {
  if (!std::isfinite(v)) {
    out += "null";
  } else if (v == 0) {
    out += layout == NumberLayout::kStore && std::signbit(v) ? "-0.0" : "0";
  } else if constexpr (std::is_same_v<F, float>) {
    AppendDecimal(layout == NumberLayout::kStore ? ShortestDecimalThroughDouble(v) : ShortestDecimal(v),
                  layout, out);
  } else {
    AppendDecimal(ShortestDecimal(v), layout, out);
  }
}
}  // namespace

void AppendShortest(float v, NumberLayout layout, std::string& out) { AppendShortestOf(v, layout, out); }
void AppendShortest(double v, NumberLayout layout, std::string& out) { AppendShortestOf(v, layout, out); }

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

std::string FormatFixed(double v, int decimals, std::string_view sep) {
  decimals = std::clamp(decimals, 0, 15);
  if (!std::isfinite(v) || std::fabs(v) >= 1e15) return FormatGeneral(v, sep);
  const double r = RoundHalfEven(v, decimals);
  return Printed("%.*f", decimals, r == 0 ? 0.0 : r, sep);  // no "-0.00"
}

int64_t SixteenthsOfInch(double metres) {
  if (std::isnan(metres)) return 0;
  const double n = RoundHalfEven(metres / 0.0254 * 16.0, 0);
  constexpr double kMost = 9.2e18;  // below 2^63
  if (n >= kMost) return static_cast<int64_t>(kMost);
  if (n <= -kMost) return -static_cast<int64_t>(kMost);
  return static_cast<int64_t>(n);
}

namespace {

// Whole inches and the reduced fraction of `sixteenths` (not negative), with the inch mark:
// 7 1/4", 1/2" (or 0 1/2" with `wholeAlways`, after feet), 0".
std::string InchesOf(uint64_t sixteenths, bool wholeAlways) {
  const uint64_t whole = sixteenths / 16;
  uint64_t num = sixteenths % 16, den = 16;
  while (num != 0 && num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  std::string out;
  if (whole != 0 || num == 0 || wholeAlways) out += std::to_string(whole);
  if (num != 0) {
    if (!out.empty()) out += ' ';
    out += std::to_string(num) + "/" + std::to_string(den);
  }
  return out + "\"";
}

uint64_t Magnitude(int64_t n) {
  return n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
}

}  // namespace

std::string FeetAndInchesText(int64_t sixteenths) {
  const uint64_t m = Magnitude(sixteenths);
  const std::string sign = sixteenths < 0 ? "-" : "";
  const uint64_t feet = m / 192, rest = m % 192;
  if (feet == 0) return sign + InchesOf(rest, false);
  std::string out = sign + std::to_string(feet) + "'";
  if (rest != 0) out += " " + InchesOf(rest, true);
  return out;
}

std::string InchesText(int64_t sixteenths) {
  return (sixteenths < 0 ? "-" : "") + InchesOf(Magnitude(sixteenths), false);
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
