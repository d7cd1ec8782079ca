// Upright orientation of the labels and marks along a tape.
#pragma once

#include "platform/maths/math.h"

namespace hs {

class FlattenRotation {
 public:
  // Level rotation facing along the horizontal part of the direction from start to stop, with
  // world up. The identity when the points coincide (closer than 1e-5) or when stop lies straight
  // above or below start.
  static Quat Flatten(Vec3 start, Vec3 stop);
};

}  // namespace hs
