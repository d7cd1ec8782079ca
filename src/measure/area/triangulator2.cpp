#include "measure/area/triangulator2.h"

#include "platform/core/engine.h"
#include "platform/drawing/mesh.h"
#include "platform/drawing/visuals.h"

#include <cmath>
#include <limits>
#include <vector>

// Single precision, every operation rounded on its own: no fused multiply-add contraction
// (clang contracts a*b + c within an expression by default on targets with FMA, e.g. arm64). The
// exact products below rely on it as well.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace hs {

namespace {

// ---- Exact signs of the orientation and circle determinants ----
//
// The inputs are single-precision points, so their coordinates are exact doubles. Each sign is
// first taken from a double-precision evaluation when it exceeds a bound on that evaluation's
// rounding error (the usual static filters), and otherwise computed exactly with expansions:
// sums of doubles that do not overlap, kept in increasing magnitude with zeros dropped, whose
// sign is the sign of the last (largest) component.

using Expansion = std::vector<double>;

constexpr double kHalfUlp = 0x1p-53;  // unit round-off of double
constexpr double kOrientErrorBound = (3.0 + 16.0 * kHalfUlp) * kHalfUlp;
constexpr double kInCircleErrorBound = (10.0 + 96.0 * kHalfUlp) * kHalfUlp;

// x + y = a + b exactly, x = fl(a + b).
void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  const double av = x - bv;
  y = (a - av) + (b - bv);
}

// hi + lo = a, each half of the mantissa.
void Split(double a, double& hi, double& lo) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double big = c - a;
  hi = c - big;
  lo = a - hi;
}

// x + y = a · b exactly, x = fl(a · b).
void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  double ahi, alo, bhi, blo;
  Split(a, ahi, alo);
  Split(b, bhi, blo);
  const double err1 = x - ahi * bhi;
  const double err2 = err1 - alo * bhi;
  const double err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

Expansion Plus(const Expansion& e, double b) {
  Expansion h;
  h.reserve(e.size() + 1);
  double q = b;
  for (const double c : e) {
    double x, y;
    TwoSum(q, c, x, y);
    if (y != 0) h.push_back(y);
    q = x;
  }
  if (q != 0) h.push_back(q);
  return h;
}

Expansion Plus(Expansion e, const Expansion& f) {
  for (const double c : f) e = Plus(e, c);
  return e;
}

Expansion Times(const Expansion& e, const Expansion& f) {
  Expansion sum;
  for (const double b : f) {
    for (const double a : e) {
      double x, y;
      TwoProduct(a, b, x, y);
      sum = Plus(Plus(sum, y), x);
    }
  }
  return sum;
}

Expansion Negated(Expansion e) {
  for (double& c : e) c = -c;
  return e;
}

// a − b exactly.
Expansion Difference(double a, double b) {
  double x, y;
  TwoSum(a, -b, x, y);
  Expansion e;
  if (y != 0) e.push_back(y);
  if (x != 0) e.push_back(x);
  return e;
}

int Sign(const Expansion& e) { return e.empty() ? 0 : (e.back() > 0 ? 1 : -1); }
int Sign(double d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

// Sign of (a − c) × (b − c): positive when a, b, c turn counter-clockwise, 0 on one line.
int OrientSign(Vec2 a, Vec2 b, Vec2 c) {
  const double left = (double(a.x) - c.x) * (double(b.y) - c.y);
  const double right = (double(a.y) - c.y) * (double(b.x) - c.x);
  const double det = left - right;
  if (std::fabs(det) > kOrientErrorBound * (std::fabs(left) + std::fabs(right))) return Sign(det);
  const Expansion acx = Difference(a.x, c.x), acy = Difference(a.y, c.y);
  const Expansion bcx = Difference(b.x, c.x), bcy = Difference(b.y, c.y);
  return Sign(Plus(Times(acx, bcy), Negated(Times(acy, bcx))));
}

// Sign of the circle determinant of a, b, c and p: positive when p lies inside the circle
// through a, b, c taken counter-clockwise (outside when clockwise), 0 on it.
int InCircleSign(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
  const double adx = double(a.x) - p.x, ady = double(a.y) - p.y;
  const double bdx = double(b.x) - p.x, bdy = double(b.y) - p.y;
  const double cdx = double(c.x) - p.x, cdy = double(c.y) - p.y;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) +
                     clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  if (std::fabs(det) > kInCircleErrorBound * permanent) return Sign(det);

  const Expansion ax = Difference(a.x, p.x), ay = Difference(a.y, p.y);
  const Expansion bx = Difference(b.x, p.x), by = Difference(b.y, p.y);
  const Expansion cx = Difference(c.x, p.x), cy = Difference(c.y, p.y);
  auto lift = [](const Expansion& x, const Expansion& y) { return Plus(Times(x, x), Times(y, y)); };
  auto cross = [](const Expansion& x1, const Expansion& y1, const Expansion& x2,
                  const Expansion& y2) { return Plus(Times(x1, y2), Negated(Times(y1, x2))); };
  Expansion sum = Times(lift(ax, ay), cross(bx, by, cx, cy));
  sum = Plus(sum, Times(lift(bx, by), cross(cx, cy, ax, ay)));
  sum = Plus(sum, Times(lift(cx, cy), cross(ax, ay, bx, by)));
  return Sign(sum);
}

// Whether p lies inside or on the circle through p1, p2, p3, decided exactly. Three points on one
// line have no circle: nothing is inside.
bool ExactlyInsideOrOn(Vec2 p, Vec2 p1, Vec2 p2, Vec2 p3) {
  const int orient = OrientSign(p1, p2, p3);
  if (orient == 0) return false;
  const int side = InCircleSign(p1, p2, p3, p);
  return side == 0 || side == orient;
}

// ---- The single-precision circle test, and where it is sure ----

// The circumcircle of a triangle of input points as the single-precision test computes it, from
// the slopes of the perpendicular bisectors, and the band of squared distances d² (computed in
// single precision from its centre) in which that test's answer d² ≤ r² may be wrong.
//
// The slopes lose every digit of the centre when an edge is nearly horizontal or the points are
// nearly on one line, so the band comes from the centre actually obtained. For any centre c with
// c − c* = e (c* the true centre), |x − c|² − |p2 − c|² = pow(x) − 2(x − p2)·e, where pow is the
// power of x for the true circle (negative inside). At x = p1 and p3 (pow 0) this is measured,
// which bounds |e| by E; then pow(p) > 0 when |p − c| > |p2 − c| + 2E and pow(p) < 0 when
// |p − c| < |p2 − c| − 2E. The bounds in double carry margins for their own rounding and for the
// rounding of d², so outside the band the single-precision answer is the exact one.
struct Circle {
  float xc = 0, yc = 0, rsqr = 0;
  float lo = 0, hi = 0;     // band of d² where the answer is decided exactly
  bool noCircle = false;  // the three points on one horizontal line
};

Circle CircleOf(Vec2 p1, Vec2 p2, Vec2 p3) {
  Circle c;
  const float eps = kFloatEpsilon;
  if (std::fabs(p1.y - p2.y) < eps && std::fabs(p2.y - p3.y) < eps) {
    c.noCircle = true;
    return c;
  }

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
  const float dx = p2.x - xc;
  const float dy = p2.y - yc;
  c.xc = xc;
  c.yc = yc;
  c.rsqr = dx * dx + dy * dy;

  // The band, in double. NaN anywhere (no centre found) leaves the widest band.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  c.lo = -kInf;
  c.hi = kInf;
  auto sqr = [](double v) { return v * v; };
  const double s1 = sqr(double(p1.x) - xc) + sqr(double(p1.y) - yc);
  const double s2 = sqr(double(p2.x) - xc) + sqr(double(p2.y) - yc);
  const double s3 = sqr(double(p3.x) - xc) + sqr(double(p3.y) - yc);
  const double slack = 1e-15 * (s1 + s2 + s3);
  const double g1 = std::fabs(s1 - s2) + slack, g3 = std::fabs(s3 - s2) + slack;
  const double ux = double(p1.x) - p2.x, uy = double(p1.y) - p2.y;
  const double wx = double(p3.x) - p2.x, wy = double(p3.y) - p2.y;
  const double area2 =
      std::fabs(ux * wy - uy * wx) - 1e-15 * (std::fabs(ux * wy) + std::fabs(uy * wx));
  if (!(area2 > 0)) return c;
  // Lengths are taken as |x| + |y| (at least the true length), which keeps square roots out.
  const double e = (g1 * (std::fabs(wx) + std::fabs(wy)) + g3 * (std::fabs(ux) + std::fabs(uy))) /
                   (2 * area2) * (1 + 1e-12);
  const double r1 = std::fabs(double(p2.x) - xc) + std::fabs(double(p2.y) - yc);  // ≥ |p2 − c|
  if (!std::isfinite(e) || !std::isfinite(r1)) return c;
  // (r ± 2E)² = r² ± 4rE + 4E², with r ≤ r1. Relative margin for the error of a single-precision
  // d² (at most 2^-22) and for rounding the bounds to single precision (2^-24); the absolute one
  // for both near underflow.
  constexpr double kRounding = 0x1p-20;
  constexpr double kTiny = 4 * double(std::numeric_limits<float>::min());
  const double hi = (s2 + 4 * r1 * e + 4 * e * e) * (1 + kRounding) + kTiny;
  if (hi < double(std::numeric_limits<float>::max())) c.hi = static_cast<float>(hi);
  const double lo = (s2 - 4 * r1 * e) * (1 - kRounding) - kTiny;
  if (lo > 0) c.lo = static_cast<float>(lo);
  return c;
}

// Whether p lies inside or on the circle of the triangle p1, p2, p3 of which `c` is CircleOf: the
// single-precision answer where it is sure, the exact one in the band.
bool CircleHolds(const Circle& c, Vec2 p, Vec2 p1, Vec2 p2, Vec2 p3) {
  if (c.noCircle) return false;
  const float dx = p.x - c.xc;
  const float dy = p.y - c.yc;
  const float drsqr = dx * dx + dy * dy;
  if (drsqr > c.hi || drsqr < c.lo) return drsqr <= c.rsqr;
  return ExactlyInsideOrOn(p, p1, p2, p3);
}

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
  // The side of p, exact like the circle test of input points (the double value when it is sure).
  const double left = abx * apy, right = aby * apx;
  int side_p = Sign(left - right);
  if (std::fabs(left - right) <= kOrientErrorBound * (std::fabs(left) + std::fabs(right))) {
    side_p = OrientSign(a, b, p);
  }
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
  return CircleHolds(CircleOf(p1, p2, p3), p, p1, p2, p3);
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

  // Super-triangle corners are the indices n, n + 1, n + 2 (clockwise, like every triangle). A
  // triangle of input points keeps its circle, computed once when it is made.
  struct Working {
    Triangle2 t;
    bool atInfinity;  // has a super corner
    Circle circle;
  };
  auto make = [&](int a, int b, int c) {
    Working w{Triangle2(a, b, c), a >= n || b >= n || c >= n, Circle()};
    if (!w.atInfinity) w.circle = CircleOf(points[a], points[b], points[c]);
    return w;
  };
  std::vector<Working> triangles;
  triangles.reserve(2 * static_cast<size_t>(n) + 1);  // a triangulation of the n + 3 corners
  triangles.push_back(make(n, n + 1, n + 2));
  std::vector<Edge2> edges;

  for (int i = 0; i < n; ++i) {
    const Vec2 p = points[i];
    edges.clear();

    // Remove every triangle whose circumcircle holds point i, keeping the others in order, and
    // collect its three edges in the order in which the triangles are met.
    size_t kept = 0;
    for (size_t j = 0; j < triangles.size(); ++j) {
      const Working& w = triangles[j];
      const Triangle2 t = w.t;
      const bool holds =
          w.atInfinity
              ? TriangulatePolygonSubFunc_InCircleAtInfinity(p, t, points, centre)
              : CircleHolds(w.circle, p, points[t.p1], points[t.p2], points[t.p3]);
      if (holds) {
        edges.emplace_back(t.p1, t.p2);
        edges.emplace_back(t.p2, t.p3);
        edges.emplace_back(t.p3, t.p1);
      } else {
        triangles[kept++] = w;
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
    for (const Edge2& e : edges) triangles.push_back(make(e.p1, e.p2, i));
  }

  // Drop every triangle that uses a super-triangle corner, walking from the last to the first
  // (the survivors keep their order, so one stable pass is equivalent).
  result.reserve(3 * triangles.size());
  for (const Working& w : triangles) {
    if (w.atInfinity) continue;
    result.push_back(w.t.p1);
    result.push_back(w.t.p2);
    result.push_back(w.t.p3);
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
