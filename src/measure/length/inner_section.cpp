#include "measure/length/inner_section.h"

#include "platform/engine.h"

namespace hs {

void InnerSection::SetTexts(const std::string& text) {
  if (TextLabel* f = frontLabel.get()) f->SetText(text);
  if (TextLabel* b = backLabel.get()) b->SetText(text);
}

void InnerSection::Describe(Value& out) const {
  const Engine& e = engine();
  out.Set("frontLabel", e.RefValue(frontLabel));
  out.Set("backLabel", e.RefValue(backLabel));
  out.Set("canvasPivot", e.RefValue(canvasPivot));
}

}  // namespace hs
