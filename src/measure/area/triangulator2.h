// Delaunay triangulation of a 2D point set by the incremental Bowyer–Watson method with one
// enclosing super-triangle (spec Part 3.4). Points are (x, z) pairs of the horizontal plane,
// written as (x, y). The result covers the convex hull of the points (not a concave outline);
// every result triangle turns clockwise in (x, y). All arithmetic is single precision.
//
// CreateInfluencePolygon (which builds a scene object with the mesh) needs the engine and is
// added by the component's owner.
#pragma once

#include <cstdint>
#include <vector>

#include "measure/area/polygon_records.h"
#include "platform/math.h"

namespace hs {

class Triangulator2 {
 public:
  // Three indices into XZofVertices per triangle. Empty for an empty array (the spec leaves that
  // case open), for one or two points and for collinear points.
  //
  // Cost: every insertion tests all current triangles (quadratic overall). The triangle list is
  // compacted in one pass per insertion, which keeps exactly the order that removing each
  // triangle in place and continuing with the one that moved into its slot would give.
  static std::vector<int32_t> TriangulatePolygon(const std::vector<Vec2>& XZofVertices);

 private:
  friend struct Triangulator2TestAccess;

  // Whether p lies inside or on the circumcircle of p1, p2, p3 (false when all three lie on one
  // horizontal line).
  static bool TriangulatePolygonSubFunc_InCircle(Vec2 p, Vec2 p1, Vec2 p2, Vec2 p3);
};

}  // namespace hs
