// Device services: facts about the headset the app runs on, and the debug log.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace hs {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalAreaNetwork };
// Their names, in that order, as session scripts and the page give them.
inline constexpr std::string_view kNetworkNames[] = {"none", "carrier", "lan"};

struct Device {
  float batteryLevel = 1.0f;  // 0..1
  bool hasBattery = true;     // false: a device on mains power, whose level means nothing
  std::string name = "Handspan Simulator";
  NetworkReachability network = NetworkReachability::ViaLocalAreaNetwork;
  bool developmentBuild = false;
  std::string decimalSeparator = ".";  // one character, UTF-8
  DebugLog log;

  bool Reachable() const { return network != NetworkReachability::NotReachable; }
};

}  // namespace hs
