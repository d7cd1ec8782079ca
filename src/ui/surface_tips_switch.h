// The settings page's switch of tips on surfaces: an on/off slider (positions 0 and 1), as the
// menu's other switches, that sets `Settings.tipsOnSurfaces` and shows the option as it stands
// (when its page first shows, and whenever the option changes, by the page or otherwise).
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"

namespace hs {

class Settings;
class Slider;

class SurfaceTipsSwitch : public Component {
  HS_COMPONENT(SurfaceTipsSwitch)
 public:
  void Start() override;
  // Bound to the slider: 1 switches tips on surfaces on, any other position off.
  void SetTipsOnSurfacesSlider(float f);
  // The slider's knob to the option's value, without calling its binding.
  void Refresh();

  Ref<Settings> settings;  // Settings.Instance when not set in the scene
  Ref<Slider> slider;
};

}  // namespace hs
