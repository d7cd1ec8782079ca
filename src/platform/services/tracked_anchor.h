// Puts its object at one of the headset's tracked poses at the start of every frame, before any
// component runs: the head, a controller or a tracked hand. While hand tracking is on, a
// controller anchor follows the hand on its side.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"

namespace hs {

enum class TrackedSource { Head, LeftController, RightController, LeftHand, RightHand };

class TrackedAnchor : public Component {
  HS_COMPONENT(TrackedAnchor)
 public:
  explicit TrackedAnchor(TrackedSource s) : source(s) {}
  void Awake() override;
  // Moves the object to the source's current pose.
  void Follow();

  TrackedSource source;
};

}  // namespace hs
