/*
 * Builds and reorders the records: constructors given vertices share them with the caller, those
 * given positions allocate their own.
 */
#include "measure/area/polygon_records.h"

#include <utility>

namespace hs {

Vertex::Vertex(Vec3 position_) : position(position_) {}

// Height is dropped and z becomes the 2D y: (1, 5, 3) gives (1, 3).
Vec2 Vertex::GetPos2D_XZ() const { return {position.x, position.z}; }

Edge::Edge(VertexRef v1_, VertexRef v2_) : v1(std::move(v1_)), v2(std::move(v2_)) {}

Edge::Edge(Vec3 v1_, Vec3 v2_)
    : v1(std::make_shared<Vertex>(v1_)), v2(std::make_shared<Vertex>(v2_)) {}

Vec2 Edge::GetVertex2D(const Vertex& v) { return {v.position.x, v.position.z}; }

void Edge::FlipEdge() { std::swap(v1, v2); }

HalfEdge::HalfEdge(VertexRef v_) : v(std::move(v_)) {}

Triangle::Triangle(VertexRef v1_, VertexRef v2_, VertexRef v3_)
    : v1(std::move(v1_)), v2(std::move(v2_)), v3(std::move(v3_)) {}

Triangle::Triangle(Vec3 v1_, Vec3 v2_, Vec3 v3_)
    : v1(std::make_shared<Vertex>(v1_)),
      v2(std::make_shared<Vertex>(v2_)),
      v3(std::make_shared<Vertex>(v3_)) {}

Triangle::Triangle(HalfEdgeRef halfEdge_) : halfEdge(std::move(halfEdge_)) {}

// Exchanging two corners reverses the winding, (a, b, c) to (b, a, c); `halfEdge` is left
// untouched.
void Triangle::ChangeOrientation() { std::swap(v1, v2); }

}  // namespace hs
