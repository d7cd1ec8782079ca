#include "measure/length/surface_tip.h"

#include <cmath>
#include <vector>

#include "measure/length/float_extensions.h"

namespace hs {

namespace {

// Two planes nearer than 15° to parallel meet nowhere a user would aim at.
const float kParallelSin = std::sin(15.0f * kDeg2Rad);
// An outline turning by more than this at a point makes a corner there.
const float kCornerCos = std::cos(15.0f * kDeg2Rad);
// A plane's outline may stop this short of the plane it meets (the runtime's outlines are
// approximate): such planes still meet along their line.
constexpr float kOutlineSlack = 0.05f;
// Points of a mesh this close together are one corner.
constexpr float kSamePoint = 1e-4f;

struct Plane {
  Vec3 n;
  float d;  // n · x = d
};

// The corners of a plane's outline: the points where it turns.
std::vector<Vec3> OutlineCorners(const RoomPlane& plane) {
  const Room::PlaneFrame f = Room::FrameOf(plane);
  // The outline without points that repeat their neighbour (a closing point repeating the first).
  std::vector<Vec2> pts;
  for (Vec2 q : plane.polygon)
    if (pts.empty() || !(pts.back() == q)) pts.push_back(q);
  while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  std::vector<Vec3> out;
  const size_t n = pts.size();
  if (n < 3) return out;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
    const Vec3 in = Vec3(b.x - a.x, 0, b.y - a.y).Normalized();
    const Vec3 on = Vec3(c.x - b.x, 0, c.y - b.y).Normalized();
    if (Dot(in, on) < kCornerCos) out.push_back(f.ToWorld(b));
  }
  return out;
}

// The point where three planes meet, when they do at a clear angle.
std::optional<Vec3> Meet(const Plane& a, const Plane& b, const Plane& c) {
  // Cramer's rule in double precision: x = (da (nb × nc) + db (nc × na) + dc (na × nb)) / det.
  auto cross = [](const double* u, const double* v, double* w) {
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
  };
  const double na[3] = {a.n.x, a.n.y, a.n.z}, nb[3] = {b.n.x, b.n.y, b.n.z}, nc[3] = {c.n.x, c.n.y, c.n.z};
  double bc[3], ca[3], ab[3];
  cross(nb, nc, bc);
  cross(nc, na, ca);
  cross(na, nb, ab);
  const double det = na[0] * bc[0] + na[1] * bc[1] + na[2] * bc[2];
  if (std::fabs(det) < 0.05) return std::nullopt;  // two of them (nearly) parallel
  double x[3];
  for (int i = 0; i < 3; ++i) x[i] = (a.d * bc[i] + b.d * ca[i] + c.d * ab[i]) / det;
  return Vec3(static_cast<float>(x[0]), static_cast<float>(x[1]), static_cast<float>(x[2]));
}

// The point of the line where two planes meet nearest to p, when they meet at a clear angle.
std::optional<Vec3> OnLine(const Plane& a, const Plane& b, Vec3 p) {
  const Vec3 u = Cross(a.n, b.n);
  const float len2 = u.SqrMagnitude();
  if (len2 < kParallelSin * kParallelSin) return std::nullopt;
  const Vec3 onLine = (Cross(b.n, u) * a.d + Cross(u, a.n) * b.d) / len2;
  const Vec3 dir = u / std::sqrt(len2);
  return onLine + dir * Dot(p - onLine, dir);
}

}  // namespace

Vec3 SnapToGridInPlane(Vec3 point, Vec3 normal, float step, UnitSystem units) {
  const Vec3 n = normal.Normalized();
  if (n.IsZero()) return point;
  Vec3 u, v;
  if (std::fabs(n.y) < 0.9f) {
    v = (Vec3::Up() - n * Dot(Vec3::Up(), n)).Normalized();
    u = Cross(v, n).Normalized();
  } else {
    u = (Vec3::Right() - n * Dot(Vec3::Right(), n)).Normalized();
    v = Cross(u, n).Normalized();
  }
  const Vec3 o = n * Dot(point, n);  // the plane's point nearest the world's origin
  const float a = FloatExtensions::ToNearestMultiple(Dot(point - o, u), step, ROUNDING::CLOSEST, units);
  const float b = FloatExtensions::ToNearestMultiple(Dot(point - o, v), step, ROUNDING::CLOSEST, units);
  return o + u * a + v * b;
}

std::optional<SurfaceTip> TipOnRoom(const Room& room, Vec3 origin, Vec3 direction,
                                    const SurfaceTipOptions& o) {
  const std::optional<SurfaceHit> hit = room.Raycast(origin, direction, o.maxDistance, o.scanMargin);
  if (!hit) return std::nullopt;
  SurfaceTip tip{hit->point, hit->normal, hit->id, SurfaceTip::Snap::None};
  const Vec3 p = hit->point;
  const float r = o.snapRadius;

  // The nearest corner within the radius, else the nearest point of a line within it.
  std::optional<Vec3> corner, line;
  float cornerD = r, lineD = r;
  auto offer = [&](Vec3 q, bool isCorner) {
    const float d = Distance(q, p);
    std::optional<Vec3>& best = isCorner ? corner : line;
    float& bestD = isCorner ? cornerD : lineD;
    if (d <= bestD) {
      best = q;
      bestD = d;
    }
  };

  if (r > 0) {
    // The surface's own corners and edges.
    std::vector<SurfaceEdge> edges = room.EdgesNear(p, r);
    std::vector<Vec3> ends;
    for (const SurfaceEdge& e : edges) {
      if (e.id != hit->id) continue;
      offer(ClosestPointOnSegment(p, e.a, e.b), false);
      ends.push_back(e.a);
      ends.push_back(e.b);
    }
    if (hit->kind == SurfaceKind::Plane) {
      if (const RoomPlane* plane = room.FindPlane(hit->id))
        for (Vec3 c : OutlineCorners(*plane)) offer(c, true);
    } else {
      // A mesh's corner: a point where three or more of its creases and borders meet.
      for (Vec3 e : ends) {
        int meeting = 0;
        for (Vec3 f : ends) meeting += (f - e).SqrMagnitude() <= kSamePoint * kSamePoint ? 1 : 0;
        if (meeting >= 3) offer(e, true);
      }
    }

    // The room's planes whose faces pass near the hit: the lines where two of them meet, and
    // the corners where three do.
    std::vector<Plane> nearPlanes;
    for (const RoomPlane& plane : room.planes()) {
      const Room::PlaneFrame f = Room::FrameOf(plane);
      if (std::fabs(Dot(p - f.origin, f.normal)) > r) continue;
      const Vec2 q = f.ToPlane(p);
      const Vec2 c = ClosestPointInPolygon(plane.polygon, q);
      if (std::hypot(c.x - q.x, c.y - q.y) > r + kOutlineSlack) continue;
      nearPlanes.push_back({f.normal, Dot(f.normal, f.origin)});
    }
    for (size_t i = 0; i < nearPlanes.size(); ++i)
      for (size_t j = i + 1; j < nearPlanes.size(); ++j) {
        if (std::optional<Vec3> q = OnLine(nearPlanes[i], nearPlanes[j], p)) offer(*q, false);
        for (size_t k = j + 1; k < nearPlanes.size(); ++k)
          if (std::optional<Vec3> q = Meet(nearPlanes[i], nearPlanes[j], nearPlanes[k])) offer(*q, true);
      }
  }

  if (corner) {
    tip.point = *corner;
    tip.snap = SurfaceTip::Snap::Corner;
  } else if (line) {
    tip.point = *line;
    tip.snap = SurfaceTip::Snap::Line;
  } else if (o.grid) {
    tip.point = SnapToGridInPlane(p, hit->normal, o.gridStep, o.units);
    tip.snap = SurfaceTip::Snap::Grid;
  }
  return tip;
}

}  // namespace hs
