// The kept measurements' text, the same in every host (the simulator's `FILE.measurements` beside
// its store file, the browser's localStorage entry `handspan.measurements`): the app's kept value
// (src/measure/room_measurements.h) as the one JSON writer writes it, two spaces per level, its
// floats as the store writes them (shortest decimals that read back to the identical 32-bit
// value through a double).
#pragma once

#include <string>

#include "platform/reflection/value.h"

namespace hs {

std::string MeasurementsText(const Value& kept);

// Reads a text back with the strict JSON reader of the store's text, and checks its shape with
// the app's check; false with the fault (where and why) when either refuses. An empty text is
// nothing kept (null).
bool ParseMeasurementsText(const std::string& text, Value* kept, std::string* fault);

}  // namespace hs
