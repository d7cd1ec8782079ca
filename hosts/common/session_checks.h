// What a host checks a session script against before playing it, and how it applies the
// script's device facts: the same in the simulator and in the browser.
#pragma once

#include "common/session.h"
#include "platform/device.h"

namespace hs {

class Engine;

// The binding check that refuses unknown bindings and arguments that do not fit.
BindingCheck RegistryCheck();
// The check that refuses a control path that names no control of the scene.
ControlCheck ControlsCheck();

// The reachability the device reports for a script's network fact.
NetworkReachability ReachabilityOf(DeviceFacts::Network n);

// Sets the engine's device and the headset's dominant hand from the script's device facts.
void ApplyDeviceFacts(const DeviceFacts& facts, Engine& engine);

}  // namespace hs
