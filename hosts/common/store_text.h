// The preference store's text, the same in every host (a file in the simulator, a localStorage
// entry in the browser):
//
//   {"values": {"snapAngle": {"type": "int", "value": 45}, ...}}
//
// Floats are written so that they read back to the identical 32-bit value.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/pref_store.h"

namespace hs {

// The whole text for `values`, keys in order, two spaces per level. A value the text cannot hold
// (a float that is not finite, a key or text that is not UTF-8) is left out; `*leftOut` names
// each with the reason.
std::string StoreText(const std::map<std::string, PrefValue>& values,
                      std::vector<std::string>* leftOut);

// Checks the shape of a store's text and takes its values; false with the fault otherwise. An
// empty text is an empty store.
bool ParseStoreText(const std::string& text, std::map<std::string, PrefValue>* values,
                    std::string* fault);

// The values of a store's "values" object ({"key": {"type": "int", "value": 1}, ...}); false with
// the fault (naming the entry) otherwise.
bool ParseStoreValues(const nlohmann::json& values, std::map<std::string, PrefValue>* out,
                      std::string* fault);

}  // namespace hs
