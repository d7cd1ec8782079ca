// What objects show: text labels and renderers (more kinds join as tools need them).
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace hs {

class TextLabel : public Component {
 public:
  const char* TypeName() const override { return "TextLabel"; }
  bool IsPlatformComponent() const override { return true; }
  void Describe(Value& out) const override { out.Set("text", Value::String(text_)); }

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  float fontSize = 0.05f;  // metres
  Color color{1, 1, 1, 1};

 private:
  std::string text_;
};

// Draws the object's shape (named by `shape`, e.g. "cylinder", "sphere", "mesh") with a material.
class Renderer : public Component {
 public:
  const char* TypeName() const override { return "Renderer"; }
  bool IsPlatformComponent() const override { return true; }
  void Describe(Value& out) const override { out.Set("visible", Value::Bool(visible_)); }

  bool visible() const { return visible_; }
  void SetVisible(bool v);
  std::string shape = "cube";
  // The shape's extent in its object's own space (a unit shape scaled by this), so a small
  // marker needs no scaled child object of its own.
  Vec3 size = Vec3::One();
  std::string material = "default";
  Color color{1, 1, 1, 1};
  bool doubleSided = false;

 private:
  bool visible_ = true;
};

}  // namespace hs
