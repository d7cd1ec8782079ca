#include "measure/area/triangulator.h"

#include <algorithm>

// Single precision, every operation rounded on its own: no fused multiply-add contraction
// (clang contracts a*b + c within an expression by default on targets with FMA, e.g. arm64).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace hs {

namespace {

// The 3D-to-2D conversion: one shared, stateless function object, created on first use.
struct DropZ {
  Vec2 operator()(const Vec3& p) const { return {p.x, p.y}; }
};

const DropZ& DropZConversion() {
  static const DropZ conversion{};
  return conversion;
}

}  // namespace

Triangulator::Triangulator(const std::vector<Vec2>& points) : m_points(points) {}

Triangulator::Triangulator(const std::vector<Vec3>& points) {
  m_points.reserve(points.size());
  std::transform(points.begin(), points.end(), std::back_inserter(m_points),
                 DropZConversion());
}

float Triangulator::Area() const {
  const int n = static_cast<int>(m_points.size());
  float A = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++) {
    const Vec2 pval = m_points[p];
    const Vec2 qval = m_points[q];
    A += pval.x * qval.y - qval.x * pval.y;
  }
  return A * 0.5f;
}

std::vector<int32_t> Triangulator::Triangulate() const {
  std::vector<int32_t> indices;
  const int n = static_cast<int>(m_points.size());
  if (n < 3) return indices;
  indices.reserve(3 * static_cast<size_t>(n - 2));

  // Working order: always walk the outline counter-clockwise.
  std::vector<int> V(static_cast<size_t>(n));
  if (Area() > 0.0f) {
    for (int i = 0; i < n; ++i) V[i] = i;
  } else {
    for (int i = 0; i < n; ++i) V[i] = n - 1 - i;
  }

  int nv = n;
  int count = 2 * nv;  // tries left before giving up
  for (int v = nv - 1; nv > 2;) {
    // Every pass either spends a try or clips an ear (which shrinks nv), so the loop ends.
    if (count <= 0) return indices;
    --count;

    int u = v;
    if (nv <= u) u = 0;
    v = u + 1;
    if (nv <= v) v = 0;
    int w = v + 1;
    if (nv <= w) w = 0;

    if (Snip(u, v, w, nv, V)) {
      indices.push_back(V[u]);
      indices.push_back(V[v]);
      indices.push_back(V[w]);
      for (int s = v, t = v + 1; t < nv; ++s, ++t) V[s] = V[t];
      --nv;
      count = 2 * nv;
    }
  }
  return indices;
}

bool Triangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
  const Vec2 A = m_points[V[u]];
  const Vec2 B = m_points[V[v]];
  const Vec2 C = m_points[V[w]];
  // The corner must turn strictly counter-clockwise.
  if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < kFloatEpsilon) return false;
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    if (InsideTriangle(A, B, C, m_points[V[p]])) return false;
  }
  return true;
}

bool Triangulator::InsideTriangle(Vec2 A, Vec2 B, Vec2 C, Vec2 P) {
  const float ax = C.x - B.x, ay = C.y - B.y;
  const float bx = A.x - C.x, by = A.y - C.y;
  const float cx = B.x - A.x, cy = B.y - A.y;
  const float apx = P.x - A.x, apy = P.y - A.y;
  const float bpx = P.x - B.x, bpy = P.y - B.y;
  const float cpx = P.x - C.x, cpy = P.y - C.y;

  const float aCrossBp = ax * bpy - ay * bpx;  // (C − B) × (P − B), evaluated first
  if (aCrossBp < 0.0f) return false;
  const float bCrossCp = bx * cpy - by * cpx;  // (A − C) × (P − C)
  const float cCrossAp = cx * apy - cy * apx;  // (B − A) × (P − A)
  return bCrossCp >= 0.0f && cCrossAp >= 0.0f;
}

}  // namespace hs
