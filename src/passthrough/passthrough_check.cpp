/*
 * Defines a component that declares no fields to the class builder.
 */
#include "passthrough/passthrough_check.h"

namespace hs {

HS_DEFINE_COMPONENT(PassthroughCheck)
void PassthroughCheck::Declare(ClassBuilder<PassthroughCheck>&) {}

}  // namespace hs
