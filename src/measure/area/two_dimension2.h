// Ear-clipping triangulation with reflex/convex/ear classification of polygon corners in the
// horizontal (x, z) plane, and a fan triangulation of convex polygons.
//
// TwoDimension2 is a component that no measuring mode uses: in a scene that carries it, it
// fan-triangulates a fixed test outline before its first frame and does nothing per frame.
#pragma once

#include <vector>

#include "measure/area/polygon_records.h"
#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

class TwoDimension2 : public Component {
  HS_COMPONENT(TwoDimension2)
 public:
  void Start() override { moreTriangles = TriangulateConvexPolygon(BuildTestOutline()); }

  // The fan of the test outline, filled before the first frame.
  std::vector<TriangleRef> moreTriangles;

  // A fan from the first vertex, sharing the given vertex records: (p0, p[i+1], p[i+2]) for
  // i = 0 … count − 3. Fewer than three vertices give an empty list.
  static std::vector<TriangleRef> TriangulateConvexPolygon(
      const std::vector<VertexRef>& convexHullpoints);

  // Ear clipping of a simple polygon given counter-clockwise in the (x, z) plane. Triangles are
  // (ear, previous, next) with new vertex records (one per point, shared between triangles).
  // Logs "triangles.Count: N" when at least four points are given.
  // Input that breaks the preconditions neither crashes nor loops: fewer than three points give
  // an empty list (nothing logged); when no ear is left while more than three vertices remain
  // (clockwise, self-intersecting or otherwise degenerate outlines) the triangles found so far
  // are logged and returned.
  static std::vector<TriangleRef> TriangulateConcavePolygon(const std::vector<Vec3>& points);

  // The seven vertices of the fixed test outline: (0,0,3), (0,1,3), (1,2,1), (1,1,3), (2,1,3),
  // (2,1,3), (2,1,3), new records in this order.
  static std::vector<VertexRef> BuildTestOutline();

 private:
  friend struct TwoDimension2TestAccess;
  // The corners of each triangle of moreTriangles, as the description shows them.
  Value TrianglePositions() const;

  // Sets isReflex (clockwise or straight corner) or isConvex (counter-clockwise corner) from
  // the (x, z) points of prevVertex, v and nextVertex. A vertex without both links is reflex.
  static void CheckIfReflexOrConvex(Vertex& v);
  // Appends v to earVertices when it is convex and no reflex vertex of `vertices` lies strictly
  // inside the triangle (prevVertex, v, nextVertex).
  static void IsVertexEar(const VertexRef& v, const std::vector<VertexRef>& vertices,
                          std::vector<VertexRef>& earVertices);
};

}  // namespace hs
