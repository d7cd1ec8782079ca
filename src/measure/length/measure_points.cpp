/*
 * Each frame takes the two source points, snaps them to the world grid if asked, lets a surface
 * hit replace the dominant hand's point, and moves the tips there. PlaceOnRoom finds the hit and
 * surfaceTip_ keeps it, so it must be set before the tips move and before ShowMark places or hides
 * the mark from it.
 */
#include "measure/length/measure_points.h"

#include "measure/length/units.h"
#include "platform/core/engine.h"
#include "platform/drawing/pointer.h"
#include "settings/settings.h"

namespace hs {

void MeasurePoints::Start() { settings = Settings::Instance; }

std::optional<SurfaceTip> MeasurePoints::PlaceOnRoom() const {
  const Settings* s = settings.get();
  if (!s || !s->tipsOnSurfaces() || engine().room().Empty()) return std::nullopt;
  const RayPointer* ray = (s->dominantHandRight() ? rayRight : rayLeft).get();
  if (!ray) return std::nullopt;
  const Pose pose = ray->RayPose();
  const Vec3 dir = pose.rotation * Vec3::Forward();
  SurfaceTipOptions options;
  options.grid = s->snapToGrid();
  options.gridStep = s->snapGridDistance();
  options.units = UnitsOf(*s);
  std::optional<SurfaceTip> tip = TipOnRoom(engine().room(), pose.position, dir, options);
  // A panel before the surface takes the ray (the tools are locked while it rests there).
  if (tip && engine().Raycast(pose.position, dir, Distance(pose.position, tip->point), ray->layerMask))
    return std::nullopt;
  return tip;
}

void MeasurePoints::Update() {
  // With either source missing, nothing moves: both tips, surfaceTip_ and the mark keep their last
  // state.
  if (!controllerPointLeft || !controllerPointRight) return;
  Vec3 l = controllerPointLeft->Position();
  Vec3 r = controllerPointRight->Position();
  if (settings && settings->snapToGrid()) {
    const float step = settings->snapGridDistance();
    const Settings& s = *settings;
    auto snap = [step, &s](Vec3 v) {
      return Vec3(SnapToStep(v.x, step, s), SnapToStep(v.y, step, s), SnapToStep(v.z, step, s));
    };
    l = snap(l);
    r = snap(r);
  }
  surfaceTip_ = PlaceOnRoom();
  // The hit replaces the grid-snapped point, so the world grid never pulls it off the surface. A
  // hit also implies settings is set, since PlaceOnRoom returns nothing without it.
  if (surfaceTip_) (settings->dominantHandRight() ? r : l) = surfaceTip_->point;
  if (SceneObject* m = measurePointLeft.get())
    if (!m->Position().Identical(l)) m->SetPosition(l);
  if (SceneObject* m = measurePointRight.get())
    if (!m->Position().Identical(r)) m->SetPosition(r);
  ShowMark();
}

void MeasurePoints::ShowMark() {
  if (!surfaceTip_) {
    if (SceneObject* m = surfaceMark.get()) m->SetActive(false);
    return;
  }
  // Instantiated once under this object, then only hidden and shown again; without a template
  // there is no mark, but the tip still follows the surface.
  if (!surfaceMark && surfaceMarkTemplate)
    surfaceMark = engine().Instantiate(surfaceMarkTemplate, surfaceTip_->point, Quat::Identity(), &object());
  SceneObject* m = surfaceMark.get();
  if (!m) return;
  m->SetActive(true);
  // Turns the mark's +y onto the normal; a floor's upward normal gives no turn.
  const Quat turn = Quat::FromToRotation(Vec3::Up(), surfaceTip_->normal);
  if (!m->Position().Identical(surfaceTip_->point) || !m->Rotation().Identical(turn))
    m->SetPose(surfaceTip_->point, turn);
}

HS_DEFINE_COMPONENT(MeasurePoints)
void MeasurePoints::Declare(ClassBuilder<MeasurePoints>& c) {
  c
      .HS_FIELD(settings)
      .HS_FIELD(controllerPointLeft)
      .HS_FIELD(controllerPointRight)
      .HS_FIELD(measurePointLeft)
      .HS_FIELD(measurePointRight)
      .HS_FIELD(rayLeft)
      .HS_FIELD(rayRight)
      .HS_FIELD(surfaceMark);
}

}  // namespace hs
