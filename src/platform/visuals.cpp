/*
 * Both setters ignore an unchanged value, so an object is marked changed only when its content
 * differs.
 */
#include "platform/visuals.h"

#include "platform/scene_object.h"

namespace hs {

void TextLabel::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  object().MarkChanged();
}

void Renderer::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  object().MarkChanged();
}

}  // namespace hs
