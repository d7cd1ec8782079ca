#include "ui/follow_camera_in_front.h"

#include <algorithm>

#include "platform/engine.h"

namespace hs {

namespace {

// Critically damped smoothing of `current` towards `target` over about `smoothTime` seconds,
// without a speed limit: the new position, with `velocity` updated. It never passes the target.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
  const float s = std::max(smoothTime, 0.0001f);
  const float omega = 2 / s;
  const float x = omega * deltaTime;
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 c = current - target;
  const Vec3 tmp = (velocity + c * omega) * deltaTime;
  velocity = (velocity - tmp * omega) * e;
  Vec3 next = target + (c + tmp) * e;
  if (Dot(target - current, next - target) > 0) {  // passed the target
    next = target;
    velocity = Vec3::Zero();
  }
  return next;
}

}  // namespace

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
