// The typed codec over the preference store: values named by a type tag
// ("bool", "int", "float", "string", "color"), each with exactly one representation in the store.
//
//   "bool"   integer 1 or 0            read: stored integer != 0
//   "int"    integer
//   "float"  float
//   "string" text                      read: empty when missing
//   "color"  eight upper-case hex digits RRGGBBAA, no "#"; each component ×255, rounded,
//            clamped to 0..255         read: "#" + text parsed as a colour; transparent black
//                                      unless the parse succeeds
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/maths/math.h"
#include "platform/services/pref_store.h"

namespace hs {

// A boxed value; monostate is "nothing".
using Boxed = std::variant<std::monostate, bool, int32_t, float, std::string, Color>;

namespace prefs {

std::string EncodeColor(Color c);
// Parses "#RRGGBBAA" (or "#RRGGBB", alpha 1); nullopt when it is not a colour.
std::optional<Color> ParseHtmlColor(const std::string& text);
Color ReadColor(const PrefStore& store, const std::string& key);

// The value under `key` decoded by `type`; nothing for an unknown tag.
Boxed Load(const PrefStore& store, const std::string& type, const std::string& key);
// Writes `value` under `key` by `type`, then saves. A value of another type than the tag's is a
// caller error: nothing is stored or saved and the result is false. An unknown tag writes
// nothing but still saves.
bool Store(PrefStore& store, const std::string& type, const std::string& key, const Boxed& value);

}  // namespace prefs
}  // namespace hs
