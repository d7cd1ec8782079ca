// The three controller button bindings every tool and the tutorial read, each against one
// controller (the left or the right one): values of the headset's virtual-button mask.
#pragma once

#include <cstdint>

#include "platform/services/headset.h"

namespace hs {

struct ButtonsList {
  static constexpr uint32_t startStop = kPrimaryIndexTrigger;   // index trigger
  static constexpr uint32_t addSection = kPrimaryHandTrigger;   // hand grip
  static constexpr uint32_t cancel = kButtonOne;                // A on the right, X on the left
};

}  // namespace hs
