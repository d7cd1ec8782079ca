/*
 * Turns kept measurements into indented JSON text and back. Reading goes through a strict parse, a
 * recursive conversion to Value and then CheckKeptMeasurements, and a failure at the first or last
 * of these returns false. Empty text skips all three and counts as a null value.
 */
#include "common/measurements_text.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "app/app.h"
#include "common/strict_json.h"
#include "platform/reflection/json_writer.h"

namespace hs {

namespace {

// A document of the strict reader (its depth is bounded) as a value.
Value ValueOf(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean: return Value::Bool(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value::Int(j.get<int64_t>());
    // Carried as a double, so whole numbers above 2^53 may be rounded, while signed ones stay
    // exact as Int.
    case nlohmann::json::value_t::number_unsigned: return Value::Number(static_cast<double>(j.get<uint64_t>()));
    case nlohmann::json::value_t::number_float: return Value::Number(j.get<double>());
    case nlohmann::json::value_t::string: return Value::String(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Value v = Value::Array();
      v.Reserve(j.size());
      for (const auto& item : j) v.Push(ValueOf(item));
      return v;
    }
    case nlohmann::json::value_t::object: {
      Value v = Value::Object();
      v.Reserve(j.size());
      // nlohmann::json keeps object keys sorted, so members are appended in key order, not in the
      // order of the text.
      for (const auto& [key, item] : j.items()) v.Append(key, ValueOf(item));
      return v;
    }
    // JSON null ends up here.
    default: return Value::Null();
  }
}

}  // namespace

std::string MeasurementsText(const Value& kept) {
  std::string text;
  JsonWriter w(text, {.indent = 2, .numbers = NumberLayout::kStore});
  Write(w, kept);
  text += '\n';
  return text;
}

bool ParseMeasurementsText(const std::string& text, Value* kept, std::string* fault) {
  if (text.empty()) {  // created empty, or cut off before its first save
    *kept = Value::Null();
    return true;
  }
  JsonFault jsonFault;
  std::optional<nlohmann::json> parsed = ReadStrictJson(text, &jsonFault);
  if (!parsed) {
    *fault = jsonFault.field.empty() ? "invalid JSON: " + jsonFault.reason
                                     : "the key " + jsonFault.field + " " + jsonFault.reason;
    return false;
  }
  DismantleOnExit dismantle(*parsed);
  Value v = ValueOf(*parsed);
  // The check runs on the local value, so a document that fails it leaves the caller's *kept as it
  // was.
  if (!CheckKeptMeasurements(v, fault)) return false;
  *kept = std::move(v);
  return true;
}

}  // namespace hs
