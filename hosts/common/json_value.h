// Binding arguments and float values from JSON numbers.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/reflection/bindings.h"

namespace hs {

// The float nearest to `d`, as the conversion rounds it; nullopt when that is not a finite
// float. Values between FLT_MAX and the point halfway to 2^128 round down to FLT_MAX.
std::optional<float> ToFloat(double d);

// Whether a JSON number rounds to a finite 32-bit float, or is a whole number of 32 bits.
bool FitsFloat(const nlohmann::json& number);
bool FitsInt32(const nlohmann::json& number);
// A JSON literal as a binding argument: boolean, whole number, other number or text; nullopt
// for anything else and for a number beyond the 32-bit float range.
std::optional<Arg> ArgFromJson(const nlohmann::json& j);
std::optional<std::vector<Arg>> ArgsFromJson(const std::vector<nlohmann::json>& args);

}  // namespace hs
