// What the scene holds for the room the headset reports: the mark on the surface where a
// measuring tip stands, the settings page's switch of tips on surfaces, and the debug panel's
// switch that shows the room's planes faintly.
#pragma once

#include "app/hand_menu.h"
#include "platform/core/engine.h"
#include "platform/core/template.h"

namespace hs {

class RoomPlanesView;
class SurfaceTipsSwitch;

// A reticle lying on the surface (a flat disc in its object's x–z plane) and a short mark along
// the normal (its object's +y).
Template SurfaceMarkTemplate();

struct RoomControls {
  SurfaceTipsSwitch* surfaceTips;  // on "HandMenu/Canvas/Settings/SurfaceTips"
  RoomPlanesView* planes;          // the faint planes ("RoomPlanes"), switched on the debug panel
};
// Adds the two switches to the menu's settings page and debug panel, and the planes' view.
RoomControls BuildRoomControls(Engine& e, HandMenuParts& menu);

}  // namespace hs
