// Where a measuring tip lands on the room: the nearest surface a controller's ray meets, with
// the point snapped to what a user aims at near it — a corner of the surface or of the room
// (where three planes meet), else an edge of the surface or the line where two planes meet,
// within a small radius of the hit — and otherwise, with grid snapping on, to a grid in the
// surface's plane.
#pragma once

#include <optional>
#include <string>

#include "measure/length/float_extensions.h"
#include "platform/maths/math.h"
#include "platform/services/room.h"

namespace hs {

struct SurfaceTipOptions {
  float maxDistance = 10;     // metres along the ray
  float snapRadius = 0.02f;   // corners, edges and plane lines this near the hit take the tip
  // A mesh point this near (across) the plane behind it counts as that plane (Room::Raycast).
  float scanMargin = 0.05f;
  bool grid = false;          // snap to a grid in the surface's plane
  float gridStep = 1;         // metres, as the world grid's (decimal form)
  UnitSystem units = UnitSystem::Metric;  // imperial: the grid's arithmetic in sixteenths
};

struct SurfaceTip {
  enum class Snap { None, Grid, Line, Corner };
  Vec3 point;   // where the tip stands
  Vec3 normal;  // of the surface met, facing the ray's origin
  std::string id;  // the surface met
  Snap snap = Snap::None;
};

// Where the ray from `origin` along `direction` puts a tip on the room; nothing when it meets
// no surface within the distance.
std::optional<SurfaceTip> TipOnRoom(const Room& room, Vec3 origin, Vec3 direction,
                                    const SurfaceTipOptions& options);

// The grid of `step` (decimal form, as the world grid) in the plane through `point` with normal
// `normal`: its lines run along the world's vertical and horizontal in a wall, along the world's
// x and z in a floor, and pass through the point of the plane nearest the world's origin. The
// grid point nearest to `point`. In imperial units the step is taken in sixteenths of an inch.
Vec3 SnapToGridInPlane(Vec3 point, Vec3 normal, float step, UnitSystem units = UnitSystem::Metric);

}  // namespace hs
