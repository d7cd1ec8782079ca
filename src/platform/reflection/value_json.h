// A description as JSON text, for hosts that have no JSON library of their own (the browser
// host's boundary). Numbers are written as the shortest text that reads back to the same double;
// numbers that are not finite are written as null, as JSON has no form for them.
#pragma once

#include <string>

#include "platform/reflection/value.h"

namespace hs {

std::string ToJsonText(const Value& v);
void AppendJsonText(const Value& v, std::string& out);

}  // namespace hs
