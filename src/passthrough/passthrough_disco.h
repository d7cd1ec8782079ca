// Takes over the passthrough layer in every frame: the edge colour turns once round the colour
// wheel every 10 seconds and the contrast swings with the sine of the time.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"

namespace hs {

class PassthroughLayer;

class PassthroughDisco : public Component {
  HS_COMPONENT(PassthroughDisco)
 public:
  // The object that carries the headset's camera rig, found by this name.
  static constexpr const char* kCameraRigName = "CameraRig";

  void Start() override;
  void Update() override;

  Ref<PassthroughLayer> passthroughLayer;  // the rig's layer, found before the first frame
};

}  // namespace hs
