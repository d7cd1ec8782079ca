/*
 * A picker takes its first colour from the settings or from a caller. Both paths set loaded_,
 * which turns every later load from the settings into a no-op.
 */
#include "passthrough/passthrough_color_picker.h"

#include "settings/settings.h"

namespace hs {

void PassthroughColorPicker::Start() { LoadStoredColor(); }

void PassthroughColorPicker::LoadStoredColor() {
  if (loaded_) return;
  if (!settings) settings = Settings::Instance;
  const Settings* s = settings.get();
  if (!s) return;
  // Set only once settings are found, so a call made without them leaves a later call free to
  // load.
  loaded_ = true;
  Color c;
  switch (gradientPart) {
    case GradientPart::edge: c = s->GetPassthroughEdge(); break;
    case GradientPart::gradient1: c = s->GetPassthroughGradient(0); break;
    case GradientPart::gradient2: c = s->GetPassthroughGradient(1); break;
  }
  SetColor(c, true, true, true, true, true);
}

void PassthroughColorPicker::ShowStyleColor(Color c) {
  loaded_ = true;
  SetColor(c, true, true, true, true, true);
}

HS_DEFINE_COMPONENT(PassthroughColorPicker)
void PassthroughColorPicker::Declare(ClassBuilder<PassthroughColorPicker>& c) {
  // Drawn as the platform's picker, with its fields first.
  c.Inherit<ColorPicker>().HS_FIELD(settings).HS_FIELD(gradientPart);
}

}  // namespace hs
