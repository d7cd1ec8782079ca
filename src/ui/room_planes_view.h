// Shows the room's planes faintly, for a look at what the headset reports (a switch on the debug
// panel): one flat, see-through surface per plane, filled from its outline, kept in step with
// the room while shown. Nothing is built while it is off.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

class RoomPlanesView : public Component {
  HS_COMPONENT(RoomPlanesView)
 public:
  void LateUpdate() override;
  void SetShowPlanes(bool b);
  bool showPlanes() const { return showPlanes_; }

  Color color{0.55f, 0.8f, 1.0f, 0.12f};

 private:
  void Rebuild();
  bool showPlanes_ = false;
  uint64_t shownVersion_ = 0;
  bool built_ = false;
};

}  // namespace hs
