/*
 * Derives a mesh's normals and bounding box from its vertices and triangles, and holds the mesh a
 * component shows. Both results are snapshots: after vertices or triangles change, the
 * recalculations must be called again.
 */
#include "platform/mesh.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace hs {

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3::Zero());
  const size_t n = vertices.size();
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    // The face normal of a triangle whose corners run a → b → c: (b − a) × (c − a).
    Vec3 fn = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The cross product is added at full length, twice the triangle's area, so larger faces pull a
    // shared vertex's normal harder.
    normals[a] += fn;
    normals[b] += fn;
    normals[c] += fn;
  }
  // A vertex that no accepted triangle uses still holds zero here, and Normalized keeps it zero
  // instead of dividing by zero.
  for (Vec3& v : normals) v = v.Normalized();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3::Zero();
    return;
  }
  boundsMin = boundsMax = vertices[0];
  for (const Vec3& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z)};
    boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z)};
  }
}

void MeshSlot::SetMesh(std::shared_ptr<Mesh> m) {
  mesh_ = std::move(m);
  object().MarkChanged();
}

void MeshSlot::Describe(Value& out) const {
  if (!mesh_) {
    out.Set("mesh", Value::Null());
    return;
  }
  Value m = Value::Object();
  m.Set("vertices", Value::Vecs(mesh_->vertices));
  m.Set("triangles", Value::Ints(mesh_->triangles));
  out.Set("mesh", std::move(m));
}

}  // namespace hs
