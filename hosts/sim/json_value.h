// Converts engine-layer descriptions to JSON and binding arguments from JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/bindings.h"
#include "platform/value.h"

namespace hs {

nlohmann::ordered_json ToJson(const Value& v);
// A JSON literal as a binding argument: boolean, whole number, other number or text.
std::optional<Arg> ArgFromJson(const nlohmann::json& j);
std::optional<std::vector<Arg>> ArgsFromJson(const std::vector<nlohmann::json>& args);

}  // namespace hs
