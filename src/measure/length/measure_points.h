// Moves the two measuring tips to their source points on the controllers (or hands) every
// frame, snapped to a world grid of `snapGridDistance` when grid snapping is on.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"

namespace hs {

class Settings;

class MeasurePoints : public Component {
  HS_COMPONENT(MeasurePoints)
 public:
  void Start() override;
  void Update() override;

  Ref<Settings> settings;
  Ref<SceneObject> controllerPointLeft, controllerPointRight;
  Ref<SceneObject> measurePointLeft, measurePointRight;
};

}  // namespace hs
