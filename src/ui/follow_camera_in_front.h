// Keeps a panel floating `distanceToHead` metres in front of the user's head, following it with
// a smooth lag and turned so that the user reads it face on.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"
#include "platform/core/scene_object.h"

namespace hs {

class FollowCameraInFront : public Component {
  HS_COMPONENT(FollowCameraInFront)
 public:
  void LateUpdate() override;

  Ref<SceneObject> FirstPersonCamera;  // set in the scene: the head camera
  float distanceToHead = 1;            // metres
  float smoothFactor = 0.5f;           // seconds
  Vec3 velocity;                       // of the smoothing, kept from frame to frame
};

}  // namespace hs
