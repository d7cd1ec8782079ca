// Delaunay triangulation of a 2D point set by the incremental Bowyer–Watson method with one
// enclosing super-triangle. Points are (x, z) pairs of the horizontal plane, written as (x, y).
// The result covers the convex hull of the points (not a concave outline); every result triangle
// turns clockwise in (x, y).
//
// The super-triangle's corners are taken symbolically, as points at infinity. With finite corners
// (centre ± 2·dmax) a Delaunay triangle near the hull whose circumcircle reaches a corner is
// replaced by triangles to that corner, which are dropped at the end, so the result has holes
// along the hull; moving the corners further out only makes this rarer. With corners at infinity
// no circle of input points ever reaches one, so every Delaunay triangle survives. See
// TriangulatePolygonSubFunc_InCircleAtInfinity for the resulting circle tests.
//
// CreateInfluencePolygon (which builds a scene object with the mesh) needs the engine and is
// added by the component's owner.
#pragma once

#include <cstdint>
#include <vector>

#include "measure/area/polygon_records.h"
#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

class SceneObject;

// A component with no per-frame behaviour; no other part of the system calls it.
class Triangulator2 : public Component {
  HS_COMPONENT(Triangulator2)
 public:

  // A new scene object "OurNewMesh1" at the world origin, without a parent, carrying a flat mesh
  // in the horizontal plane: vertices (x, 0, y) for the points, texture coordinates the points,
  // the triangles of TriangulatePolygon and recalculated (upward) normals. No material is set.
  SceneObject* CreateInfluencePolygon(const std::vector<Vec2>& XZofVertices);

  // Three indices into XZofVertices per triangle. Empty for an empty array, for one or two points
  // and for collinear points.
  //
  // Cost: every insertion tests all current triangles (quadratic overall); the circle of a
  // triangle is computed once, when the triangle is made. The triangle list is compacted in one
  // pass per insertion, which keeps exactly the order that removing each triangle in place and
  // continuing with the one that moved into its slot would give.
  static std::vector<int32_t> TriangulatePolygon(const std::vector<Vec2>& XZofVertices);

 private:
  friend struct Triangulator2TestAccess;

  // Whether p lies inside or on the circumcircle of p1, p2, p3 (false when the three lie on one
  // line). The single-precision test, centre from the slopes of the perpendicular bisectors, as
  // long as its answer is sure; an exact test where it is not. The slopes lose the centre for
  // triangles with a nearly horizontal edge or nearly on one line, and rounding decides for points
  // nearly on the circle; a wrong answer there breaks the triangulation (overlapping and reversed
  // triangles, triangles that are not Delaunay).
  static bool TriangulatePolygonSubFunc_InCircle(Vec2 p, Vec2 p1, Vec2 p2, Vec2 p3);

  // Whether p lies inside or on the circumcircle of the working triangle t. Indices below
  // points.size() are input points; index points.size() + k is super-triangle corner k, the
  // limit of centre + λ·d_k as λ → ∞ with d_0 = (−2, −1), d_1 = (0, 2), d_2 = (2, −1) (the
  // directions of the finite corners from the middle of the bounds, which is centre).
  // Each answer is the one the plain circle test gives for all large enough λ:
  //   * no super corner: TriangulatePolygonSubFunc_InCircle;
  //   * one corner s, input points a, b: the circle becomes the open half-plane beyond line ab on
  //     the side of s; on the line itself the chord [a, b] counts (its interior is inside every
  //     such circle and a, b are on it);
  //   * two corners, input point a: the circle becomes the half-plane of points p with
  //     (p − a)·c0 > 0, c0 the circumcentre of (0, d1, d2) for the corners' directions d1, d2. On
  //     the boundary line the circles converge to a chord from a, taken with its ends;
  //   * three corners: every point is inside.
  // Computed in double from the float coordinates, so the ties that matter (points on a common
  // line, symmetric about the centre) are decided exactly for inputs on a common grid.
  static bool TriangulatePolygonSubFunc_InCircleAtInfinity(Vec2 p, const Triangle2& t,
                                                           const std::vector<Vec2>& points,
                                                           Vec2 centre);
};

}  // namespace hs
