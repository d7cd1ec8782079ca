/*
 * Translates between the platform's Value trees and JSON, recursively on the way out, and turns
 * JSON literals into binding arguments on the way in. Unrepresentable numbers become null going
 * out, while an unsupported literal yields nullopt coming in.
 */
#include "sim/json_value.h"

#include <cmath>
#include <limits>

namespace hs {

nlohmann::ordered_json ToJson(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return nullptr;
    case Value::Kind::Bool: return v.AsBool();
    case Value::Kind::Number: {
      double d = v.AsNumber();
      if (!std::isfinite(d)) return nullptr;  // JSON has no NaN or infinity
      // Whole numbers are written as integers, so 3.0 gives 3. The bound stays below 2^53, about
      // 9.007e15, up to which a double holds every whole number exactly.
      if (d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
      return d;
    }
    case Value::Kind::String: return v.AsString();
    case Value::Kind::Array: {
      nlohmann::ordered_json a = nlohmann::ordered_json::array();
      for (const Value& i : v.Items()) a.push_back(ToJson(i));
      return a;
    }
    case Value::Kind::Object: {
      nlohmann::ordered_json o = nlohmann::ordered_json::object();
      for (const auto& [k, m] : v.Members()) o[k] = ToJson(m);
      return o;
    }
  }
  return nullptr;
}

std::optional<Arg> ArgFromJson(const nlohmann::json& j) {
  if (j.is_boolean()) return Arg(j.get<bool>());
  if (j.is_number_integer()) {
    auto i = j.get<int64_t>();
    // Whole numbers outside int go on as float, possibly rounded: 3000000000 becomes a float, 7 an
    // int.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
      return Arg(static_cast<float>(i));
    return Arg(static_cast<int>(i));
  }
  if (j.is_number()) return Arg(j.get<float>());
  if (j.is_string()) return Arg(j.get<std::string>());
  return std::nullopt;
}

std::optional<std::vector<Arg>> ArgsFromJson(const std::vector<nlohmann::json>& args) {
  std::vector<Arg> out;
  for (const auto& j : args) {
    auto a = ArgFromJson(j);
    // One null, array or object refuses the whole list; no partial list is returned.
    if (!a) return std::nullopt;
    out.push_back(*a);
  }
  return out;
}

}  // namespace hs
