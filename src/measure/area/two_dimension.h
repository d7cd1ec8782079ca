// The area tool (being built): outlines a polygon point by point and closes it into a filled,
// labelled surface.
#pragma once

#include "platform/component.h"

namespace hs {

class TwoDimension : public Component {
 public:
  const char* TypeName() const override { return "TwoDimension"; }
  bool canClick = true;
  bool enable = true;
};

}  // namespace hs
