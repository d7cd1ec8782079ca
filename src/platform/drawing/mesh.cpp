/*
 * Computes vertex normals and the bounding box from a mesh's own arrays, and shows a mesh through
 * a slot whose getters read from a shared const pointer, or from one shared empty mesh when it is
 * null. Neither calculation runs by itself, so both belong after an edit of the vertices or
 * triangles and before the mesh goes to a slot, which sees it as const.
 */
#include "platform/drawing/mesh.h"

#include <algorithm>

#include "platform/core/scene_object.h"

namespace hs {

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3::Zero());
  const size_t n = vertices.size();
  // An incomplete last triple is left out: with 7 indices t takes 0 and 3, and index 6 is ignored.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    // The face normal of a triangle whose corners run a → b → c: (b − a) × (c − a).
    Vec3 fn = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The sum uses the unnormalised cross product, whose length is twice the triangle's area, so
    // larger triangles pull the normal harder.
    normals[a] += fn;
    normals[b] += fn;
    normals[c] += fn;
  }
  for (Vec3& v : normals) v = v.Normalized();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3::Zero();
    return;
  }
  // Starting from a real vertex keeps the origin out: x values 2 and 5 give 2 to 5, not 0 to 5.
  boundsMin = boundsMax = vertices[0];
  for (const Vec3& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.x), std::min(boundsMin.y, v.y), std::min(boundsMin.z, v.z)};
    boundsMax = {std::max(boundsMax.x, v.x), std::max(boundsMax.y, v.y), std::max(boundsMax.z, v.z)};
  }
}

HS_DEFINE_COMPONENT(MeshSlot)
void MeshSlot::Declare(ClassBuilder<MeshSlot>& c) {
  c.Shows("mesh")
      .HS_FIELD(vertices)
      .HS_FIELD(triangles)
      .HS_FIELD(normals)
      .HS_FIELD(uv);
}

void MeshSlot::SetMesh(std::shared_ptr<const Mesh> m) { SetShown(mesh_, std::move(m)); }

namespace {
const Mesh& EmptyMesh() {
  // Built on the first call and kept until the program ends, so references into it stay valid.
  static const Mesh empty;
  return empty;
}
}  // namespace

const std::vector<Vec3>& MeshSlot::vertices() const { return (mesh_ ? *mesh_ : EmptyMesh()).vertices; }
const std::vector<int32_t>& MeshSlot::triangles() const {
  return (mesh_ ? *mesh_ : EmptyMesh()).triangles;
}
const std::vector<Vec3>& MeshSlot::normals() const { return (mesh_ ? *mesh_ : EmptyMesh()).normals; }
const std::vector<Vec2>& MeshSlot::uv() const { return (mesh_ ? *mesh_ : EmptyMesh()).uv; }

}  // namespace hs
