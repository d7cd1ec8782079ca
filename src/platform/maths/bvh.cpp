/*
 * Builds a tree of boxes over triangles and answers ray and nearest-point queries with it. Build
 * sorts small per-triangle records in place, so that a node is just a range of them, then copies
 * the corners out in that order for the leaves to read in sequence. Both queries walk the tree
 * with a fixed stack, visit the nearer child first and shrink their limit at each hit, which lets
 * them skip boxes beyond it. The geometric helpers at the top also stand on their own.
 */
#include "platform/maths/bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace hs {

namespace {

// Nodes of this size or less are not split. A leaf can still hold more: up to twice as many when
// no split is cheaper, or any number when their centres coincide.
constexpr uint32_t kLeafSize = 4;
constexpr int kBins = 12;
// Below this depth splits follow the surface-area heuristic; beyond it they halve the triangles,
// so that the tree stays shallow enough for the fixed traversal stacks whatever the input.
constexpr int kSahDepth = 40;

float Axis(Vec3 v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// Where the ray enters the box (its parameter), or +infinity when it misses it within maxT.
float Enter(const Aabb& b, Vec3 origin, Vec3 inv, float maxT) {
  // Starting at 0 ignores what lies behind the origin, and gives 0 for a ray that starts inside
  // the box.
  float t0 = 0, t1 = maxT;
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {inv.x, inv.y, inv.z};
  const float lo[3] = {b.min.x, b.min.y, b.min.z};
  const float hi[3] = {b.max.x, b.max.y, b.max.z};
  for (int a = 0; a < 3; ++a) {
    float tn = (lo[a] - o[a]) * d[a];
    float tf = (hi[a] - o[a]) * d[a];
    // A negative direction meets the high face first.
    if (tn > tf) std::swap(tn, tf);
    // NaN (a ray in the box's face plane along an axis it does not move on) keeps the bounds.
    if (tn > t0) t0 = tn;
    if (tf < t1) t1 = tf;
    if (t0 > t1) return std::numeric_limits<float>::infinity();
  }
  return t0;
}

// A large finite number stands in for 1/0, since 0 times infinity would be NaN. For a slab from 1
// to 3, an origin at 2 gives about -1e30 to 1e30, which limits nothing, while an origin at 5 gives
// two negative values and so a miss.
float Inverse(float d) { return d != 0 ? 1.0f / d : std::copysign(1e30f, d); }

}  // namespace

float Aabb::HalfArea() const {
  // An empty box has its corners inverted by 2e30, and the products would overflow to infinity.
  if (Empty()) return 0;
  const Vec3 e = max - min;
  return e.x * e.y + e.y * e.z + e.z * e.x;
}

bool Aabb::Overlaps(const Aabb& b) const {
  return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
         min.z <= b.max.z && max.z >= b.min.z;
}

float Aabb::SqrDistance(Vec3 p) const {
  auto gap = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0f); };
  const float dx = gap(p.x, min.x, max.x), dy = gap(p.y, min.y, max.y), dz = gap(p.z, min.z, max.z);
  return dx * dx + dy * dy + dz * dz;
}

Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len = ab.SqrMagnitude();
  // Both ends coincide, and the division below would be by zero.
  if (len <= 0) return a;
  const float t = std::clamp(Dot(p - a, ab) / len, 0.0f, 1.0f);
  return a + ab * t;
}

// The regions of the triangle's plane, as in Ericson's "Real-Time Collision Detection" (5.1.5).
Vec3 ClosestPointOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  // The dot products d1 to d6 place p along ab and ac as seen from each corner. Corners are ruled
  // out first, then edges, so the last case is the interior, where va, vb and vc are the
  // unnormalised weights of a, b and c.
  const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = p - b;
  const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  // Written as a negation so that a NaN sum also lands here.
  if (!(sum > 0)) return ClosestPointOnSegment(p, a, b);  // a degenerate triangle
  const float v = vb / sum, w = vc / sum;
  return a + ab * v + ac * w;
}

bool RayMeetsTriangle(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, Vec3 c, float maxT, float* t) {
  // Solves origin + t·dir = a + u·e1 + v·e2 by Cramer's rule. The sign of det tells which side the
  // ray comes from; only zero is refused, so both sides count.
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = Cross(dir, e2);
  const float det = Dot(e1, p);
  if (det == 0 || !std::isfinite(det)) return false;  // parallel to the triangle, or degenerate
  const float inv = 1.0f / det;
  const Vec3 s = origin - a;
  const float u = Dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const Vec3 q = Cross(s, e1);
  const float v = Dot(dir, q) * inv;
  if (v < 0 || u + v > 1) return false;
  const float at = Dot(e2, q) * inv;
  // The negated test also drops NaN. A hit at exactly maxT is accepted, so in Raycast a later
  // triangle at an equal distance replaces the earlier one.
  if (!(at > 0) || at > maxT) return false;
  *t = at;
  return true;
}

void TriangleBvh::Clear() {
  nodes_.clear();
  order_.clear();
  corners_.clear();
}

void TriangleBvh::Build(const std::vector<Vec3>& corners) {
  Clear();
  const uint32_t n = static_cast<uint32_t>(corners.size() / 3);
  if (n == 0) return;
  // Each triangle's box and centre, kept in the order of the leaves as the splits sort them, so
  // that every pass over a node's triangles reads memory in sequence.
  struct Prim {
    Aabb box;
    Vec3 centre;
    uint32_t index;
  };
  std::vector<Prim> prims(n);
  Aabb all;
  for (uint32_t i = 0; i < n; ++i) {
    Prim& p = prims[i];
    p.box.Grow(corners[3 * i]);
    p.box.Grow(corners[3 * i + 1]);
    p.box.Grow(corners[3 * i + 2]);
    p.centre = p.box.Centre();
    p.index = i;
    all.Grow(p.box);
  }
  // A binary tree with at most n non-empty leaves has at most 2n − 1 nodes.
  nodes_.reserve(2 * static_cast<size_t>(n));
  nodes_.push_back({all, 0, n});
  // Depth-first, with the depth of each pending node.
  std::vector<std::pair<uint32_t, int>> pending{{0u, 0}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    const uint32_t first = nodes_[node].first, count = nodes_[node].count;
    if (count <= kLeafSize) continue;
    Prim* const begin = prims.data() + first;
    Prim* const end = begin + count;
    // Bounds the centres, not the boxes: triangles are sorted into bins by centre, so this is the
    // spread that the bins must cover.
    Aabb cb;
    for (const Prim* p = begin; p != end; ++p) cb.Grow(p->centre);
    const Vec3 extent = cb.max - cb.min;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    const float lo = Axis(cb.min, axis), span = Axis(extent, axis);
    if (!(span > 0)) continue;  // every centre at one point: one leaf
    const float scale = static_cast<float>(kBins) / span;
    auto bin = [&](const Prim& p) {
      // The largest centre would land in bin 12, one past the end. With lo 0 and span 6 the scale
      // is 2: a centre at 2.5 goes to bin 5, and one at 6 is brought back from 12 to 11.
      return std::min(kBins - 1, static_cast<int>((Axis(p.centre, axis) - lo) * scale));
    };
    Prim* mid = begin;
    bool split = false;
    if (depth < kSahDepth) {
      // The cheapest of kBins − 1 planes across the widest spread of the centres.
      Aabb binBox[kBins];
      uint32_t binCount[kBins] = {};
      for (const Prim* p = begin; p != end; ++p) {
        const int b = bin(*p);
        binBox[b].Grow(p->box);
        ++binCount[b];
      }
      float rightArea[kBins];
      uint32_t rightCount[kBins];
      Aabb acc;
      uint32_t c = 0;
      // Sweeps from the right so that entry b sums up bins b to the last. Entry 0 stays unset, and
      // the sweep below reads from entry 1 on.
      for (int b = kBins - 1; b > 0; --b) {
        acc.Grow(binBox[b]);
        c += binCount[b];
        rightArea[b] = acc.HalfArea();
        rightCount[b] = c;
      }
      // The cost of staying a leaf, which a split must beat. A node of half-area 10 with 8
      // triangles costs 80; children of 4 and 5 with 4 triangles each cost 16 + 20 = 36, so it is
      // split.
      float bestCost = nodes_[node].box.HalfArea() * static_cast<float>(count);
      int bestPlane = -1;
      acc = Aabb();
      c = 0;
      for (int b = 0; b < kBins - 1; ++b) {
        acc.Grow(binBox[b]);
        c += binCount[b];
        // A plane with nothing on one side divides nothing.
        if (c == 0 || rightCount[b + 1] == 0) continue;
        const float cost = acc.HalfArea() * static_cast<float>(c) +
                           rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
        if (cost < bestCost) {
          bestCost = cost;
          bestPlane = b;
        }
      }
      if (bestPlane >= 0) {
        // Uses the same bin function as the counting, so the two sides match the counts behind the
        // cost.
        mid = std::partition(begin, end, [&](const Prim& p) { return bin(p) <= bestPlane; });
        split = mid != begin && mid != end;
      } else if (count <= 2 * kLeafSize) {
        continue;  // no split pays for itself: a leaf
      }
    }
    if (!split) {
      // Halve the triangles along the widest spread of their centres.
      mid = begin + count / 2;
      std::nth_element(begin, mid, end, [&](const Prim& p, const Prim& q) {
        return Axis(p.centre, axis) < Axis(q.centre, axis);
      });
    }
    // The children must be adjacent, because a node stores only the left index and the right one
    // is taken as the next.
    const uint32_t left = static_cast<uint32_t>(nodes_.size());
    const uint32_t leftCount = static_cast<uint32_t>(mid - begin);
    Node l{{}, first, leftCount}, r{{}, first + leftCount, count - leftCount};
    for (const Prim* p = begin; p != mid; ++p) l.box.Grow(p->box);
    for (const Prim* p = mid; p != end; ++p) r.box.Grow(p->box);
    nodes_.push_back(l);
    nodes_.push_back(r);
    // From here first means a child index instead of a triangle range. The node is reached by
    // index again, as a reference held across push_back could dangle if the vector grew.
    nodes_[node].first = left;
    nodes_[node].count = 0;
    pending.push_back({left, depth + 1});
    pending.push_back({left + 1, depth + 1});
  }
  order_.resize(n);
  corners_.resize(3 * static_cast<size_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    // The records now stand in leaf order, so a leaf's range indexes both arrays; order_ leads
    // back to the caller's triangle numbers.
    order_[i] = prims[i].index;
    for (int k = 0; k < 3; ++k) corners_[3 * i + k] = corners[3 * prims[i].index + k];
  }
}

bool TriangleBvh::Raycast(Vec3 origin, Vec3 dir, float maxT, float* t, uint32_t* triangle) const {
  if (nodes_.empty()) return false;
  const Vec3 inv{Inverse(dir.x), Inverse(dir.y), Inverse(dir.z)};
  // Shrinks to the nearest hit so far and is the limit for later box and triangle tests. The
  // outputs are written only when something is hit.
  float best = maxT;
  bool found = false;
  uint32_t stack[64];
  int top = 0;
  if (Enter(nodes_[0].box, origin, inv, best) == std::numeric_limits<float>::infinity()) return false;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (n.count > 0) {
      for (uint32_t i = n.first; i < n.first + n.count; ++i) {
        float at;
        if (RayMeetsTriangle(origin, dir, corners_[3 * i], corners_[3 * i + 1], corners_[3 * i + 2],
                             best, &at)) {
          best = at;
          *triangle = order_[i];
          found = true;
        }
      }
      continue;
    }
    const uint32_t a = n.first, b = n.first + 1;
    float ta = Enter(nodes_[a].box, origin, inv, best);
    float tb = Enter(nodes_[b].box, origin, inv, best);
    // The nearer child is taken first, so that its hits prune the farther one.
    if (ta > tb) {
      // After the swap ta belongs to b and tb to a. The farther child is pushed first because the
      // last one pushed is popped next.
      std::swap(ta, tb);
      if (tb != std::numeric_limits<float>::infinity()) stack[top++] = a;
      if (ta != std::numeric_limits<float>::infinity()) stack[top++] = b;
    } else {
      if (tb != std::numeric_limits<float>::infinity()) stack[top++] = b;
      if (ta != std::numeric_limits<float>::infinity()) stack[top++] = a;
    }
  }
  if (found) *t = best;
  return found;
}

bool TriangleBvh::Nearest(Vec3 p, float maxDistance, Vec3* point, float* distance,
                          uint32_t* triangle) const {
  if (nodes_.empty()) return false;
  // Distances are compared squared, which saves a root per triangle; a limit of 2 becomes 4.
  float best = maxDistance * maxDistance;
  bool found = false;
  uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    // Tested when popped, since best may have shrunk after the node was pushed.
    if (n.box.SqrDistance(p) > best) continue;
    if (n.count > 0) {
      for (uint32_t i = n.first; i < n.first + n.count; ++i) {
        const Vec3 q = ClosestPointOnTriangle(p, corners_[3 * i], corners_[3 * i + 1], corners_[3 * i + 2]);
        const float d = (q - p).SqrMagnitude();
        // Inclusive, so a point at exactly maxDistance counts.
        if (d <= best) {
          best = d;
          *point = q;
          *triangle = order_[i];
          found = true;
        }
      }
      continue;
    }
    const uint32_t a = n.first, b = n.first + 1;
    const float da = nodes_[a].box.SqrDistance(p), db = nodes_[b].box.SqrDistance(p);
    if (da <= db) {
      stack[top++] = b;
      stack[top++] = a;
    } else {
      stack[top++] = a;
      stack[top++] = b;
    }
  }
  if (found) *distance = std::sqrt(best);
  return found;
}

}  // namespace hs
