// Sits on a controller's pointer and, in every physics step, casts its ray against the panels'
// layer. When the dominant controller's ray starts or stops meeting a panel it switches the
// settings hub's displayingUIPointers, so that the tools ignore their buttons meanwhile.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/reflection/fields.h"

namespace hs {

class Settings;
class TextLabel;

class ControllerUI : public Component {
  HS_COMPONENT(ControllerUI)
 public:
  void Start() override;
  void FixedUpdate() override;

  Ref<Settings> settings;  // Settings::Instance, taken before the first frame
  Engine::RaycastHit hit;  // the last ray cast's result
  bool lastHit = false;    // the ray met a panel at the last test
  bool rightController = false;  // set in the scene: this is the right controller's pointer
  int32_t layer = 0;             // set in the scene: the panels' physics layer
  int32_t layerMask = 0;         // that layer alone (taken modulo 32)
  Ref<TextLabel> debugText;

 private:
  // The ray from this object along its forward axis, of unlimited length, against layerMask.
  bool Cast();
  float hitDistance() const { return hit.distance; }
};

}  // namespace hs
