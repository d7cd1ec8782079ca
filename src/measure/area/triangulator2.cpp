#include "measure/area/triangulator2.h"

#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/visuals.h"

#include <cmath>

// Single precision, every operation rounded on its own: no fused multiply-add contraction
// (clang contracts a*b + c within an expression by default on targets with FMA, e.g. arm64).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace hs {

namespace {

// One super corner k with input points a, b. The circle through a, b and centre + λ·d_k tends to
// the open half-plane beyond line ab on the side of the corner, which for large λ is the side of
// d_k (cross(b − a, d_k)) or, when ab runs parallel to d_k, the side of the centre. For every
// triangle the triangulation builds this is also the side of the finite corner at 2·dmax. A point
// on line ab is inside every such circle when it lies strictly between a and b, and on them at a
// or b; both count. When a, b and the corner lie on one line there is no circle: nothing is inside.
bool OneCornerHolds(Vec2 p, Vec2 a, Vec2 b, int k, Vec2 centre) {
  static constexpr double kDir[3][2] = {{-2, -1}, {0, 2}, {2, -1}};
  const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
  const double apx = double(p.x) - a.x, apy = double(p.y) - a.y;
  const double side_p = abx * apy - aby * apx;
  if (side_p != 0) {
    double side_s = abx * kDir[k][1] - aby * kDir[k][0];
    if (side_s == 0) side_s = abx * (double(centre.y) - a.y) - aby * (double(centre.x) - a.x);
    return side_s != 0 && (side_p > 0) == (side_s > 0);
  }
  const double bpx = double(p.x) - b.x, bpy = double(p.y) - b.y;
  return apx * bpx + apy * bpy <= 0;
}

// Two super corners k, k + 1 (mod 3) with input point a. With q = p − a and e = centre − a, the
// determinant of the plain test (negative inside, as these triangles turn clockwise) is a cubic in
// λ without constant term. Its leading term gives the half-plane (p − a)·c0 > 0:
//   k = 0: 2(7qx − 4qy)·λ³, c0 ∝ (−7, 4);   k = 1: the mirror image in x, c0 ∝ (7, 4);
//   k = 2: 20qy·λ³, c0 ∝ (0, −1).
// On the boundary line the λ² term leaves a chord from a to a second point a':
//   k = 2 (qy = 0): 4qx(qx − 2ex)·λ², so a' is the mirror image of a in x = centre.x; the circles
//     are symmetric about that line, so a' lies on all of them;
//   k = 0 (q = t·(4, 7)): 13t(20t − 3ex − 4ey)·λ²; at a' the λ term −(13/4)·t·ex(ex − 2ey)
//     decides, and when that is zero too, p lies on every circle.
bool TwoCornersHold(Vec2 p, Vec2 a, int k, Vec2 centre) {
  double qx = double(p.x) - a.x, ex = double(centre.x) - a.x;
  const double qy = double(p.y) - a.y, ey = double(centre.y) - a.y;
  if (k == 2) {
    if (qy != 0) return qy < 0;
    return qx * (qx - 2 * ex) <= 0;
  }
  if (k == 1) qx = -qx, ex = -ex;  // mirror onto k = 0
  const double lead = 7 * qx - 4 * qy;
  if (lead != 0) return lead < 0;
  // Here q = (qy / 7)·(4, 7).
  if (qy == 0) return true;  // p is a
  const double second = qy * (20 * qy - 21 * ex - 28 * ey);
  if (second != 0) return second < 0;
  return qy * ex * (ex - 2 * ey) >= 0;
}

}  // namespace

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

bool Triangulator2::TriangulatePolygonSubFunc_InCircleAtInfinity(Vec2 p, const Triangle2& t,
                                                                 const std::vector<Vec2>& points,
                                                                 Vec2 centre) {
  const int n = static_cast<int>(points.size());
  const int v[3] = {t.p1, t.p2, t.p3};
  int supers = 0;
  for (int j = 0; j < 3; ++j) {
    if (v[j] >= n) ++supers;
  }
  if (supers == 0) {
    return TriangulatePolygonSubFunc_InCircle(p, points[v[0]], points[v[1]], points[v[2]]);
  }
  if (supers == 3) return true;
  // The circle does not depend on the vertex order: take the lone vertex of its kind (the corner
  // among two input points, or the input point among two corners) and the two after it.
  int lone = 0;
  for (int j = 0; j < 3; ++j) {
    if ((v[j] >= n) == (supers == 1)) lone = j;
  }
  const int u = v[(lone + 1) % 3], w = v[(lone + 2) % 3];
  if (supers == 1) return OneCornerHolds(p, points[u], points[w], v[lone] - n, centre);
  // Corners u − n and w − n are k and k + 1 (mod 3), in one order or the other.
  const int ku = u - n, kw = w - n;
  return TwoCornersHold(p, points[v[lone]], kw == (ku + 1) % 3 ? ku : kw, centre);
}

std::vector<int32_t> Triangulator2::TriangulatePolygon(const std::vector<Vec2>& XZofVertices) {
  std::vector<int32_t> result;
  const std::vector<Vec2>& points = XZofVertices;
  const int n = static_cast<int>(points.size());
  if (n == 0) return result;

  // Bounds. Only their middle is used: the super corners lie at infinity from it.
  float xmin = points[0].x, ymin = points[0].y;
  float xmax = xmin, ymax = ymin;
  for (int i = 1; i < n; ++i) {
    const Vec2 p = points[i];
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
  const Vec2 centre((xmax + xmin) / 2.0f, (ymax + ymin) / 2.0f);

  // Super-triangle corners are the indices n, n + 1, n + 2 (clockwise, like every triangle).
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
      if (TriangulatePolygonSubFunc_InCircleAtInfinity(p, t, points, centre)) {
        edges.emplace_back(t.p1, t.p2);
        edges.emplace_back(t.p2, t.p3);
        edges.emplace_back(t.p3, t.p1);
      } else {
        triangles[kept++] = t;
      }
    }
    triangles.resize(kept);

    // Remove shared edges (both copies). The scan order is fixed (j from the second-to-last edge
    // down, k from the last down to j + 1) because it decides the order of the new triangles.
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

HS_DEFINE_COMPONENT(Triangulator2)
void Triangulator2::Declare(ClassBuilder<Triangulator2>&) {}

SceneObject* Triangulator2::CreateInfluencePolygon(const std::vector<Vec2>& XZofVertices) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices.reserve(XZofVertices.size());
  for (const Vec2& p : XZofVertices) mesh->vertices.emplace_back(p.x, 0.0f, p.y);
  mesh->uv = XZofVertices;
  mesh->triangles = TriangulatePolygon(XZofVertices);
  mesh->RecalculateNormals();
  SceneObject* obj = engine().CreateObject("OurNewMesh1");
  obj->AddComponent<MeshSlot>()->SetMesh(mesh);
  obj->AddComponent<Renderer>()->SetShape(Shape::Mesh);
  return obj;
}

}  // namespace hs
