// What the headset knows of the room: planes (a floor, walls, a table top: a pose and an outline
// in the plane) and meshes (a pose, vertices and triangles), each with a stable id and, when the
// runtime gives one, a semantic label ("floor", "wall", "table", ...). Hosts add, change and
// remove surfaces; the app asks where a ray meets the room and which point of it is nearest.
//
// A plane lies in the x–z plane of its pose: its outline is given in (x, z) of the pose's frame
// and its normal is the pose's +y axis. A mesh's vertices are in its pose's frame. Queries work
// in the world (the app's frame). Planes are tested exactly; the triangles of all meshes are
// kept in one bounding volume hierarchy, rebuilt at the first query after a surface changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/maths/bvh.h"
#include "platform/maths/math.h"
#include "platform/services/headset.h"

namespace hs {

enum class PlaneOrientation : int32_t { Unknown = 0, Horizontal = 1, Vertical = 2 };
// "horizontal", "vertical", or "" for Unknown.
const char* PlaneOrientationName(PlaneOrientation o);

struct RoomPlane {
  std::string id;
  Pose pose;
  std::vector<Vec2> polygon;  // (x, z) in the pose's frame, in order
  PlaneOrientation orientation = PlaneOrientation::Unknown;
  std::string label;  // empty: the runtime gave none
};

struct RoomMesh {
  std::string id;
  Pose pose;
  std::vector<Vec3> vertices;      // in the pose's frame
  std::vector<uint32_t> triangles;  // three vertex indices each
  std::string label;
};

// A whole room at once (a session's room, an export).
struct RoomContents {
  std::vector<RoomPlane> planes;
  std::vector<RoomMesh> meshes;
};

enum class SurfaceKind : int32_t { Plane = 0, Mesh = 1 };

// A point of a surface: where a ray met it, or the nearest to a given point.
struct SurfaceHit {
  Vec3 point;
  Vec3 normal;     // unit; facing the ray's origin, or the side of the given point
  float distance;  // along the ray, or from the given point
  SurfaceKind kind = SurfaceKind::Plane;
  std::string id;
  std::string label;
};

// A straight edge of a surface: a side of a plane's outline, or a crease or border of a mesh.
struct SurfaceEdge {
  Vec3 a, b;
  SurfaceKind kind = SurfaceKind::Plane;
  std::string id;
};

class Room {
 public:
  // Adds the surface, or replaces the surface of the same id (of either kind). Mesh triangles
  // that name a vertex the mesh does not have are left out.
  void SetPlane(RoomPlane plane);
  void SetMesh(RoomMesh mesh);
  // Removes the surface of that id; false when there is none.
  bool Remove(const std::string& id);
  void Clear();
  // Everything the room holds, replaced by `contents`.
  void Replace(RoomContents contents);

  const std::vector<RoomPlane>& planes() const { return planes_; }
  const std::vector<RoomMesh>& meshes() const { return meshes_; }
  RoomContents Contents() const { return {planes_, meshes_}; }
  const RoomPlane* FindPlane(const std::string& id) const;
  const RoomMesh* FindMesh(const std::string& id) const;
  bool Empty() const { return planes_.empty() && meshes_.empty(); }
  // Grows by one with every change.
  uint64_t version() const { return version_; }

  // The nearest surface the ray from `origin` along `direction` meets within `maxDistance`.
  // Planes are a room's clean faces and a mesh is often a scan of the same faces: where the ray
  // meets a mesh at a point no more than `planeMargin` from the plane it meets next (measured
  // across the plane), the plane is taken instead (0: the nearest, whatever it is).
  std::optional<SurfaceHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    float planeMargin = 0) const;
  // The point of any surface nearest to `point`, within `maxDistance`.
  std::optional<SurfaceHit> Nearest(Vec3 point, float maxDistance) const;
  // The point of the surface `id` nearest to `point`; nothing for an unknown id or an empty
  // surface.
  std::optional<SurfaceHit> NearestOn(const std::string& id, Vec3 point) const;
  // The edges of every surface that pass within `radius` of `point`.
  std::vector<SurfaceEdge> EdgesNear(Vec3 point, float radius) const;

  // The world frame of a plane: its origin, its normal (+y of its pose) and its outline's axes.
  struct PlaneFrame {
    Vec3 origin, normal, axisX, axisZ;
    Vec3 ToWorld(Vec2 p) const { return origin + axisX * p.x + axisZ * p.y; }
    Vec2 ToPlane(Vec3 p) const { return {Dot(p - origin, axisX), Dot(p - origin, axisZ)}; }
  };
  static PlaneFrame FrameOf(const RoomPlane& plane);

  // How many triangles the room's hierarchy holds (after building it when needed).
  size_t TriangleCount() const;

 private:
  struct PlaneCache {
    PlaneFrame frame;
    Aabb box;
  };
  void Changed() { ++version_; built_ = false; }
  void Build() const;
  SurfaceHit PlaneHit(size_t i, Vec3 point, Vec3 towards, float distance) const;
  SurfaceHit MeshHit(uint32_t triangle, Vec3 point, Vec3 towards, float distance) const;

  std::vector<RoomPlane> planes_;
  std::vector<RoomMesh> meshes_;
  uint64_t version_ = 0;

  // Built from the surfaces at the first query after a change.
  mutable bool built_ = false;
  mutable std::vector<PlaneCache> planeCache_;
  mutable TriangleBvh bvh_;
  mutable std::vector<Vec3> corners_;            // world corners, three per triangle
  mutable std::vector<uint32_t> triangleMesh_;   // the mesh of each triangle
  mutable std::vector<uint8_t> featureEdges_;    // per triangle: bit k for the edge k → k + 1
};

// Whether p lies inside the outline (even-odd rule; points on the outline count as inside).
bool InsidePolygon(const std::vector<Vec2>& polygon, Vec2 p);
// The point of the outline's region (inside or on it) nearest to p.
Vec2 ClosestPointInPolygon(const std::vector<Vec2>& polygon, Vec2 p);

}  // namespace hs
