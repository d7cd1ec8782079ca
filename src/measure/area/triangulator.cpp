#include "measure/area/triangulator.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <unordered_map>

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

// Half the shoelace sum over the closed outline through P[at(0)], …, P[at(n − 1)].
template <class At>
float ShoelaceArea(const std::vector<Vec2>& P, int n, At at) {
  float A = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++) {
    const Vec2 pval = P[at(p)];
    const Vec2 qval = P[at(q)];
    A += pval.x * qval.y - qval.x * pval.y;
  }
  return A * 0.5f;
}

// A key equal for equal positions (+0 and −0 alike).
uint64_t PositionKey(Vec2 p) {
  // The bits of each coordinate (memcpy: the WebAssembly toolchain's library has no bit_cast).
  const float x = p.x + 0.0f, y = p.y + 0.0f;
  uint32_t bx, by;
  std::memcpy(&bx, &x, sizeof bx);
  std::memcpy(&by, &y, sizeof by);
  return uint64_t{bx} << 32 | by;
}

}  // namespace

Triangulator::Triangulator(const std::vector<Vec2>& points) : m_points(points) {}

Triangulator::Triangulator(const std::vector<Vec3>& points) {
  m_points.reserve(points.size());
  std::transform(points.begin(), points.end(), std::back_inserter(m_points),
                 DropZConversion());
}

float Triangulator::Area() const {
  return ShoelaceArea(m_points, static_cast<int>(m_points.size()), [](int i) { return i; });
}

float Triangulator::LoopArea(const std::vector<int>& loop) const {
  return ShoelaceArea(m_points, static_cast<int>(loop.size()), [&](int i) { return loop[i]; });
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
  ClipCounterClockwise(V, indices);
  if (indices.size() == 3 * static_cast<size_t>(n - 2)) return indices;

  // Out of tries. If a position repeats, clip the outline again without the repeats.
  std::vector<std::vector<int>> loops = LoopsWithoutRepeatedPositions();
  if (loops.size() == 1 && loops[0].size() == static_cast<size_t>(n)) return indices;
  indices.clear();
  for (std::vector<int>& loop : loops) {
    if (!(LoopArea(loop) > 0.0f)) std::reverse(loop.begin(), loop.end());
    ClipCounterClockwise(loop, indices);
  }
  return indices;
}

void Triangulator::ClipCounterClockwise(std::vector<int>& V, std::vector<int32_t>& indices) const {
  int nv = static_cast<int>(V.size());
  int count = 2 * nv;  // tries left before giving up
  for (int v = nv - 1; nv > 2;) {
    // Every pass either spends a try or clips an ear (which shrinks nv), so the loop ends.
    if (count <= 0) return;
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
}

std::vector<std::vector<int>> Triangulator::LoopsWithoutRepeatedPositions() const {
  const std::vector<Vec2>& P = m_points;
  const int n = static_cast<int>(P.size());

  // A corner repeated in a row (the last one against the first too) keeps its first placement.
  std::vector<int> kept;
  kept.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (kept.empty() || !(P[i] == P[kept.back()])) kept.push_back(i);
  }
  while (kept.size() > 1 && P[kept.back()] == P[kept.front()]) kept.pop_back();

  // Walk the outline. When it comes back to a position already on the path, the stretch since
  // that position is a closed loop of its own: cut it off, and go on from the position's second
  // visit. The path never holds one position twice.
  std::vector<std::vector<int>> loops;
  std::vector<int> path;
  path.reserve(kept.size());
  std::unordered_map<uint64_t, size_t> placeOnPath;
  for (const int i : kept) {
    const auto [at, isNew] = placeOnPath.try_emplace(PositionKey(P[i]), path.size());
    if (!isNew) {
      const size_t start = at->second;  // the second visit takes this place
      for (size_t k = start + 1; k < path.size(); ++k) placeOnPath.erase(PositionKey(P[path[k]]));
      if (path.size() - start >= 3) loops.emplace_back(path.begin() + start, path.end());
      path.resize(start);
    }
    path.push_back(i);
  }
  if (path.size() >= 3) loops.push_back(std::move(path));
  return loops;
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
