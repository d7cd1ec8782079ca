// A marker component without behaviour: a scene object can carry it.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"

namespace hs {

class PassthroughCheck : public Component {
  HS_COMPONENT(PassthroughCheck)
};

}  // namespace hs
