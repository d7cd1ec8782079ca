/*
 * Builds the mark for tips on surfaces and the two menu controls that deal with the room's
 * surfaces and planes. The slider's component sits on the slider's own object, while the planes'
 * view gets an object outside the menu. BuildRoomControls needs the menu's settings page and debug
 * panel to exist, and it adds the slider's state text to the menu's list.
 */
#include "app/room_scene.h"

#include "app/widgets.h"
#include "platform/drawing/visuals.h"
#include "ui/room_planes_view.h"
#include "ui/surface_tips_switch.h"

namespace hs {

Template SurfaceMarkTemplate() {
  return {"SurfaceMark", [](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("SurfaceMark", parent);
            SceneObject* reticle = e.CreateObject("Reticle", root);
            auto* disc = reticle->AddComponent<Renderer>();
            disc->SetShape(Shape::Cylinder);
            disc->SetSize({0.03f, 0.001f, 0.03f});  // 3 cm across, 2 mm thick
            disc->SetColor(Color(1, 1, 1, 0.7f));
            SceneObject* normal = e.CreateObject("Normal", root);
            // The cylinder's y size is half its height, so a centre at 0.025 puts the mark's foot
            // on the surface at 0 and its tip at 0.05.
            normal->SetLocalPosition({0, 0.025f, 0});
            auto* mark = normal->AddComponent<Renderer>();
            mark->SetShape(Shape::Cylinder);
            mark->SetSize({0.003f, 0.025f, 0.003f});  // 5 cm along the normal
            mark->SetColor(Color(1, 1, 1, 0.9f));
            return root;
          }};
}

RoomControls BuildRoomControls(Engine& e, HandMenuParts& menu) {
  using widgets::Call;
  RoomControls out{};
  // In the settings page's row of switches, an on/off slider as the page's other switches.
  Slider* slider = widgets::MakeSlider(e, menu.settingsUI.get(), "SurfaceTips",
                                       {kHandMenuSwitchX[0], kHandMenuSwitchRowY},
                                       kHandMenuSwitchWidth, 0, 1, true, {"Surfaces", 0.09f},
                                       Call("SurfaceTipsSwitch.SetTipsOnSurfacesSlider"));
  menu.switchTexts.push_back({"tipsOnSurfaces", widgets::SwitchState(e, slider)});
  out.surfaceTips = slider->object().AddComponent<SurfaceTipsSwitch>();
  out.surfaceTips->slider = slider;
  // The debug panel's switch of the faint planes.
  widgets::MakeToggle(e, menu.debugUI.get(), "ShowPlanes", {0.022f, -0.006f}, "Planes",
                      Call("RoomPlanesView.SetShowPlanes"));
  // Created without a parent, so hiding the menu or its debug panel does not hide the planes.
  out.planes = e.CreateObject("RoomPlanes")->AddComponent<RoomPlanesView>();
  return out;
}

}  // namespace hs
