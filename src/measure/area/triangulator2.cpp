#include "measure/area/triangulator2.h"

#include <cmath>

// Single precision exactly as written: no fused multiply-add contraction (clang contracts
// a*b + c within an expression by default on targets with FMA, e.g. arm64).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace hs {

bool Triangulator2::TriangulatePolygonSubFunc_InCircle(Vec2 p, Vec2 p1, Vec2 p2, Vec2 p3) {
  const float eps = kFloatEpsilon;
  if (std::fabs(p1.y - p2.y) < eps && std::fabs(p2.y - p3.y) < eps) return false;

  float m1, m2, mx1, mx2, my1, my2, xc, yc;
  if (std::fabs(p2.y - p1.y) < eps) {
    m2 = -(p3.x - p2.x) / (p3.y - p2.y);
    mx2 = (p2.x + p3.x) / 2.0f;
    my2 = (p2.y + p3.y) / 2.0f;
    xc = (p2.x + p1.x) / 2.0f;
    yc = m2 * (xc - mx2) + my2;
  } else if (std::fabs(p3.y - p2.y) < eps) {
    m1 = -(p2.x - p1.x) / (p2.y - p1.y);
    mx1 = (p1.x + p2.x) / 2.0f;
    my1 = (p1.y + p2.y) / 2.0f;
    xc = (p3.x + p2.x) / 2.0f;
    yc = m1 * (xc - mx1) + my1;
  } else {
    m1 = -(p2.x - p1.x) / (p2.y - p1.y);
    m2 = -(p3.x - p2.x) / (p3.y - p2.y);
    mx1 = (p1.x + p2.x) / 2.0f;
    mx2 = (p2.x + p3.x) / 2.0f;
    my1 = (p1.y + p2.y) / 2.0f;
    my2 = (p2.y + p3.y) / 2.0f;
    xc = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
    yc = m1 * (xc - mx1) + my1;
  }

  float dx = p2.x - xc;
  float dy = p2.y - yc;
  const float rsqr = dx * dx + dy * dy;
  dx = p.x - xc;
  dy = p.y - yc;
  const float drsqr = dx * dx + dy * dy;
  return drsqr <= rsqr;
}

std::vector<int32_t> Triangulator2::TriangulatePolygon(const std::vector<Vec2>& XZofVertices) {
  std::vector<int32_t> result;
  const int n = static_cast<int>(XZofVertices.size());
  if (n == 0) return result;

  // Bounds.
  float xmin = XZofVertices[0].x, ymin = XZofVertices[0].y;
  float xmax = xmin, ymax = ymin;
  for (int i = 1; i < n; ++i) {
    const Vec2 p = XZofVertices[i];
    if (p.x < xmin) {
      xmin = p.x;
    } else if (p.x > xmax) {
      xmax = p.x;
    }
    if (p.y < ymin) {
      ymin = p.y;
    } else if (p.y > ymax) {
      ymax = p.y;
    }
  }
  const float dx = xmax - xmin;
  const float dy = ymax - ymin;
  const float dmax = dx > dy ? dx : dy;
  const float xmid = (xmax + xmin) / 2.0f;
  const float ymid = (ymax + ymin) / 2.0f;

  // The input points, then the super-triangle corners at n, n + 1, n + 2.
  std::vector<Vec2> points(XZofVertices);
  points.emplace_back(xmid - 2.0f * dmax, ymid - dmax);
  points.emplace_back(xmid, ymid + 2.0f * dmax);
  points.emplace_back(xmid + 2.0f * dmax, ymid - dmax);

  std::vector<Triangle2> triangles;
  triangles.emplace_back(n, n + 1, n + 2);
  std::vector<Edge2> edges;

  for (int i = 0; i < n; ++i) {
    const Vec2 p = points[i];
    edges.clear();

    // Remove every triangle whose circumcircle holds point i, keeping the others in order, and
    // collect its three edges in the order in which the triangles are met.
    size_t kept = 0;
    for (size_t j = 0; j < triangles.size(); ++j) {
      const Triangle2 t = triangles[j];
      if (TriangulatePolygonSubFunc_InCircle(p, points[t.p1], points[t.p2], points[t.p3])) {
        edges.emplace_back(t.p1, t.p2);
        edges.emplace_back(t.p2, t.p3);
        edges.emplace_back(t.p3, t.p1);
      } else {
        triangles[kept++] = t;
      }
    }
    triangles.resize(kept);

    // Remove shared edges (both copies), scanning in the spec's index order.
    for (int j = static_cast<int>(edges.size()) - 2; j >= 0; --j) {
      for (int k = static_cast<int>(edges.size()) - 1; k >= j + 1; --k) {
        if (edges[j].Equals(edges[k])) {
          edges.erase(edges.begin() + k);
          edges.erase(edges.begin() + j);
          --k;  // one extra step down
        }
      }
    }

    // Fan the cavity from the new point.
    for (const Edge2& e : edges) triangles.emplace_back(e.p1, e.p2, i);
  }

  // Drop every triangle that uses a super-triangle corner, walking from the last to the first
  // (the survivors keep their order, so one stable pass is equivalent).
  size_t kept = 0;
  for (const Triangle2& t : triangles) {
    if (t.p1 >= n || t.p2 >= n || t.p3 >= n) continue;
    triangles[kept++] = t;
  }
  triangles.resize(kept);

  result.reserve(3 * triangles.size());
  for (const Triangle2& t : triangles) {
    result.push_back(t.p1);
    result.push_back(t.p2);
    result.push_back(t.p3);
  }
  return result;
}

}  // namespace hs
