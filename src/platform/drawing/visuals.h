// What objects show: text labels and renderers.
//
// Every property a renderer draws is set through a setter, which records the object in the
// change journal; the fields list below is what the object's description carries.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

enum class TextAlignment : int32_t { Center = 0, Left = 1, Right = 2 };
const char* AlignmentName(TextAlignment a);

class TextLabel : public Component {
  HS_COMPONENT(TextLabel)
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t);
  // The size the text is drawn at (metres per em): the size set, made smaller where a fit width
  // is set and the text would be wider than it at that size.
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size);
  // The width the text must fit on one line (metres; 0, the default: none).
  float fitWidth() const { return fitWidth_; }
  void SetFitWidth(float width);
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a);
  Color color() const { return color_; }
  void SetColor(Color c);

 private:
  const char* alignmentName() const { return AlignmentName(alignment_); }
  void Fit();
  std::string text_;
  float setSize_ = 0.05f;
  float fontSize_ = 0.05f;
  float fitWidth_ = 0;
  TextAlignment alignment_ = TextAlignment::Center;
  Color color_{1, 1, 1, 1};
};

// The unit shapes a renderer draws. A mesh comes from the object's MeshSlot.
enum class Shape : int32_t { Cube = 0, Sphere = 1, Cylinder = 2, Mesh = 3 };
const char* ShapeName(Shape s);

// Draws the object's shape with a material and a colour (whose alpha is the opacity).
class Renderer : public Component {
  HS_COMPONENT(Renderer)
 public:
  bool visible() const { return visible_; }
  void SetVisible(bool v);
  Shape shape() const { return shape_; }
  void SetShape(Shape s);
  // The shape's extent in its object's own space (a unit shape scaled by this), so a small
  // marker needs no scaled child object of its own.
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);
  const std::string& material() const { return *material_; }
  void SetMaterial(std::string m);
  Color color() const { return color_; }
  void SetColor(Color c);
  bool doubleSided() const { return doubleSided_; }
  void SetDoubleSided(bool b);

 private:
  const char* shapeName() const { return ShapeName(shape_); }
  bool visible_ = true;
  Shape shape_ = Shape::Cube;
  bool doubleSided_ = false;
  Vec3 size_ = Vec3::One();
  Color color_{1, 1, 1, 1};
  // Materials are a few names shared by many renderers: each is kept once.
  const std::string* material_ = InternedMaterial("default");
  static const std::string* InternedMaterial(const std::string& name);
};

}  // namespace hs
