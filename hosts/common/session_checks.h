// What a host checks a session script against before playing it, and how it applies the
// script's device facts: the same in the simulator and in the browser.
#pragma once

#include <functional>

#include "common/session.h"
#include "platform/reflection/bindings.h"
#include "platform/services/device.h"

namespace hs {

class Engine;

// The binding check that refuses unknown bindings and arguments that do not fit, against the
// registry `registry` returns when asked.
BindingCheck RegistryCheck(std::function<const Bindings*()> registry);
// The check that refuses a control path that names no control of the scene `scene` returns.
ControlCheck ControlsCheck(std::function<const Engine*()> scene);

// The same against a scene built only for them. The scene's components take the places that
// only one live scene should hold (the options hub that every component reads, the log), so a
// host makes these checks before it builds its own scene, or checks against that scene.
BindingCheck RegistryCheck();
ControlCheck ControlsCheck();

// Sets the engine's device, the headset's dominant hand and the pointing offsets the script
// states from the script's device facts; the device's name and battery only where the script
// states them.
void ApplyDeviceFacts(const DeviceFacts& facts, Engine& engine);

}  // namespace hs
