/*
 * Carries two options both ways between sliders and Settings: the slider bindings write an option,
 * and Refresh reads the options back into the knobs. Without a Settings object, each of these does
 * nothing.
 */
#include "ui/measurement_options.h"

#include "platform/drawing/ui.h"
#include "settings/settings.h"

namespace hs {

void MeasurementOptions::Start() {
  // A reference set in the scene wins; the shared instance only fills an empty one.
  if (!settings) settings = Settings::Instance;
  Refresh();
}

void MeasurementOptions::SetKeepMeasurementsSlider(float f) {
  if (Settings* s = settings.get()) s->SetKeepMeasurements(f == 1 ? 1 : 0);
}

void MeasurementOptions::SetImperialSlider(float f) {
  if (Settings* s = settings.get()) s->SetUnitSystem(f == 1 ? "imperial" : "metric");
}

void MeasurementOptions::Refresh() {
  const Settings* s = settings.get();
  if (!s) return;
  if (Slider* k = keepMeasurements.get()) k->SetValueWithoutNotify(static_cast<float>(s->keepMeasurements()));
  if (Slider* u = imperial.get()) u->SetValueWithoutNotify(s->unitSystem() == "imperial" ? 1.0f : 0.0f);
}

HS_DEFINE_COMPONENT(MeasurementOptions)
void MeasurementOptions::Declare(ClassBuilder<MeasurementOptions>& c) {
  c.HS_FIELD(settings).HS_FIELD(keepMeasurements).HS_FIELD(imperial);
  c.HS_OP(SetKeepMeasurementsSlider).HS_OP(SetImperialSlider);
}

}  // namespace hs
