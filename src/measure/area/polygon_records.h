// The small geometry records of the area subsystem: vertices with neighbour links and corner
// flags, edges, half-edges, triangles, and the index records Edge2 / Triangle2.
//
// Ownership. The records are shared by reference, and their links form cycles (a vertex's
// prevVertex/nextVertex ring, vertex <-> triangle, vertex <-> half-edge, half-edge rings). Plain
// std::shared_ptr everywhere would leak every such cycle, so references are split by a fixed
// rank, Triangle > HalfEdge > Vertex:
//   * owning references (std::shared_ptr) only point down the rank: Triangle -> its vertices and
//     its half-edge, HalfEdge -> its vertex, Edge -> its vertices; and from lists (a list of
//     vertices or triangles owns its entries).
//   * every other reference (same rank or up the rank) is a std::weak_ptr: Vertex::prevVertex,
//     nextVertex, halfEdge, triangle; HalfEdge::t, nextEdge, prevEdge, oppositeEdge.
// A cycle of owning references is therefore impossible however the records are wired, so nothing
// leaks (LeakSanitizer-clean), and a link whose target is gone reads as empty (`lock()` gives
// nullptr) instead of dangling. The price: a record stays alive while an owning reference or a
// list holds it; a weak link alone does not keep it alive. In TwoDimension2 the working vertex
// list owns the vertices during the triangulation and the returned triangles own them afterwards.
//
// Edge2 could be a shared record like the others, but nothing ever shares or mutates one after
// creation, so it is a plain value (hold a std::shared_ptr<Edge2> if sharing is ever needed).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/maths/math.h"

namespace hs {

struct Vertex;
struct Edge;
struct HalfEdge;
struct Triangle;

using VertexRef = std::shared_ptr<Vertex>;
using EdgeRef = std::shared_ptr<Edge>;
using HalfEdgeRef = std::shared_ptr<HalfEdge>;
using TriangleRef = std::shared_ptr<Triangle>;

struct Vertex {
  Vec3 position;
  std::weak_ptr<HalfEdge> halfEdge;  // not set by any operation here
  std::weak_ptr<Triangle> triangle;  // not set by any operation here
  std::weak_ptr<Vertex> prevVertex;  // previous corner of the polygon
  std::weak_ptr<Vertex> nextVertex;  // next corner of the polygon
  bool isReflex = false;             // corner turns clockwise or is straight
  bool isConvex = false;             // corner turns counter-clockwise
  bool isEar = false;                // not set by any operation here

  explicit Vertex(Vec3 position_);
  // (position.x, position.z): the point in the horizontal plane.
  Vec2 GetPos2D_XZ() const;
};

struct Edge {
  VertexRef v1;
  VertexRef v2;
  bool isIntersecting = false;

  Edge(VertexRef v1_, VertexRef v2_);
  // A new vertex for each position.
  Edge(Vec3 v1_, Vec3 v2_);
  // (v.position.x, v.position.z).
  static Vec2 GetVertex2D(const Vertex& v);
  // Swaps v1 and v2.
  void FlipEdge();
};

struct HalfEdge {
  VertexRef v;
  std::weak_ptr<Triangle> t;
  std::weak_ptr<HalfEdge> nextEdge;
  std::weak_ptr<HalfEdge> prevEdge;
  std::weak_ptr<HalfEdge> oppositeEdge;

  explicit HalfEdge(VertexRef v_);
};

struct Triangle {
  VertexRef v1;
  VertexRef v2;
  VertexRef v3;
  HalfEdgeRef halfEdge;

  Triangle(VertexRef v1_, VertexRef v2_, VertexRef v3_);
  // A new vertex for each position.
  Triangle(Vec3 v1_, Vec3 v2_, Vec3 v3_);
  // Sets halfEdge only.
  explicit Triangle(HalfEdgeRef halfEdge_);
  // Swaps v1 and v2.
  void ChangeOrientation();
};

// An edge between two point indices (working record of the Delaunay triangulator).
struct Edge2 {
  int32_t p1 = 0;
  int32_t p2 = 0;

  Edge2() = default;
  Edge2(int32_t p1_, int32_t p2_) : p1(p1_), p2(p2_) {}
  // True when both edges join the same two indices, in either direction.
  bool Equals(const Edge2& other) const {
    return (p1 == other.p2 && p2 == other.p1) || (p1 == other.p1 && p2 == other.p2);
  }
};

// A triangle of three point indices; a value record, copied on assignment.
struct Triangle2 {
  int32_t p1 = 0;
  int32_t p2 = 0;
  int32_t p3 = 0;

  Triangle2() = default;
  Triangle2(int32_t p1_, int32_t p2_, int32_t p3_) : p1(p1_), p2(p2_), p3(p3_) {}
};

}  // namespace hs
