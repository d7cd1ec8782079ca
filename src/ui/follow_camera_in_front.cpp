#include "ui/follow_camera_in_front.h"

#include "platform/core/engine.h"

namespace hs {

void FollowCameraInFront::LateUpdate() {
  const SceneObject* camera = FirstPersonCamera.get();
  if (!camera) return;
  SceneObject& self = object();
  const Vec3 target = camera->TransformPoint({0, 0, distanceToHead});
  const Vec3 next =
      SmoothDamp(self.Position(), target, velocity, smoothFactor, engine().Time().deltaTime);
  // A panel that has come to rest is left alone, so a still frame changes nothing a renderer
  // would have to redraw.
  if (!next.Identical(self.Position())) self.SetPosition(next);
  // Facing away from the user, as panels in the room are read.
  const Quat facing = Quat::LookRotation(next - camera->Position(), Vec3::Up());
  if (!facing.Identical(self.Rotation())) self.SetRotation(facing);
}

HS_DEFINE_COMPONENT(FollowCameraInFront)
void FollowCameraInFront::Declare(ClassBuilder<FollowCameraInFront>& c) {
  c.HS_FIELD(FirstPersonCamera)
      .HS_FIELD(distanceToHead)
      .HS_FIELD(smoothFactor)
      .HS_FIELD(velocity);
}

}  // namespace hs
