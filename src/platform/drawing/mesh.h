// Meshes and the slot that shows one: vertices, triangles (three indices each), texture
// coordinates, and normals and bounds recalculated from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;
  std::vector<int32_t> triangles;
  std::vector<Vec3> normals;
  Vec3 boundsMin, boundsMax;

  // Per-vertex normals: the normalised sum of the face normals (b − a) × (c − a) of the
  // triangles that use the vertex.
  void RecalculateNormals();
  void RecalculateBounds();
};

// Shows a mesh on its object. A mesh once set is not changed in place: a new shape is a new
// mesh, set again, so that the change reaches the journal.
class MeshSlot : public Component {
  HS_COMPONENT(MeshSlot)
 public:
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> m);

 private:
  // What the slot shows (empty without a mesh).
  const std::vector<Vec3>& vertices() const;
  const std::vector<int32_t>& triangles() const;
  const std::vector<Vec3>& normals() const;
  const std::vector<Vec2>& uv() const;
  std::shared_ptr<const Mesh> mesh_;
};

}  // namespace hs
