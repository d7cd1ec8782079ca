#include "app/widgets.h"

#include "platform/drawing/line_visual.h"
#include "platform/drawing/visuals.h"

namespace hs::widgets {

namespace {
const Color kControl{0.18f, 0.2f, 0.24f, 0.95f};
const Color kCaption{0.92f, 0.94f, 0.96f, 1};
constexpr float kCaptionSize = 0.011f;
}  // namespace

SceneObject* Node(Engine& e, SceneObject* parent, const std::string& name, Vec2 at) {
  SceneObject* o = e.CreateObject(name, parent);
  if (at.x != 0 || at.y != 0) o->SetLocalPosition({at.x, at.y, 0});
  return o;
}

TextLabel* Label(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                 const std::string& text, float size, TextAlignment align) {
  auto* label = Node(e, parent, name, at)->AddComponent<TextLabel>();
  label->SetFontSize(size);
  label->SetAlignment(align);
  label->SetColor(kCaption);
  label->SetText(text);
  return label;
}

void Background(SceneObject* o, Vec2 size, Color color) {
  auto* r = o->AddComponent<Renderer>();
  r->SetShape(Shape::Cube);
  // A thin slab just behind the object's plane, so that captions stand in front of it.
  r->SetSize({size.x, size.y, 0.002f});
  r->SetColor(color);
}

Button* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, Vec2 size,
                   const std::string& caption, ControlBinding binding) {
  SceneObject* o = Node(e, parent, name, at);
  auto* b = o->AddComponent<Button>();
  b->SetSize(size);
  b->binding = std::move(binding);
  Background(o, size, kControl);
  Label(e, o, "Caption", {0, 0}, caption, kCaptionSize);
  return b;
}

Slider* MakeSlider(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, float width,
                   float min, float max, bool wholeNumbers, const std::string& caption,
                   ControlBinding binding) {
  SceneObject* o = Node(e, parent, name, at);
  auto* s = o->AddComponent<Slider>();
  s->SetSize({width, 0.02f});
  s->SetRange(min, max, wholeNumbers);
  s->SetValueWithoutNotify(min);
  s->binding = std::move(binding);
  Background(o, {width, 0.008f}, kControl);  // the track
  if (!caption.empty())
    Label(e, o, "Caption", {-0.5f * width, 0.016f}, caption, 0.009f, TextAlignment::Left);
  return s;
}

Toggle* MakeToggle(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                   const std::string& caption, ControlBinding binding) {
  SceneObject* o = Node(e, parent, name, at);
  auto* t = o->AddComponent<Toggle>();
  t->SetSize({0.03f, 0.02f});
  t->binding = std::move(binding);
  Background(o, {0.03f, 0.02f}, kControl);
  if (!caption.empty()) Label(e, o, "Caption", {0, 0.017f}, caption, 0.009f);
  return t;
}

void DressPicker(Engine& e, ColorPicker* picker, Vec2 size, const std::string& caption,
                 ControlBinding binding) {
  SceneObject* o = &picker->object();
  picker->SetSize(size);
  picker->binding = std::move(binding);
  Background(o, size, kControl);
  SceneObject* swatchObj = Node(e, o, "Swatch", {-0.25f * size.x, 0});
  auto* swatch = swatchObj->AddComponent<Image>();
  swatch->SetSize({0.4f * size.x, 0.7f * size.y});
  swatch->SetRadial(false);
  picker->swatch = swatch;
  picker->hexText = Label(e, o, "Hex", {0.22f * size.x, 0}, "", 0.008f);
  if (!caption.empty()) Label(e, o, "Caption", {0, 0.5f * size.y + 0.008f}, caption, 0.009f);
}

}  // namespace hs::widgets
