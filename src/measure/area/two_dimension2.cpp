/*
 * Splits polygons into triangles, as a fan for convex outlines and by ear clipping for concave
 * ones. Ear clipping works on the xz projection: the points become a ring of linked vertices, each
 * is classed as reflex or convex, and ears are cut off one at a time until three vertices remain.
 * After a cut only the two neighbours are classed and tested again. Corners that turn clockwise
 * count as reflex, so the outline has to run the other way round. The class also exposes its
 * stored triangles to reflection as nested position lists.
 */
#include "measure/area/two_dimension2.h"

#include <algorithm>
#include <string>

#include "measure/area/geometry.h"
#include "platform/core/log.h"

namespace hs {

namespace {

// Removes the first entry that is v (as List.Remove does); false when there is none.
bool RemoveFirst(std::vector<VertexRef>& list, const VertexRef& v) {
  // Compares the shared pointers, not the positions, so two vertices at the same place remain
  // separate entries.
  auto it = std::find(list.begin(), list.end(), v);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void LogCount(const std::vector<TriangleRef>& triangles) {
  Log("triangles.Count: " + std::to_string(triangles.size()));
}

}  // namespace

// Every triangle shares the first point, which stays inside the outline only if it is convex. Five
// points give (0,1,2), (0,2,3) and (0,3,4). Fewer than three give an empty list.
std::vector<TriangleRef> TwoDimension2::TriangulateConvexPolygon(
    const std::vector<VertexRef>& convexHullpoints) {
  std::vector<TriangleRef> triangles;
  const size_t count = convexHullpoints.size();
  if (count < 3) return triangles;
  triangles.reserve(count - 2);
  for (size_t i = 0; i + 2 < count; ++i) {
    triangles.push_back(std::make_shared<Triangle>(
        convexHullpoints[0], convexHullpoints[i + 1], convexHullpoints[i + 2]));
  }
  return triangles;
}

std::vector<TriangleRef> TwoDimension2::TriangulateConcavePolygon(const std::vector<Vec3>& points) {
  std::vector<TriangleRef> triangles;
  const int n = static_cast<int>(points.size());

  // Three points are returned as one triangle in the order given, with no orientation test.
  if (n == 3) {
    triangles.push_back(std::make_shared<Triangle>(points[0], points[1], points[2]));
    return triangles;
  }
  if (n < 3) return triangles;  // precondition broken: nothing to triangulate

  // The working vertex list owns the vertices; prev/next links are weak (see polygon_records.h).
  std::vector<VertexRef> vertices;
  vertices.reserve(points.size());
  for (const Vec3& p : points) vertices.push_back(std::make_shared<Vertex>(p));
  // Closes the ring, which needs the index helper to wrap at both ends: vertex 0 has vertex n − 1
  // before it, and vertex n − 1 has vertex 0 after it.
  for (int i = 0; i < n; ++i) {
    vertices[i]->prevVertex = vertices[MathUtility::ClampListIndex(i - 1, n)];
    vertices[i]->nextVertex = vertices[MathUtility::ClampListIndex(i + 1, n)];
  }

  // All vertices must be classed before the first ear test, because IsVertexEar reads the reflex
  // flag of every vertex in the list.
  for (const VertexRef& v : vertices) CheckIfReflexOrConvex(*v);
  std::vector<VertexRef> earVertices;
  for (const VertexRef& v : vertices) IsVertexEar(v, vertices, earVertices);

  // Every pass removes one vertex, so at most n − 3 passes; the guard only makes that explicit.
  for (int guard = n; vertices.size() > 3 && guard > 0; --guard) {
    if (earVertices.empty()) {  // no ear to take: the input broke the preconditions
      LogCount(triangles);
      return triangles;
    }
    // These strong references keep the three vertices alive while the lists change, since the
    // links between them are weak.
    VertexRef ear = earVertices.front();
    VertexRef prev = ear->prevVertex.lock();
    VertexRef next = ear->nextVertex.lock();
    if (!prev || !next || prev == ear || next == ear || prev == next) {  // cannot happen for n > 3
      LogCount(triangles);
      return triangles;
    }

    // The order ear, prev, next turns against the outline. With prev (0,0), ear (1,0) and next
    // (1,1) in xz the outline turns counterclockwise there and the triangle clockwise.
    triangles.push_back(std::make_shared<Triangle>(ear, prev, next));

    earVertices.erase(earVertices.begin());
    RemoveFirst(vertices, ear);
    prev->nextVertex = next;
    next->prevVertex = prev;

    // Both neighbours are classed against the new links before either is tested, since each test
    // reads the other's flag as well.
    CheckIfReflexOrConvex(*prev);
    CheckIfReflexOrConvex(*next);
    // Old entries go first because IsVertexEar appends without looking for duplicates. A neighbour
    // that is still an ear moves to the back of the queue.
    RemoveFirst(earVertices, prev);
    RemoveFirst(earVertices, next);
    IsVertexEar(prev, vertices, earVertices);
    IsVertexEar(next, vertices, earVertices);
  }

  // The last three vertices form the final triangle with no ear test, in the same turning order as
  // the clipped ones.
  if (vertices.size() == 3) {
    const VertexRef& f = vertices.front();
    VertexRef prev = f->prevVertex.lock();
    VertexRef next = f->nextVertex.lock();
    if (prev && next) triangles.push_back(std::make_shared<Triangle>(f, prev, next));
  }

  LogCount(triangles);
  return triangles;
}

// Seven separate vertices, the last three at the same position. They carry no links yet, so
// CheckIfReflexOrConvex would class each as reflex until they are joined into a ring.
std::vector<VertexRef> TwoDimension2::BuildTestOutline() {
  return {
      std::make_shared<Vertex>(Vec3(0, 0, 3)), std::make_shared<Vertex>(Vec3(0, 1, 3)),
      std::make_shared<Vertex>(Vec3(1, 2, 1)), std::make_shared<Vertex>(Vec3(1, 1, 3)),
      std::make_shared<Vertex>(Vec3(2, 1, 3)), std::make_shared<Vertex>(Vec3(2, 1, 3)),
      std::make_shared<Vertex>(Vec3(2, 1, 3)),
  };
}

void TwoDimension2::CheckIfReflexOrConvex(Vertex& v) {
  v.isReflex = false;
  v.isConvex = false;
  VertexRef prev = v.prevVertex.lock();
  VertexRef next = v.nextVertex.lock();
  if (!prev || !next) {  // not linked into a polygon: never an ear
    v.isReflex = true;
    return;
  }
  if (Geometry::IsTriangleOrientedClockwise(prev->GetPos2D_XZ(), v.GetPos2D_XZ(),
                                            next->GetPos2D_XZ())) {
    v.isReflex = true;
  } else {
    v.isConvex = true;
  }
}

// Testing the reflex vertices is enough, because if any vertex of a simple polygon lies inside the
// candidate triangle, a reflex one does too. A reflex prev or next is tested as well, so the
// result depends on how IsPointInTriangle treats the triangle's own corners.
void TwoDimension2::IsVertexEar(const VertexRef& v, const std::vector<VertexRef>& vertices,
                                std::vector<VertexRef>& earVertices) {
  if (v->isReflex) return;
  VertexRef prev = v->prevVertex.lock();
  VertexRef next = v->nextVertex.lock();
  if (!prev || !next) return;
  const Vec2 a = prev->GetPos2D_XZ();
  const Vec2 b = v->GetPos2D_XZ();
  const Vec2 c = next->GetPos2D_XZ();
  for (const VertexRef& r : vertices) {
    if (r->isReflex && Intersections::IsPointInTriangle(a, b, c, r->GetPos2D_XZ())) return;
  }
  earVertices.push_back(v);
}

HS_DEFINE_COMPONENT(TwoDimension2)
void TwoDimension2::Declare(ClassBuilder<TwoDimension2>& c) {
  c.Field("moreTriangles", &Self::TrianglePositions);
}

// A null triangle becomes an empty array and a null vertex a null value, so positions in the
// result match those in moreTriangles.
Value TwoDimension2::TrianglePositions() const {
  Value list = Value::Array();
  for (const auto& t : moreTriangles) {
    Value tri = Value::Array();
    if (t)
      for (const auto& v : {t->v1, t->v2, t->v3}) tri.Push(v ? Value::Vec(v->position) : Value::Null());
    list.Push(std::move(tri));
  }
  return list;
}

}  // namespace hs
