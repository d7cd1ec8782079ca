#include "measure/length/flatten_rotation.h"

namespace hs {

Quat FlattenRotation::Flatten(Vec3 start, Vec3 stop) {
  const Vec3 d = stop - start;
  if (d.SqrMagnitude() < 1e-5f * 1e-5f) return Quat::Identity();
  // A zero horizontal part normalises to the zero vector, for which the look rotation is the
  // identity.
  return Quat::LookRotation(Vec3(d.x, 0.0f, d.z), Vec3::Up());
}

}  // namespace hs
