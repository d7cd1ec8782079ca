// The label pair of one ruler mark (and of a chain's total label): a label read from each side,
// both turned by one pivot.
#pragma once

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"
#include "platform/drawing/visuals.h"

namespace hs {

class InnerSection : public Component {
  HS_COMPONENT(InnerSection)
 public:

  Ref<TextLabel> frontLabel;
  Ref<TextLabel> backLabel;
  Ref<SceneObject> canvasPivot;

  // Both labels show `text`.
  void SetTexts(const std::string& text);
};

}  // namespace hs
