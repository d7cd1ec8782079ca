// Ear-clipping triangulator of a closed 2D outline.
//
// The outline is closed implicitly (the last point connects back to the first). `Triangulate`
// walks it counter-clockwise, whatever its winding, and returns three indices into the outline
// per triangle, in clipping order; every triangle is counter-clockwise. Outlines that have no ear
// left (self-intersecting, all points on one line) end when the try budget runs out and give the
// triangles found so far. All arithmetic is single precision.
//
// A point placed twice at one position can never be clipped (every ear at it holds its twin), so
// such an outline always runs out of tries. It is then cleaned up and clipped again: a corner
// repeated in a row is dropped, and where the outline passes one position twice it is split there
// into loops, each filled on its own (an hourglass, two squares meeting at a corner). The indices
// still refer to the caller's points. Outlines without a repeated position are never touched.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/maths/math.h"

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
  // Signed area of the outline through the points `loop` (indices into m_points), in that order.
  float LoopArea(const std::vector<int>& loop) const;
  // Clips the outline whose working order V (indices into m_points) runs counter-clockwise and
  // appends the triangles to `indices`, until two points are left or the tries run out. Clipped
  // points leave V.
  void ClipCounterClockwise(std::vector<int>& V, std::vector<int32_t>& indices) const;
  // The outline with every corner repeated in a row dropped, cut into loops where it passes one
  // position twice. Each loop lists indices into m_points in outline order, no two at one
  // position; loops of fewer than three points (a spike out and back) are left out. Without a
  // repeated position this is the one loop 0 … n − 1.
  std::vector<std::vector<int>> LoopsWithoutRepeatedPositions() const;
  // Whether the corner at working position v (between u and w) is an ear.
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
  // Whether P lies in triangle ABC, boundary and corners included.
  static bool InsideTriangle(Vec2 A, Vec2 B, Vec2 C, Vec2 P);

  std::vector<Vec2> m_points;
};

}  // namespace hs
