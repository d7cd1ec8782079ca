/*
 * Converts parsed JSON numbers and literals into floats and binding arguments, refusing what has
 * no finite float. ArgsFromJson converts item by item through ArgFromJson, which relies on
 * FitsInt32 for whole numbers and ToFloat for the rest.
 */
#include "common/json_value.h"

#include <cmath>
#include <limits>

namespace hs {

std::optional<float> ToFloat(double d) {
  // This is 2^128 - 2^103, midway between FLT_MAX and 2^128; the tie itself rounds up, hence the
  // >= below.
  constexpr double kOverflow = 0x1.ffffffp127;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (!std::isfinite(d) || std::fabs(d) >= kOverflow) return std::nullopt;
  // Clamped first because C++ leaves casting a double outside float's range undefined.
  if (d > kMax) return static_cast<float>(kMax);
  if (d < -kMax) return static_cast<float>(-kMax);
  return static_cast<float>(d);
}

bool FitsFloat(const nlohmann::json& number) {
  if (number.is_number_integer()) return true;  // every 64-bit whole number is below FLT_MAX
  return number.is_number() && ToFloat(number.get<double>());
}

bool FitsInt32(const nlohmann::json& number) {
  // Unsigned values go first: is_number_integer also accepts them, and 2^64 - 1 read as int64_t
  // would become -1 and pass.
  if (number.is_number_unsigned())
    return number.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()};
  if (!number.is_number_integer()) return false;
  const auto i = number.get<int64_t>();
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

std::optional<Arg> ArgFromJson(const nlohmann::json& j) {
  if (j.is_boolean()) return Arg(j.get<bool>());
  if (j.is_number_integer()) {
    if (FitsInt32(j)) return Arg(static_cast<int>(j.get<int64_t>()));
    // Too large for an int: a float parameter may still take it, rounded.
    return Arg(j.is_number_unsigned() ? static_cast<float>(j.get<uint64_t>())
                                      : static_cast<float>(j.get<int64_t>()));
  }
  if (j.is_number()) {
    std::optional<float> f = ToFloat(j.get<double>());
    if (!f) return std::nullopt;
    return Arg(*f);
  }
  if (j.is_string()) return Arg(j.get<std::string>());
  return std::nullopt;
}

std::optional<std::vector<Arg>> ArgsFromJson(const std::vector<nlohmann::json>& args) {
  std::vector<Arg> out;
  for (const auto& j : args) {
    auto a = ArgFromJson(j);
    // One unusable item, such as null, rejects the whole list; an empty list gives an empty
    // vector.
    if (!a) return std::nullopt;
    out.push_back(*a);
  }
  return out;
}

}  // namespace hs
