// A bounding volume hierarchy over triangles: the nearest triangle a ray meets, the triangles
// whose boxes overlap a box, and the point of the triangles nearest a given point.
//
// Built once from a triangle soup (binned surface-area heuristic, at most four triangles to a
// leaf) and read many times; a change of the triangles is a new build. Rays meet triangles from
// either side.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/maths/math.h"

namespace hs {

struct Aabb {
  Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  void Grow(Vec3 p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
  void Grow(const Aabb& b) {
    if (b.min.x < min.x) min.x = b.min.x;
    if (b.min.y < min.y) min.y = b.min.y;
    if (b.min.z < min.z) min.z = b.min.z;
    if (b.max.x > max.x) max.x = b.max.x;
    if (b.max.y > max.y) max.y = b.max.y;
    if (b.max.z > max.z) max.z = b.max.z;
  }
  bool Empty() const { return min.x > max.x; }
  Vec3 Centre() const { return (min + max) * 0.5f; }
  float HalfArea() const;
  bool Overlaps(const Aabb& b) const;
  // Squared distance from p to the box (0 inside).
  float SqrDistance(Vec3 p) const;
};

// The point of triangle abc nearest to p.
Vec3 ClosestPointOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
// The point of segment ab nearest to p.
Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b);
// Where the ray from `origin` along `dir` meets triangle abc (either side), at a distance t in
// (0, maxT] in units of |dir|; false when it does not.
bool RayMeetsTriangle(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, Vec3 c, float maxT, float* t);

class TriangleBvh {
 public:
  // Triangles as three corners each (a, b, c of triangle i at 3i, 3i + 1, 3i + 2).
  void Build(const std::vector<Vec3>& corners);
  void Clear();
  size_t TriangleCount() const { return order_.size(); }
  size_t NodeCount() const { return nodes_.size(); }

  // The nearest triangle the ray meets within maxT (in units of |dir|): its index and t.
  bool Raycast(Vec3 origin, Vec3 dir, float maxT, float* t, uint32_t* triangle) const;
  // Calls f(triangle) for every triangle whose box overlaps `box`.
  template <class F>
  void Overlapping(const Aabb& box, F&& f) const;
  // The point of all triangles nearest to p, when one lies within maxDistance.
  bool Nearest(Vec3 p, float maxDistance, Vec3* point, float* distance, uint32_t* triangle) const;

 private:
  struct Node {
    Aabb box;
    uint32_t first = 0;  // a leaf's first entry in order_; an inner node's left child
    uint32_t count = 0;  // triangles in a leaf; 0 for an inner node (right child = first + 1)
  };

  std::vector<Node> nodes_;
  std::vector<uint32_t> order_;  // triangle indices in leaf order
  std::vector<Vec3> corners_;    // corners in leaf order, three per triangle
};

template <class F>
void TriangleBvh::Overlapping(const Aabb& box, F&& f) const {
  if (nodes_.empty()) return;
  uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (!n.box.Overlaps(box)) continue;
    if (n.count > 0) {
      for (uint32_t i = n.first; i < n.first + n.count; ++i) {
        Aabb t;
        t.Grow(corners_[3 * i]);
        t.Grow(corners_[3 * i + 1]);
        t.Grow(corners_[3 * i + 2]);
        if (t.Overlaps(box)) f(order_[i]);
      }
    } else if (top + 2 <= 64) {
      stack[top++] = n.first;
      stack[top++] = n.first + 1;
    }
  }
}

}  // namespace hs
