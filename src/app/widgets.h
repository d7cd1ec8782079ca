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
// A control's face, and the text colour of every caption.
inline const Color kControlColor{0.18f, 0.2f, 0.24f, 0.95f};
inline const Color kCaptionColor{0.92f, 0.94f, 0.96f, 1};

// The room a caption leaves on either side inside its control (metres).
inline constexpr float kCaptionPadding = 0.004f;

// A label at `at`; its text height is `size` metres. With a `fit` width, a text wider than that
// is drawn smaller, so that it stays on one line within it.
TextLabel* Label(Engine& e, SceneObject* parent, const std::string& name, Vec2 at,
                 const std::string& text, float size = 0.012f,
                 TextAlignment align = TextAlignment::Center, float fit = 0);
// A flat background of `size` behind a control or a panel.
Renderer* Background(SceneObject* o, Vec2 size, Color color);

Button* MakeButton(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, Vec2 size,
                   const std::string& caption, ControlBinding binding);
// A slider's caption: above its track from the track's left end, or on its left, ending just
// before the track; in either place it fits `width` metres.
struct SliderCaption {
  std::string text;
  float width = 0.05f;
  bool left = false;
};
Slider* MakeSlider(Engine& e, SceneObject* parent, const std::string& name, Vec2 at, float width,
                   float min, float max, bool wholeNumbers, const SliderCaption& caption,
                   ControlBinding binding);
// The "On"/"Off" text just right of an on/off slider's track, in a box of its own.
TextLabel* SwitchState(Engine& e, Slider* slider);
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
