// Moves the two measuring tips to their source points on the controllers (or hands) every
// frame, snapped to a world grid of `snapGridDistance` when grid snapping is on.
#pragma once

#include "platform/component.h"
#include "platform/scene_object.h"

namespace hs {

class Settings;

class MeasurePoints : public Component {
 public:
  const char* TypeName() const override { return "MeasurePoints"; }
  void Describe(Value& out) const override;
  void Start() override;
  void Update() override;

  Ref<Settings> settings;
  Ref<SceneObject> controllerPointLeft, controllerPointRight;
  Ref<SceneObject> measurePointLeft, measurePointRight;
};

}  // namespace hs
