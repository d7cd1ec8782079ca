/*
 * Tests whether a controller's ray meets a panel and passes changes on to the settings hub. Start
 * takes the hub, builds the mask and makes the first cast, whose result is the baseline in
 * lastHit; FixedUpdate then casts again and compares. The mask has to exist before the first Cast,
 * which reads it.
 */
#include "ui/controller_ui.h"

#include <limits>

#include "platform/maths/format.h"
#include "platform/core/log.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"

namespace hs {

// Returns whether something on the layer was met and leaves the details in hit.
bool ControllerUI::Cast() {
  const SceneObject& self = object();
  const RayPointer* p = pointer.get();
  const Pose ray = p ? p->RayPose() : Pose{self.Position(), self.Rotation()};
  return engine().Raycast(ray.position, ray.rotation * Vec3::Forward(),
                          std::numeric_limits<float>::infinity(), layerMask, &hit);
}

void ControllerUI::Start() {
  // Replaces whatever the settings field held before.
  settings = Settings::Instance;
  // 1 << (layer mod 32), written through unsigned arithmetic so that layer 31 gives the top bit.
  layerMask = static_cast<int32_t>(uint32_t{1} << (static_cast<uint32_t>(layer) & 31u));
  lastHit = Cast();
  Log(lastHit ? "Did Hit" : "Did not Hit");
  // Both pointers write the flag here, whichever hand is dominant.
  if (Settings* s = settings.get()) s->SetDisplayingUIPointers(lastHit);
}

void ControllerUI::FixedUpdate() {
  Settings* s = settings.get();
  // The pointer of the other hand stops here without casting, so two controllers do not overwrite
  // each other's flag.
  if (!s || rightController != s->dominantHandRight()) return;
  const bool now = Cast();
  if (now == lastHit) return;  // the flag is written on changes only
  lastHit = now;
  s->SetDisplayingUIPointers(now);
  if (TextLabel* t = debugText.get())
    t->SetText(std::string("SetDisplayingUIPointers(") + (now ? "true" : "false") +
               "), rightController: " + BoolText(rightController));
}

HS_DEFINE_COMPONENT(ControllerUI)
void ControllerUI::Declare(ClassBuilder<ControllerUI>& c) {
  c.HS_FIELD(settings)
      .Field("hit", &Self::hitDistance)
      .HS_FIELD(lastHit)
      .HS_FIELD(rightController)
      .HS_FIELD(layer)
      .HS_FIELD(layerMask)
      .HS_FIELD(debugText)
      .HS_FIELD(pointer);
}

}  // namespace hs
