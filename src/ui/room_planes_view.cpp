/*
 * Gives each room plane a child object with a flat mesh filled from its outline. SetShowPlanes
 * records the switch and clears the children when it goes off; building waits for LateUpdate. That
 * step calls Rebuild when nothing is built yet or the room's version differs from the one last
 * shown.
 */
#include "ui/room_planes_view.h"

#include <memory>
#include <vector>

#include "measure/area/triangulator.h"
#include "platform/core/engine.h"
#include "platform/drawing/mesh.h"
#include "platform/drawing/visuals.h"

namespace hs {

namespace {
// The children are gathered first, so that the destroying loop does not walk Children() while
// Destroy may be changing it.
void DestroyChildren(Engine& e, const SceneObject& o) {
  std::vector<SceneObject*> children;
  for (const auto& c : o.Children()) children.push_back(c.get());
  for (SceneObject* c : children) e.Destroy(c);
}
}  // namespace

void RoomPlanesView::SetShowPlanes(bool b) {
  showPlanes_ = b;
  if (!b) {
    // The children go at once; a later switch on builds them anew.
    DestroyChildren(engine(), object());
    // Without this, switching on again with the room unchanged would pass LateUpdate's version
    // test and show nothing.
    built_ = false;
  }
}

void RoomPlanesView::LateUpdate() {
  if (!showPlanes_) return;
  if (built_ && shownVersion_ == engine().room().version()) return;
  Rebuild();
}

void RoomPlanesView::Rebuild() {
  DestroyChildren(engine(), object());
  const Room& room = engine().room();
  for (const RoomPlane& plane : room.planes()) {
    // The outline without a closing point that repeats the first.
    std::vector<Vec2> outline = plane.polygon;
    while (outline.size() > 1 && outline.front() == outline.back()) outline.pop_back();
    // Fewer than three corners enclose no surface: an outline A, B, A is cut to A, B above and
    // skipped here.
    if (outline.size() < 3) continue;
    const Room::PlaneFrame f = Room::FrameOf(plane);
    auto mesh = std::make_shared<Mesh>();
    for (Vec2 q : outline) mesh->vertices.push_back(f.ToWorld(q));
    mesh->triangles = Triangulator(outline).Triangulate();
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    SceneObject* o = engine().CreateObject(plane.id, &object());
    o->AddComponent<MeshSlot>()->SetMesh(mesh);
    auto* r = o->AddComponent<Renderer>();
    r->SetShape(Shape::Mesh);
    r->SetMaterial("area");
    r->SetColor(color);
    r->SetDoubleSided(true);
  }
  shownVersion_ = room.version();
  built_ = true;
}

HS_DEFINE_COMPONENT(RoomPlanesView)
void RoomPlanesView::Declare(ClassBuilder<RoomPlanesView>& c) {
  c.HS_FIELD(showPlanes).HS_SETTER(SetShowPlanes).HS_FIELD(color);
}

}  // namespace hs
