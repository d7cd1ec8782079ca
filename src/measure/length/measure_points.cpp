#include "measure/length/measure_points.h"

#include "measure/length/float_extensions.h"
#include "platform/core/engine.h"
#include "settings/settings.h"

namespace hs {

void MeasurePoints::Start() { settings = Settings::Instance; }

void MeasurePoints::Update() {
  if (!controllerPointLeft || !controllerPointRight) return;
  Vec3 l = controllerPointLeft->Position();
  Vec3 r = controllerPointRight->Position();
  if (settings && settings->snapToGrid()) {
    const float step = settings->snapGridDistance();
    auto snap = [step](Vec3 v) {
      return Vec3(FloatExtensions::ToNearestMultiple(v.x, step, ROUNDING::CLOSEST),
                  FloatExtensions::ToNearestMultiple(v.y, step, ROUNDING::CLOSEST),
                  FloatExtensions::ToNearestMultiple(v.z, step, ROUNDING::CLOSEST));
    };
    l = snap(l);
    r = snap(r);
  }
  if (SceneObject* m = measurePointLeft.get())
    if (!m->Position().Identical(l)) m->SetPosition(l);
  if (SceneObject* m = measurePointRight.get())
    if (!m->Position().Identical(r)) m->SetPosition(r);
}

HS_DEFINE_COMPONENT(MeasurePoints)
void MeasurePoints::Declare(ClassBuilder<MeasurePoints>& c) {
  c
      .HS_FIELD(settings)
      .HS_FIELD(controllerPointLeft)
      .HS_FIELD(controllerPointRight)
      .HS_FIELD(measurePointLeft)
      .HS_FIELD(measurePointRight);
}

}  // namespace hs
