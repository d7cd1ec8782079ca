// Sits on a controller's pointer and, in every physics step, casts its ray against the panels'
// layer. When the dominant controller's ray starts or stops meeting a panel it switches the
// settings hub's displayingUIPointers, so that the tools ignore their buttons meanwhile.
//
// The ray is the one the user sees: it starts and points where the ray pointer's does (the
// controller's pointing pose, which a headset reports apart from its grip), so the lock of the
// tools and the drawn ray never disagree.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/reflection/fields.h"

namespace hs {

class RayPointer;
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
  // Set in the scene: the pointer whose ray this is. Without one, the ray runs from this object
  // along its forward axis.
  Ref<RayPointer> pointer;

 private:
  // The pointing ray, of unlimited length, against layerMask.
  bool Cast();
  float hitDistance() const { return hit.distance; }
};

}  // namespace hs
