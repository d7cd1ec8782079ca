/*
 * Turns a scene's bindings and controls into callbacks that vet a script's calls and control
 * paths, and copies a script's device facts into an engine. Each callback holds a getter and asks
 * it for the scene or registry on every call, so it sees whatever the getter returns at that
 * moment. The overloads without arguments pass a getter over a scene they build themselves. A
 * getter that returns null makes the callback refuse everything.
 */
#include "common/session_checks.h"

#include <memory>
#include <optional>

#include "app/app.h"
#include "common/json_value.h"
#include "common/strict_json.h"
#include "platform/core/engine.h"
#include "platform/drawing/ui.h"

namespace hs {

namespace {

// The registry of a scene built only to read its bindings (for checking scripts and listing).
struct RegistryOnly {
  // Declared before the app so that it exists when BuildApp takes it and is destroyed after the
  // app.
  Engine engine;
  std::unique_ptr<App> app = BuildApp(engine);
};

}  // namespace

ControlCheck ControlsCheck() {
  // Shared because std::function copies its target: every copy of the check keeps this one scene
  // alive.
  auto scene = std::make_shared<RegistryOnly>();
  return ControlsCheck([scene]() -> const Engine* { return &scene->engine; });
}

ControlCheck ControlsCheck(std::function<const Engine*()> scene) {
  return [scene](const std::string& path) -> std::optional<ControlFacts> {
    const Engine* e = scene();
    const SceneObject* o = e ? e->FindByPath(path) : nullptr;
    if (!o) return std::nullopt;
    // The first Control among the components decides; an object without one is refused like an
    // unknown path.
    for (const auto& c : o->Components()) {
      const auto* control = dynamic_cast<const Control*>(c.get());
      if (!control) continue;
      ControlFacts f{control->Kind()};
      if (const auto* s = dynamic_cast<const Slider*>(control)) {
        // Other kinds keep a range of 0 to 0.
        f.min = s->minValue();
        f.max = s->maxValue();
      }
      return f;
    }
    return std::nullopt;
  };
}

BindingCheck RegistryCheck() {
  auto scene = std::make_shared<RegistryOnly>();
  return RegistryCheck([scene]() -> const Bindings* { return &scene->app->bindings; });
}

BindingCheck RegistryCheck(std::function<const Bindings*()> registry) {
  return [registry](const std::string& name, const std::vector<nlohmann::json>& args,
                    std::string* reason) {
    const Bindings* bindings = registry();
    const Bindings::Binding* b = bindings ? bindings->Find(name) : nullptr;
    if (!b) {
      *reason = "unknown binding " + Quoted(name);
      return false;
    }
    // A number must fit the parameter it is for, or the store could not keep it later.
    for (size_t i = 0; i < args.size() && i < b->params.size(); ++i) {
      const nlohmann::json& a = args[i];
      if (!a.is_number()) continue;
      const std::string which = "argument " + std::to_string(i + 1) + " of " + Bindings::Signature(*b);
      if (b->params[i] == ArgType::Float && !FitsFloat(a)) {
        *reason = which + " is outside the 32-bit float range";
        return false;
      }
      // For example, 3000000000 is refused here, while a number written with a fraction goes on to
      // the checks below.
      if (b->params[i] == ArgType::Int && a.is_number_integer() && !FitsInt32(a)) {
        *reason = which + " is a whole number outside 32 bits";
        return false;
      }
      // Reached, for instance, by 1e300 given for an Int: it is not an integer in the JSON, so the
      // test above lets it pass.
      if (!FitsFloat(a)) {  // fits no parameter and has no argument form
        *reason = which + " must be " + ArgTypeName(b->params[i]);
        return false;
      }
    }
    auto converted = ArgsFromJson(args);
    if (!converted) {
      *reason = "arguments must be booleans, numbers or texts";
      return false;
    }
    // Has the final say and fills in the reason itself.
    return Bindings::Fits(*b, *converted, reason);
  };
}

void ApplyDeviceFacts(const DeviceFacts& facts, Engine& engine) {
  Device& dev = engine.device();
  Headset& headset = engine.headset();
  if (facts.statesBattery) {
    dev.batteryLevel = facts.battery;
    dev.hasBattery = facts.hasBattery;
  }
  if (facts.statesName) dev.name = facts.name;
  dev.developmentBuild = facts.developmentBuild;
  dev.decimalSeparator = facts.decimalSeparator;
  dev.network = facts.network;
  for (int i = 0; i < 2; ++i)
    if (facts.rayOffset[i]) headset.controllers[i].rayOffset = *facts.rayOffset[i];
  headset.dominantHand = facts.handedness;
}

}  // namespace hs
