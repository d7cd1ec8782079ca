// Moves the two measuring tips to their source points on the controllers (or hands) every
// frame, snapped to a world grid of `snapGridDistance` when grid snapping is on.
//
// With tips on surfaces (`Settings.tipsOnSurfaces`), the dominant tip stands instead where the
// dominant controller's ray meets the room's nearest surface within 10 m (surface_tip.h: snapped
// to corners, edges and the lines where planes meet, and to a grid in the surface's plane with
// grid snapping on), marked by a reticle with a short normal; where the ray meets no surface, or
// rests on a panel first, it stays at its source as without the option.
#pragma once

#include <optional>

#include "measure/length/surface_tip.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/reflection/fields.h"

namespace hs {

class RayPointer;
class Settings;

class MeasurePoints : public Component {
  HS_COMPONENT(MeasurePoints)
 public:
  void Start() override;
  void Update() override;

  Ref<Settings> settings;
  Ref<SceneObject> controllerPointLeft, controllerPointRight;
  Ref<SceneObject> measurePointLeft, measurePointRight;
  // The controllers' ray pointers, whose pointing pose casts the ray onto the room.
  Ref<RayPointer> rayLeft, rayRight;
  // The mark on the surface where a tip stands (built at first use): its +y is the surface's
  // normal.
  Template surfaceMarkTemplate;
  Ref<SceneObject> surfaceMark;

  // Where the dominant tip stands on the room in this frame; nothing while it is at its source.
  const std::optional<SurfaceTip>& surfaceTip() const { return surfaceTip_; }

 private:
  std::optional<SurfaceTip> PlaceOnRoom() const;
  void ShowMark();
  std::optional<SurfaceTip> surfaceTip_;
};

}  // namespace hs
