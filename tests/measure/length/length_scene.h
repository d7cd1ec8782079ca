// The shared scene fixture with the helpers of the length tools.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_scene.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/drawing/visuals.h"

namespace hs {

class LengthScene : public AppScene {
 protected:
  OneDimension& tool() { return *app->oneDimension; }
  SceneObject* editing() { return tool().currentlyEditing.get(); }

  static std::string TextUnder(const SceneObject* obj) {
    if (!obj) return "<none>";
    const TextLabel* l = obj->GetComponentInChildren<TextLabel>();
    return l ? l->text() : "<no label>";
  }
  // The texts of a tape's front and back labels.
  static std::vector<std::string> Labels(const SceneObject* tape) {
    return {TextUnder(tape->Find("FrontCanvas")), TextUnder(tape->Find("BackCanvas"))};
  }
  static MeasureSizeVisual& Visual(SceneObject* tape) {
    return *tape->GetComponent<MeasureSizeVisual>();
  }
  static InnerSection& Pair(SceneObject* obj) { return *obj->GetComponent<InnerSection>(); }
  static std::string PairText(SceneObject* obj) {
    InnerSection& p = Pair(obj);
    EXPECT_EQ(p.frontLabel->text(), p.backLabel->text());
    return p.frontLabel->text();
  }
  // The texts of the intermediate marks, in order.
  static std::vector<std::string> MarkTexts(SceneObject* tape) {
    std::vector<std::string> out;
    for (auto& s : Visual(tape).innerSections) out.push_back(s ? PairText(s.get()) : "<gone>");
    return out;
  }
};

}  // namespace hs
