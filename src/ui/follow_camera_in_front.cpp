#include "ui/follow_camera_in_front.h"

#include "platform/engine.h"

namespace hs {

void FollowCameraInFront::LateUpdate() {
  const SceneObject* camera = FirstPersonCamera.get();
  if (!camera) return;
  SceneObject& self = object();
  const Vec3 target = camera->TransformPoint({0, 0, distanceToHead});
  const Vec3 next =
      SmoothDamp(self.Position(), target, velocity, smoothFactor, engine().Time().deltaTime);
  self.SetPosition(next);
  // Facing away from the user, as panels in the room are read.
  self.SetRotation(Quat::LookRotation(next - camera->Position(), Vec3::Up()));
}

HS_DEFINE_COMPONENT(FollowCameraInFront)
void FollowCameraInFront::Declare(ClassBuilder<FollowCameraInFront>& c) {
  c.HS_FIELD(FirstPersonCamera)
      .HS_FIELD(distanceToHead)
      .HS_FIELD(smoothFactor)
      .HS_FIELD(velocity);
}

}  // namespace hs
