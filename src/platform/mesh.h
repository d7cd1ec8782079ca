// Meshes and the slot that shows one: vertices, triangles (three indices each), texture
// coordinates, and normals and bounds recalculated from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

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

class MeshSlot : public Component {
 public:
  const char* TypeName() const override { return "MeshSlot"; }
  bool IsPlatformComponent() const override { return true; }
  void Describe(Value& out) const override;

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> m);

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace hs
