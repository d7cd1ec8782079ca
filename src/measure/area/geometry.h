// Static predicates of the area subsystem, each in a class that holds no state.
// All arithmetic is single precision.
#pragma once

#include "platform/maths/math.h"

namespace hs {

class Geometry {
 public:
  Geometry() = delete;
  // True when p1, p2, p3 turn clockwise; collinear points count as clockwise.
  static bool IsTriangleOrientedClockwise(Vec2 p1, Vec2 p2, Vec2 p3);
};

class Intersections {
 public:
  Intersections() = delete;
  // Strictly inside (barycentric): points on an edge or a corner are outside, and a degenerate
  // triangle contains nothing.
  static bool IsPointInTriangle(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p);
};

class MathUtility {
 public:
  MathUtility() = delete;
  // index wrapped into 0 … listSize − 1 (−1 → listSize − 1, listSize → 0). listSize must not be
  // 0; this implementation returns 0 for it instead of dividing by zero. A negative listSize
  // follows the formula ((index mod listSize) + listSize) mod listSize (truncating mod).
  static int ClampListIndex(int index, int listSize);
};

}  // namespace hs
