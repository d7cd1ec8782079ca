/*
 * Passes an on/off slider's position to the settings and shows the stored option on its knob,
 * skipping whichever step lacks a reference it needs.
 */
#include "ui/surface_tips_switch.h"

#include "platform/drawing/ui.h"
#include "settings/settings.h"

namespace hs {

void SurfaceTipsSwitch::Start() {
  if (!settings) settings = Settings::Instance;
  Refresh();
}

void SurfaceTipsSwitch::SetTipsOnSurfacesSlider(float f) {
  if (Settings* s = settings.get()) s->SetTipsOnSurfaces(f == 1 ? 1 : 0);
}

void SurfaceTipsSwitch::Refresh() {
  const Settings* s = settings.get();
  Slider* knob = slider.get();
  // Set without notifying, so that showing the option does not write it again.
  if (s && knob) knob->SetValueWithoutNotify(static_cast<float>(s->tipsOnSurfaces()));
}

HS_DEFINE_COMPONENT(SurfaceTipsSwitch)
void SurfaceTipsSwitch::Declare(ClassBuilder<SurfaceTipsSwitch>& c) {
  c.HS_FIELD(settings).HS_FIELD(slider);
  c.HS_OP(SetTipsOnSurfacesSlider);
}

}  // namespace hs
