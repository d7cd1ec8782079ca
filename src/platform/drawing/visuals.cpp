/*
 * Holds the setters of text labels and renderers and the field lists that describe them. Setters
 * hand new values to SetShown, except that a material goes through a shared table of names. A
 * label's text, set size and fit width all feed one derived value, the drawn font size, so their
 * setters end in Fit.
 */
#include "platform/drawing/visuals.h"

#include <unordered_set>

#include "platform/core/scene_object.h"
#include "platform/drawing/text_metrics.h"

namespace hs {

const char* AlignmentName(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center: return "center";
    case TextAlignment::Left: return "left";
    case TextAlignment::Right: return "right";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "center";
}

HS_DEFINE_COMPONENT(TextLabel)
void TextLabel::Declare(ClassBuilder<TextLabel>& c) {
  // The set size and the fit width are not listed; fontSize carries the result after fitting.
  c.Shows("label")
      .HS_FIELD(text)
      .HS_FIELD(fontSize)
      .Field("alignment", &Self::alignmentName)
      .HS_FIELD(color);
}

void TextLabel::SetText(std::string t) {
  SetShown(text_, std::move(t));
  Fit();
}
void TextLabel::SetFontSize(float size) {
  setSize_ = size;
  Fit();
}
void TextLabel::SetFitWidth(float width) {
  fitWidth_ = width;
  Fit();
}
// Starts from setSize_, not from fontSize_, so shorter text or a wider fit gets its size back.
// With a set size of 0.05, a measured width of 0.4 and a fit width of 0.2, the drawn size is
// 0.025.
void TextLabel::Fit() {
  float size = setSize_;
  if (fitWidth_ > 0) {
    const float wide = TextWidth(text_, setSize_);
    if (wide > fitWidth_) size = setSize_ * (fitWidth_ / wide);
  }
  SetShown(fontSize_, size);
}
void TextLabel::SetAlignment(TextAlignment a) { SetShown(alignment_, a); }
void TextLabel::SetColor(Color c) { SetShown(color_, c); }

const char* ShapeName(Shape s) {
  switch (s) {
    case Shape::Cube: return "cube";
    case Shape::Sphere: return "sphere";
    case Shape::Cylinder: return "cylinder";
    case Shape::Mesh: return "mesh";
  }
  return "cube";
}

HS_DEFINE_COMPONENT(Renderer)
void Renderer::Declare(ClassBuilder<Renderer>& c) {
  c.Shows("renderer")
      .HS_FIELD(visible)
      .Field("shape", &Self::shapeName)
      .HS_FIELD(size)
      .HS_FIELD(material)
      .HS_FIELD(color)
      .HS_FIELD(doubleSided);
}

void Renderer::SetVisible(bool v) { SetShown(visible_, v); }
void Renderer::SetShape(Shape s) { SetShown(shape_, s); }
void Renderer::SetSize(Vec3 s) { SetShown(size_, s); }
const std::string* Renderer::InternedMaterial(const std::string& name) {
  static std::unordered_set<std::string> names;
  // Set elements keep their address when the table rehashes and none is erased, so the pointer
  // stays valid.
  return &*names.insert(name).first;
}

void Renderer::SetMaterial(std::string m) {
  if (m == *material_) return;
  // The setter swaps a pointer rather than a value, so it calls Touch itself.
  material_ = InternedMaterial(m);
  Touch();
}
void Renderer::SetColor(Color c) { SetShown(color_, c); }
void Renderer::SetDoubleSided(bool b) { SetShown(doubleSided_, b); }

}  // namespace hs
