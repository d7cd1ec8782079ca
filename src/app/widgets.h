// Small builders for the scene's panels: labels, buttons, sliders, toggles and colour pickers
// laid out in a panel's plane, each with its background and caption.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"

namespace hs {

namespace widgets {

// A binding of the registry, with the arguments the scene gives it.
inline ControlBinding Call(std::string name) { return {std::move(name), {}}; }
inline ControlBinding Call(std::string name, Arg a) { return {std::move(name), {std::move(a)}}; }

// An empty object at `at` in its parent's plane (x right, y up, metres).
SceneObject* Node(Engine& e, SceneObject* parent, const std::string& name, Vec2 at = {0, 0});
// A label at `at`; its text height is `size` metres.
TextLabel* Label(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                 const std::string& text, float size = 0.012f,
                 TextAlignment align = TextAlignment::Center);
// A flat background of `size` behind a control or a panel.
void Background(SceneObject* o, Vec2 size, Color color);

Button* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, Vec2 size,
                   const std::string& caption, ControlBinding binding);
Slider* MakeSlider(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, float width,
                   float min, float max, bool wholeNumbers, const std::string& caption,
                   ControlBinding binding);
Toggle* MakeToggle(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                   const std::string& caption, ControlBinding binding);
// Gives a picker its size, caption, swatch and hex text.
void DressPicker(Engine& e, ColorPicker* picker, Vec2 size, const std::string& caption,
                 ControlBinding binding);
// A picker of `T` (a ColorPicker or a class derived from it) with its swatch and hex text.
template <class T>
T* MakePicker(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, Vec2 size,
              const std::string& caption, ControlBinding binding) {
  T* picker = Node(e, parent, name, at)->template AddComponent<T>();
  DressPicker(e, picker, size, caption, std::move(binding));
  return picker;
}

}  // namespace widgets
}  // namespace hs
