// A colour picker of the passthrough style: the platform's picker with the part of the style it
// edits. Before its first frame it shows the colour stored for that part, without announcing it.
#pragma once

#include <cstdint>

#include "platform/reflection/fields.h"
#include "platform/drawing/ui.h"

namespace hs {

class Settings;

// The part of the passthrough style a picker edits.
enum class GradientPart : int32_t { edge = 0, gradient1 = 1, gradient2 = 2 };

class PassthroughColorPicker : public ColorPicker {
  HS_COMPONENT(PassthroughColorPicker)
 public:
  void Start() override;

  Ref<Settings> settings;  // set in the scene; Settings::Instance when not
  GradientPart gradientPart = GradientPart::edge;

  // Shows the stored colour of `gradientPart`, unless a colour was shown already (by this call
  // or ShowStyleColor): the picker loads once.
  void LoadStoredColor();
  // Shows `c` as the style's current colour, without announcing it; the stored colour is then
  // not loaded over it.
  void ShowStyleColor(Color c);
  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

}  // namespace hs
