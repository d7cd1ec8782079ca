#include "common/json_value.h"

#include <cmath>
#include <limits>

namespace hs {

nlohmann::ordered_json ToJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return nullptr;
    case Value::Kind::Bool:
      return v.AsBool();
    case Value::Kind::Number: {
      double d = v.AsNumber();
      if (!std::isfinite(d)) return nullptr;  // JSON has no NaN or infinity
      if (d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
      return d;
    }
    case Value::Kind::String:
      return v.AsString();
    case Value::Kind::Array: {
      nlohmann::ordered_json a = nlohmann::ordered_json::array();
      for (const Value& i : v.Items()) a.push_back(ToJson(i));
      return a;
    }
    case Value::Kind::Object: {
      // A Value's members are unique (Set replaces): append them in their order, rather than
      // search the ordered object linearly for each.
      nlohmann::ordered_json o = nlohmann::ordered_json::object();
      auto& members = o.get_ref<nlohmann::ordered_json::object_t&>();
      members.reserve(v.Members().size());
      for (const auto& [k, m] : v.Members()) members.emplace_back(k, ToJson(m));
      return o;
    }
  }
  return nullptr;
}

std::optional<float> ToFloat(double d) {
  constexpr double kOverflow = 0x1.ffffffp127;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (!std::isfinite(d) || std::fabs(d) >= kOverflow) return std::nullopt;
  if (d > kMax) return static_cast<float>(kMax);
  if (d < -kMax) return static_cast<float>(-kMax);
  return static_cast<float>(d);
}

bool FitsFloat(const nlohmann::json& number) {
  if (number.is_number_integer()) return true;  // every 64-bit whole number is below FLT_MAX
  return number.is_number() && ToFloat(number.get<double>());
}

bool FitsInt32(const nlohmann::json& number) {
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
    if (!a) return std::nullopt;
    out.push_back(*a);
  }
  return out;
}

}  // namespace hs
