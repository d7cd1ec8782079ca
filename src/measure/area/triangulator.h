// Ear-clipping triangulator of a closed 2D outline.
//
// The outline is closed implicitly (the last point connects back to the first). `Triangulate`
// walks it counter-clockwise, whatever its winding, and returns three indices into the outline
// per triangle, in clipping order; every triangle is counter-clockwise. Outlines that have no ear
// left (self-intersecting, all points on one line, two points at one position) end when the try
// budget runs out and give the triangles found so far. All arithmetic is single precision.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace hs {

class Triangulator {
 public:
  explicit Triangulator(const std::vector<Vec2>& points);
  // Keeps (x, y) of every point; z is dropped.
  explicit Triangulator(const std::vector<Vec3>& points);

  // Indices into the outline, three per triangle: 3·(n − 2) of them when fully triangulated,
  // fewer (possibly none) when the clipping gives up. Empty for fewer than three points.
  std::vector<int32_t> Triangulate() const;

  const std::vector<Vec2>& Points() const { return m_points; }

 private:
  friend struct TriangulatorTestAccess;

  // Signed area: positive for a counter-clockwise outline, negative for a clockwise one.
  float Area() const;
  // Whether the corner at working position v (between u and w) is an ear.
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
  // Whether P lies in triangle ABC, boundary and corners included.
  static bool InsideTriangle(Vec2 A, Vec2 B, Vec2 C, Vec2 P);

  std::vector<Vec2> m_points;
};

}  // namespace hs
