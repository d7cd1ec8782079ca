#include "common/store_text.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/json_value.h"
#include "common/strict_json.h"
#include "platform/reflection/json_writer.h"

namespace hs {

using nlohmann::json;

// The whole JSON text for `values`, keys in order, two spaces per level. A value JSON cannot
// hold (a float that is not finite, a key or text that is not UTF-8) is left out; `*leftOut`
// names each with the reason. Floats are written as their shortest decimal that the reader below
// (a JSON number, then the nearest float) takes back to the same bits.
std::string StoreText(const std::map<std::string, PrefValue>& values,
                      std::vector<std::string>* leftOut) {
  std::string text;
  JsonWriter w(text, {.indent = 2, .numbers = NumberLayout::kStore});
  w.BeginObject();
  w.Key("values");
  w.BeginObject();
  for (const auto& [key, value] : values) {
    const auto* i = std::get_if<int32_t>(&value);
    const auto* f = std::get_if<float>(&value);
    const auto* s = std::get_if<std::string>(&value);
    if (!IsUtf8(key)) {
      leftOut->push_back(Quoted(key) + " (the key is not valid UTF-8)");
      continue;
    }
    if (f && !std::isfinite(*f)) {
      leftOut->push_back(Quoted(key) + " (its float value is not a finite number)");
      continue;
    }
    if (s && !IsUtf8(*s)) {
      leftOut->push_back(Quoted(key) + " (its text is not valid UTF-8)");
      continue;
    }
    w.Key(key);
    w.BeginObject();
    w.Key("type");
    w.String(i ? "int" : f ? "float" : "string");
    w.Key("value");
    if (i) {
      w.Int(*i);
    } else if (f) {
      w.Float(*f);
    } else {
      w.String(*s);
    }
    w.EndObject();
  }
  w.EndObject();
  w.EndObject();
  text += '\n';
  return text;
}

// Checks the shape of the file and takes its values; false with the fault otherwise.
bool ParseStoreText(const std::string& text, std::map<std::string, PrefValue>* values,
                 std::string* fault) {
  if (text.empty()) {  // created empty at an earlier open, or cut off before the first save
    values->clear();
    return true;
  }
  JsonFault jsonFault;
  std::optional<json> parsed = ReadStrictJson(text, &jsonFault);
  if (!parsed) {
    *fault = jsonFault.field.empty() ? "invalid JSON: " + jsonFault.reason
                                     : "the key " + jsonFault.field + " " + jsonFault.reason;
    return false;
  }
  DismantleOnExit dismantle(*parsed);
  const json& root = *parsed;
  if (!root.is_object()) {
    *fault = "the top level is not an object";
    return false;
  }
  for (const auto& [key, unused] : root.items()) {
    if (key != "values") {
      *fault = "unexpected top-level field " + Quoted(key);
      return false;
    }
  }
  auto it = root.find("values");
  if (it == root.end() || !it->is_object()) {
    *fault = "there is no \"values\" object";
    return false;
  }
  return ParseStoreValues(*it, values, fault);
}

bool ParseStoreValues(const json& values, std::map<std::string, PrefValue>* out,
                      std::string* fault) {
  if (!values.is_object()) {
    *fault = "the values are not an object";
    return false;
  }
  std::map<std::string, PrefValue> read;
  for (const auto& [key, entry] : values.items()) {
    std::string where = "entry " + Quoted(key);
    if (!entry.is_object()) {
      *fault = where + " is not an object";
      return false;
    }
    for (const auto& [field, unused] : entry.items()) {
      if (field != "type" && field != "value") {
        *fault = where + " has an unexpected field " + Quoted(field);
        return false;
      }
    }
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end()) {
      *fault = where + " lacks \"type\" or \"value\"";
      return false;
    }
    if (!type->is_string()) {
      *fault = where + " has a type that is not a text";
      return false;
    }
    const std::string& tag = type->get_ref<const std::string&>();
    if (tag == "int") {
      if (!value->is_number_integer()) {
        *fault = where + " is an int but its value is not a whole number";
        return false;
      }
      bool fits = value->is_number_unsigned()
                      ? value->get<uint64_t>() <= uint64_t{INT32_MAX}
                      : value->get<int64_t>() >= INT32_MIN && value->get<int64_t>() <= INT32_MAX;
      if (!fits) {
        *fault = where + " is an int but its value " + value->dump() + " is outside 32 bits";
        return false;
      }
      read[key] = static_cast<int32_t>(value->get<int64_t>());
    } else if (tag == "float") {
      if (!value->is_number()) {
        *fault = where + " is a float but its value is not a number";
        return false;
      }
      std::optional<float> f = ToFloat(value->get<double>());
      if (!f) {
        *fault = where + " is a float but its value " + value->dump() + " is not a finite float";
        return false;
      }
      read[key] = *f;
    } else if (tag == "string") {
      if (!value->is_string()) {
        *fault = where + " is a string but its value is not a text";
        return false;
      }
      read[key] = value->get<std::string>();
    } else {
      *fault = where + " has the unknown type " + Quoted(tag);
      return false;
    }
  }
  *out = std::move(read);
  return true;
}
}  // namespace hs
