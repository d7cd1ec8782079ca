/*
 * Gives both labels of a pair the same text, passing over a label whose reference is empty, and
 * registers the component's three references.
 */
#include "measure/length/inner_section.h"

#include "platform/core/engine.h"

namespace hs {

void InnerSection::SetTexts(const std::string& text) {
  if (TextLabel* f = frontLabel.get()) f->SetText(text);
  if (TextLabel* b = backLabel.get()) b->SetText(text);
}

HS_DEFINE_COMPONENT(InnerSection)
void InnerSection::Declare(ClassBuilder<InnerSection>& c) {
  c
      .HS_FIELD(frontLabel)
      .HS_FIELD(backLabel)
      .HS_FIELD(canvasPivot);
}

}  // namespace hs
