#include "measure/area/geometry.h"

#include <cstdint>

// Single precision, every operation rounded on its own: no fused multiply-add contraction
// (clang contracts a*b + c within an expression by default on targets with FMA, e.g. arm64).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace hs {

bool Geometry::IsTriangleOrientedClockwise(Vec2 p1, Vec2 p2, Vec2 p3) {
  const float determinant =
      p1.x * p2.y + p3.x * p1.y + p2.x * p3.y - p1.x * p3.y - p3.x * p2.y - p2.x * p1.y;
  return determinant <= 0.0f;
}

bool Intersections::IsPointInTriangle(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p) {
  const float denominator = (p2.y - p3.y) * (p1.x - p3.x) + (p3.x - p2.x) * (p1.y - p3.y);
  // With d = 0 the divisions below give ±inf or NaN, which fail every test; say so directly.
  if (denominator == 0.0f) return false;
  const float a = ((p2.y - p3.y) * (p.x - p3.x) + (p3.x - p2.x) * (p.y - p3.y)) / denominator;
  const float b = ((p3.y - p1.y) * (p.x - p3.x) + (p1.x - p3.x) * (p.y - p3.y)) / denominator;
  const float c = 1.0f - a - b;
  return a > 0.0f && a < 1.0f && b > 0.0f && b < 1.0f && c > 0.0f && c < 1.0f;
}

int MathUtility::ClampListIndex(int index, int listSize) {
  if (listSize == 0) return 0;
  // 64-bit so that neither INT_MIN % -1 nor the sum can overflow.
  const int64_t size = listSize;
  return static_cast<int>(((index % size) + size) % size);
}

}  // namespace hs
