/*
 * Keeps the room's planes and meshes by id and answers ray, nearest-point and edge queries in
 * world space. An edit marks the derived data stale through Changed, and the next query calls
 * Build before it reads any of it. Planes are tested one by one in their own two-dimensional
 * frames, while mesh triangles go through one shared hierarchy; a query then weighs the two
 * results against each other. Triangles are numbered across all meshes, and that number links the
 * corners, the owning mesh and the edge flags.
 */
#include "platform/services/room.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace hs {

namespace {

// Two triangles meeting at an angle of more than this make a crease of a mesh.
const float kCreaseCos = std::cos(30.0f * kDeg2Rad);

// When the side is perpendicular or zero, as for a point lying on the surface, the normal is kept
// as it is.
Vec3 Towards(Vec3 normal, Vec3 side) { return Dot(normal, side) < 0 ? -normal : normal; }

template <class T>
bool EraseId(std::vector<T>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& s) { return s.id == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

const char* PlaneOrientationName(PlaneOrientation o) {
  switch (o) {
    case PlaneOrientation::Horizontal: return "horizontal";
    case PlaneOrientation::Vertical: return "vertical";
    case PlaneOrientation::Unknown: break;
  }
  return "";
}

// Counts the sides that a ray from p towards +x crosses; an odd count means inside. Starting j at
// the last point brings in the closing side. In the square (0,0), (1,0), (1,1), (0,1), the point
// (0.5, 0.5) crosses only the side at x = 1, so it is inside.
bool InsidePolygon(const std::vector<Vec2>& polygon, Vec2 p) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = polygon[i], b = polygon[j];
    // On the edge: inside. (A closing point that repeats the first makes an edge of no length.)
    const Vec2 ab = b - a, ap = p - a;
    const float len = ab.x * ab.x + ab.y * ab.y;
    if (len == 0) continue;
    const float cross = ab.x * ap.y - ab.y * ap.x;
    const float dot = ab.x * ap.x + ab.y * ap.y;
    if (cross == 0 && dot >= 0 && dot <= len) return true;
    // A vertex exactly at p's height counts as below, so two sides meeting there are not both
    // counted when the outline passes through. The test also rules out horizontal sides, which
    // would make the division below divide by zero.
    if ((a.y > p.y) != (b.y > p.y)) {
      const float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

Vec2 ClosestPointInPolygon(const std::vector<Vec2>& polygon, Vec2 p) {
  // An empty outline gives p back, so a caller that must tell "no surface" from "already inside"
  // has to check for it first, as NearestOn does.
  if (polygon.empty() || InsidePolygon(polygon, p)) return p;
  Vec2 best = polygon[0];
  float bestD = 1e30f;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
    const Vec2 ab = b - a;
    const float len = ab.x * ab.x + ab.y * ab.y;
    // The projection of p on the side, as a fraction of its length. For a = (0,0), b = (2,0) and p
    // = (3,1) it is 6 / 4 = 1.5, clamped to 1, so the nearest point is b. A side of no length uses
    // its first point.
    float t = len > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec2 q = a + ab * t;
    const float d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (d < bestD) {
      bestD = d;
      best = q;
    }
  }
  return best;
}

// --- changes ---

void Room::SetPlane(RoomPlane plane) {
  // An id names one surface of either kind, so a mesh with this id gives way to the plane.
  EraseId(meshes_, plane.id);
  plane.pose.rotation = plane.pose.rotation.Normalized();
  auto it = std::find_if(planes_.begin(), planes_.end(), [&](const RoomPlane& p) { return p.id == plane.id; });
  if (it != planes_.end()) *it = std::move(plane);
  else planes_.push_back(std::move(plane));
  Changed();
}

void Room::SetMesh(RoomMesh mesh) {
  EraseId(planes_, mesh.id);
  mesh.pose.rotation = mesh.pose.rotation.Normalized();
  // Whole triangles of existing vertices only.
  const size_t n = mesh.vertices.size();
  std::vector<uint32_t>& t = mesh.triangles;
  // Drops a trailing incomplete triangle: 8 indices become 6.
  t.resize(t.size() - t.size() % 3);
  // Compacts in place: kept never passes i, so no index is overwritten before it is read. Build
  // looks vertices up by these indices without a check and relies on this filter.
  size_t kept = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    if (t[i] >= n || t[i + 1] >= n || t[i + 2] >= n) continue;
    t[kept++] = t[i];
    t[kept++] = t[i + 1];
    t[kept++] = t[i + 2];
  }
  t.resize(kept);
  auto it = std::find_if(meshes_.begin(), meshes_.end(), [&](const RoomMesh& m) { return m.id == mesh.id; });
  if (it != meshes_.end()) *it = std::move(mesh);
  else meshes_.push_back(std::move(mesh));
  Changed();
}

bool Room::Remove(const std::string& id) {
  if (!EraseId(planes_, id) && !EraseId(meshes_, id)) return false;
  Changed();
  return true;
}

void Room::Clear() {
  if (Empty()) return;
  planes_.clear();
  meshes_.clear();
  Changed();
}

// Going through SetPlane and SetMesh applies their normalizing, filtering and id rules, so of two
// entries with the same id the later one stays, and a mesh displaces a plane. The final Changed
// matters for empty contents, where neither setter runs.
void Room::Replace(RoomContents contents) {
  planes_.clear();
  meshes_.clear();
  for (RoomPlane& p : contents.planes) SetPlane(std::move(p));
  for (RoomMesh& m : contents.meshes) SetMesh(std::move(m));
  Changed();
}

const RoomPlane* Room::FindPlane(const std::string& id) const {
  for (const RoomPlane& p : planes_)
    if (p.id == id) return &p;
  return nullptr;
}

const RoomMesh* Room::FindMesh(const std::string& id) const {
  for (const RoomMesh& m : meshes_)
    if (m.id == id) return &m;
  return nullptr;
}

Room::PlaneFrame Room::FrameOf(const RoomPlane& plane) {
  const Quat r = plane.pose.rotation;
  return {plane.pose.position, (r * Vec3::Up()).Normalized(), (r * Vec3::Right()).Normalized(),
          (r * Vec3::Forward()).Normalized()};
}

// --- the acceleration structure ---

void Room::Build() const {
  // Const queries can call this because the derived data is mutable. It is rebuilt whole, so
  // planeCache_ stays parallel to planes_ and no triangle numbers survive from before a change.
  if (built_) return;
  planeCache_.clear();
  for (const RoomPlane& p : planes_) {
    PlaneCache c{FrameOf(p), {}};
    for (Vec2 q : p.polygon) c.box.Grow(c.frame.ToWorld(q));
    planeCache_.push_back(c);
  }
  corners_.clear();
  triangleMesh_.clear();
  featureEdges_.clear();
  for (uint32_t m = 0; m < meshes_.size(); ++m) {
    const RoomMesh& mesh = meshes_[m];
    std::vector<Vec3> world(mesh.vertices.size());
    for (size_t i = 0; i < world.size(); ++i)
      world[i] = mesh.pose.position + mesh.pose.rotation * mesh.vertices[i];
    // Number of this mesh's first triangle in the shared arrays. If an earlier mesh has 12
    // triangles, triangle 2 of this one is number 14 and its corners are 42 to 44.
    const size_t first = triangleMesh_.size();
    const size_t count = mesh.triangles.size() / 3;
    for (size_t t = 0; t < count; ++t) {
      for (int k = 0; k < 3; ++k) corners_.push_back(world[mesh.triangles[3 * t + k]]);
      triangleMesh_.push_back(m);
    }
    // Creases and borders: an edge of one triangle, of more than two, or of two that meet at an
    // angle.
    struct Use { uint32_t t1; int k1; uint32_t t2; int k2; int count; };
    std::unordered_map<uint64_t, Use> edges;
    edges.reserve(count * 2);
    std::vector<Vec3> normals(count);
    for (size_t t = 0; t < count; ++t) {
      const Vec3* c = &corners_[3 * (first + t)];
      normals[t] = Cross(c[1] - c[0], c[2] - c[0]).Normalized();
    }
    featureEdges_.resize(first + count, 0);
    for (uint32_t t = 0; t < count; ++t) {
      for (int k = 0; k < 3; ++k) {
        uint64_t a = mesh.triangles[3 * t + k], b = mesh.triangles[3 * t + (k + 1) % 3];
        // Neighbouring triangles may name a shared edge in opposite directions; ordering the
        // indices gives both the same key. Edges match by index, not position, so a seam of
        // duplicated vertices counts as two borders.
        if (a > b) std::swap(a, b);
        Use& u = edges.try_emplace((a << 32) | b, Use{t, k, 0, 0, 0}).first->second;
        // try_emplace keeps the first triangle's entry, and the second is recorded here. A third
        // only raises the count, which is enough to make the edge a crease.
        if (++u.count == 2) {
          u.t2 = t;
          u.k2 = k;
        }
      }
    }
    // Each edge once, on its first triangle.
    for (const auto& [key, u] : edges) {
      (void)key;
      // A triangle with a zero normal has no usable angle, so its edges are kept. The dot product
      // depends on winding: two coplanar triangles wound opposite ways give -1 and count as a
      // crease.
      const bool crease = u.count != 2 || normals[u.t1].IsZero() || normals[u.t2].IsZero() ||
                          Dot(normals[u.t1], normals[u.t2]) < kCreaseCos;
      if (crease) featureEdges_[first + u.t1] |= static_cast<uint8_t>(1u << u.k1);
    }
  }
  bvh_.Build(corners_);
  built_ = true;
}

size_t Room::TriangleCount() const {
  Build();
  return bvh_.TriangleCount();
}

SurfaceHit Room::PlaneHit(size_t i, Vec3 point, Vec3 towards, float distance) const {
  const RoomPlane& p = planes_[i];
  return {point, Towards(planeCache_[i].frame.normal, towards), distance, SurfaceKind::Plane, p.id, p.label};
}

SurfaceHit Room::MeshHit(uint32_t triangle, Vec3 point, Vec3 towards, float distance) const {
  const RoomMesh& m = meshes_[triangleMesh_[triangle]];
  const Vec3* c = &corners_[3 * static_cast<size_t>(triangle)];
  Vec3 n = Cross(c[1] - c[0], c[2] - c[0]).Normalized();
  return {point, Towards(n, towards), distance, SurfaceKind::Mesh, m.id, m.label};
}

// --- queries ---

std::optional<SurfaceHit> Room::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                        float planeMargin) const {
  const Vec3 dir = direction.Normalized();
  // The negated comparison also turns away a NaN distance.
  if (dir.IsZero() || !(maxDistance > 0)) return std::nullopt;
  Build();
  // The nearest plane.
  float planeT = maxDistance;
  int plane = -1;
  Vec3 planePoint;
  for (size_t i = 0; i < planes_.size(); ++i) {
    const PlaneFrame& f = planeCache_[i].frame;
    const float denom = Dot(dir, f.normal);
    if (denom == 0) continue;
    const float t = Dot(f.origin - origin, f.normal) / denom;
    // Rejects planes behind the origin or through it, and a NaN t. As planeT shrinks with each
    // hit, only a plane at least as near as the best so far goes on to the outline test.
    if (!(t > 0) || t > planeT) continue;
    const Vec3 hit = origin + dir * t;
    if (!InsidePolygon(planes_[i].polygon, f.ToPlane(hit))) continue;
    planeT = t;
    plane = static_cast<int>(i);
    planePoint = hit;
  }
  // The nearest mesh triangle, and whether a plane close behind it wins.
  float meshT;
  uint32_t triangle;
  // A mesh beyond the nearest plane cannot win, so the search stops at that plane.
  const float meshLimit = plane >= 0 ? planeT : maxDistance;
  if (bvh_.Raycast(origin, dir, meshLimit, &meshT, &triangle)) {
    // How far the mesh's point lies from the plane behind it.
    const float apart = plane >= 0 ? (planeT - meshT) * std::fabs(Dot(dir, planeCache_[plane].frame.normal)) : 0;
    // With planeT = 2.00, meshT = 1.96 and a ray whose dot product with the normal is 0.5, the
    // mesh point lies 0.02 off the plane; a margin of 0.03 then picks the plane.
    if (!(plane >= 0 && apart <= planeMargin)) return MeshHit(triangle, origin + dir * meshT, -dir, meshT);
  }
  if (plane >= 0) return PlaneHit(static_cast<size_t>(plane), planePoint, -dir, planeT);
  return std::nullopt;
}

std::optional<SurfaceHit> Room::Nearest(Vec3 point, float maxDistance) const {
  Build();
  std::optional<SurfaceHit> best;
  float bestD = maxDistance;
  for (size_t i = 0; i < planes_.size(); ++i) {
    // The box is no farther away than the outline inside it, so this skips a plane without
    // computing its nearest point. bestD starts at maxDistance and tightens with each hit.
    if (planeCache_[i].box.SqrDistance(point) > bestD * bestD) continue;
    const PlaneFrame& f = planeCache_[i].frame;
    const Vec3 q = f.ToWorld(ClosestPointInPolygon(planes_[i].polygon, f.ToPlane(point)));
    const float d = Distance(q, point);
    if (d > bestD) continue;
    bestD = d;
    best = PlaneHit(i, q, point - q, d);
  }
  Vec3 q;
  float d;
  uint32_t triangle;
  // The mesh must be strictly nearer to replace a plane, so a tie goes to the plane.
  if (bvh_.Nearest(point, bestD, &q, &d, &triangle) && (!best || d < bestD))
    best = MeshHit(triangle, q, point - q, d);
  return best;
}

std::optional<SurfaceHit> Room::NearestOn(const std::string& id, Vec3 point) const {
  Build();
  for (size_t i = 0; i < planes_.size(); ++i) {
    if (planes_[i].id != id) continue;
    // Without this, ClosestPointInPolygon would return the projected point and an empty plane
    // would report a hit.
    if (planes_[i].polygon.empty()) return std::nullopt;
    const PlaneFrame& f = planeCache_[i].frame;
    const Vec3 q = f.ToWorld(ClosestPointInPolygon(planes_[i].polygon, f.ToPlane(point)));
    return PlaneHit(i, q, point - q, Distance(q, point));
  }
  for (uint32_t m = 0; m < meshes_.size(); ++m) {
    if (meshes_[m].id != id) continue;
    std::optional<SurfaceHit> best;
    float bestD = 1e30f;
    // The hierarchy mixes the triangles of all meshes, so this walks the whole list and picks out
    // those of mesh m. A mesh with no triangles leaves best empty.
    for (uint32_t t = 0; t < triangleMesh_.size(); ++t) {
      if (triangleMesh_[t] != m) continue;
      const Vec3* c = &corners_[3 * static_cast<size_t>(t)];
      const Vec3 q = ClosestPointOnTriangle(point, c[0], c[1], c[2]);
      const float d = Distance(q, point);
      if (d < bestD) {
        bestD = d;
        best = MeshHit(t, q, point - q, d);
      }
    }
    return best;
  }
  return std::nullopt;
}

std::vector<SurfaceEdge> Room::EdgesNear(Vec3 point, float radius) const {
  Build();
  std::vector<SurfaceEdge> out;
  const float r2 = radius * radius;
  for (size_t i = 0; i < planes_.size(); ++i) {
    if (planeCache_[i].box.SqrDistance(point) > r2) continue;
    const std::vector<Vec2>& poly = planes_[i].polygon;
    const PlaneFrame& f = planeCache_[i].frame;
    for (size_t k = 0; k < poly.size(); ++k) {
      // Skips sides of no length, such as the one made by a closing point that repeats the first,
      // or by an outline of a single point.
      if (poly[k] == poly[(k + 1) % poly.size()]) continue;
      const Vec3 a = f.ToWorld(poly[k]), b = f.ToWorld(poly[(k + 1) % poly.size()]);
      if ((ClosestPointOnSegment(point, a, b) - point).SqrMagnitude() <= r2)
        out.push_back({a, b, SurfaceKind::Plane, planes_[i].id});
    }
  }
  // This box encloses the sphere of the radius, so an edge that comes close enough reaches into
  // it, and so does the triangle carrying that edge's flag. The exact distance is tested per edge
  // below.
  Aabb box;
  box.Grow(point - Vec3(radius, radius, radius));
  box.Grow(point + Vec3(radius, radius, radius));
  bvh_.Overlapping(box, [&](uint32_t t) {
    const uint8_t flags = featureEdges_[t];
    if (!flags) return;
    const Vec3* c = &corners_[3 * static_cast<size_t>(t)];
    for (int k = 0; k < 3; ++k) {
      // Build flags a shared edge on its first triangle alone, so it is reported once even when
      // both triangles overlap the box.
      if (!(flags & (1u << k))) continue;
      const Vec3 a = c[k], b = c[(k + 1) % 3];
      if ((ClosestPointOnSegment(point, a, b) - point).SqrMagnitude() <= r2)
        out.push_back({a, b, SurfaceKind::Mesh, meshes_[triangleMesh_[t]].id});
    }
  });
  return out;
}

}  // namespace hs
