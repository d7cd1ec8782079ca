// The settings page's switches of the measurement options: on/off sliders (positions 0 and 1),
// as the menu's other switches, for keeping measurements across runs (`Settings.keepMeasurements`)
// and for imperial units (`Settings.unitSystem` "imperial" at 1, "metric" at 0). Each shows its
// option as it stands, when the page first shows and whenever the option changes.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"

namespace hs {

class Settings;
class Slider;

class MeasurementOptions : public Component {
  HS_COMPONENT(MeasurementOptions)
 public:
  void Start() override;
  // Bound to the sliders: 1 switches the option on, any other position off.
  void SetKeepMeasurementsSlider(float f);
  void SetImperialSlider(float f);
  // The knobs to the options' values, without calling their bindings.
  void Refresh();

  Ref<Settings> settings;  // Settings.Instance when not set in the scene
  Ref<Slider> keepMeasurements, imperial;
};

}  // namespace hs
