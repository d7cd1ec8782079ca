/*
 * Builds the scene's flat controls from scene objects and components. Node makes the object, the
 * control component goes on it, Background adds the visible slab to the same object, and Label
 * puts text on a child object with its own place. Each Make function returns the component rather
 * than the object and moves the binding it is given into the control. SwitchState and DressPicker
 * add parts to a control that already exists.
 */
#include "app/widgets.h"

#include "platform/drawing/line_visual.h"
#include "platform/drawing/visuals.h"

namespace hs::widgets {

namespace {
constexpr float kCaptionSize = 0.011f;
constexpr float kSmallCaptionSize = 0.009f;  // over and beside sliders and toggles
}  // namespace

SceneObject* Node(Engine& e, SceneObject* parent, const std::string& name, Vec2 at) {
  SceneObject* o = e.CreateObject(name, parent);
  // At {0, 0} the object keeps the local position that CreateObject gave it.
  if (at.x != 0 || at.y != 0) o->SetLocalPosition({at.x, at.y, 0});
  return o;
}

TextLabel* Label(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                 const std::string& text, float size, TextAlignment align, float fit) {
  auto* label = Node(e, parent, name, at)->AddComponent<TextLabel>();
  label->SetFitWidth(fit);
  label->SetFontSize(size);
  label->SetAlignment(align);
  label->SetColor(kCaptionColor);
  label->SetText(text);
  return label;
}

Renderer* Background(SceneObject* o, Vec2 size, Color color) {
  auto* r = o->AddComponent<Renderer>();
  r->SetShape(Shape::Cube);
  // A thin slab just behind the object's plane, so that captions stand in front of it.
  r->SetSize({size.x, size.y, 0.002f});
  r->SetColor(color);
  return r;
}

Button* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, Vec2 size,
                   const std::string& caption, ControlBinding binding) {
  SceneObject* o = Node(e, parent, name, at);
  auto* b = o->AddComponent<Button>();
  b->SetSize(size);
  b->binding = std::move(binding);
  Background(o, size, kControlColor);
  // The fit width leaves the padding free at both ends: a button 0.1 wide gives its caption 0.1 -
  // 2 * 0.004 = 0.092.
  Label(e, o, "Caption", {0, 0}, caption, kCaptionSize, TextAlignment::Center,
        size.x - 2 * kCaptionPadding);
  return b;
}

Slider* MakeSlider(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, float width,
                   float min, float max, bool wholeNumbers, const SliderCaption& caption,
                   ControlBinding binding) {
  SceneObject* o = Node(e, parent, name, at);
  auto* s = o->AddComponent<Slider>();
  // The control's own size is 0.02 high, while the track drawn for it is only 0.008.
  s->SetSize({width, 0.02f});
  s->SetRange(min, max, wholeNumbers);
  // Set before the binding is attached, so building a slider sends nothing through it.
  s->SetValueWithoutNotify(min);
  s->binding = std::move(binding);
  Background(o, {width, 0.008f}, kControlColor);  // the track
  if (caption.text.empty()) return s;
  // Offsets run from the slider's centre. For a width of 0.2 the track starts at -0.1: a left
  // caption ends at -0.104, one above starts at -0.1.
  if (caption.left)
    Label(e, o, "Caption", {-0.5f * width - kCaptionPadding, 0}, caption.text, kSmallCaptionSize,
          TextAlignment::Right, caption.width);
  else
    Label(e, o, "Caption", {-0.5f * width, 0.017f}, caption.text, kSmallCaptionSize,
          TextAlignment::Left, caption.width);
  return s;
}

// Reads the slider's size, so that must be set first. With a width of 0.06 the box is centred at
// 0.03 + 0.004 + 0.01 = 0.044 and spans 0.034 to 0.054. The text starts empty, for the caller to
// fill.
TextLabel* SwitchState(Engine& e, Slider* slider) {
  constexpr float kBox = 0.02f;
  return Label(e, &slider->object(), "State",
               {0.5f * slider->size().x + kCaptionPadding + 0.5f * kBox, 0}, "", kSmallCaptionSize,
               TextAlignment::Center, kBox);
}

Toggle* MakeToggle(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                   const std::string& caption, ControlBinding binding) {
  SceneObject* o = Node(e, parent, name, at);
  auto* t = o->AddComponent<Toggle>();
  t->SetSize({0.03f, 0.02f});
  t->binding = std::move(binding);
  Background(o, {0.03f, 0.02f}, kControlColor);
  // The caption may be 0.05 wide over a face of 0.03, so it can reach 0.01 past the face on either
  // side.
  if (!caption.empty())
    Label(e, o, "Caption", {0, 0.017f}, caption, kSmallCaptionSize, TextAlignment::Center, 0.05f);
  return t;
}

// The fractions keep swatch and text apart: at a width of 0.1 the swatch spans -0.046 to -0.018,
// and the hex text, centred at 0.017 with a fit of 0.054, spans -0.01 to 0.044.
void DressPicker(Engine& e, ColorPicker* picker, Vec2 size, const std::string& caption,
                 ControlBinding binding) {
  SceneObject* o = &picker->object();
  picker->SetSize(size);
  picker->binding = std::move(binding);
  Background(o, size, kControlColor);
  // The swatch on the left, the hex text in the rest.
  SceneObject* swatchObj = Node(e, o, "Swatch", {-0.32f * size.x, 0});
  auto* swatch = swatchObj->AddComponent<Image>();
  swatch->SetSize({0.28f * size.x, 0.7f * size.y});
  swatch->SetRadial(false);
  picker->swatch = swatch;
  picker->hexText = Label(e, o, "Hex", {0.17f * size.x, 0}, "", 0.008f, TextAlignment::Center,
                          0.62f * size.x - 2 * kCaptionPadding);
  if (!caption.empty())
    Label(e, o, "Caption", {0, 0.5f * size.y + 0.008f}, caption, kSmallCaptionSize,
          TextAlignment::Center, size.x);
}

}  // namespace hs::widgets
