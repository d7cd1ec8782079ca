// Reaches the private setters and options of the settings hub from tests. Shared by every test
// file that needs them, so that the class has one definition in the test program.
#pragma once

#include <string>

#include "settings/settings.h"

namespace hs {

struct SettingsTestAccess {
  static void SetMeasuringMode(Settings& s, const std::string& m) { s.SetMeasuringMode(m); }
  static void SetDistanceBetweenMeasurementPoints(Settings& s, float d) {
    s.SetDistanceBetweenMeasurementPoints(d);
  }
  static void SetMeasurementUnit(Settings& s, const std::string& u) { s.SetMeasurementUnit(u); }
  static void SetSnapToDistance(Settings& s, bool b) { s.SetSnapToDistance(b); }
  static void SetSnapDistance(Settings& s, float d) { s.SetSnapDistance(d); }
  // No operation changes it; tests switch it to reach the tilted label orientation.
  static void SetShowMeasurementsFlat(Settings& s, bool b) { s.showMeasurementsFlat_ = b; }
};

}  // namespace hs
