// The panel toolkit: panels in the room, the groups that fade and lock what is below them, and
// the controls a ray pointer presses (buttons, sliders, toggles, colour pickers).
//
// A panel is a flat rectangle in its object's x–y plane, centred on the origin, read looking
// along the object's +z axis (its front faces away from the reader). Controls lie in the planes
// of their own objects, children of a panel's object, each a rectangle of its `size`.
//
// A control calls one binding of the engine's registry (DESIGN "Panels"): a button calls it with
// the arguments set in the scene; a slider adds its value, a toggle its state; a colour picker
// calls it when its colour changes. Every shown property goes through a setter, for the journal.
#pragma once

#include <string>
#include <vector>

#include "platform/reflection/bindings.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/reflection/fields.h"
#include "platform/maths/math.h"

namespace hs {

class TextLabel;
class Image;

// The physics layer of panels (a layer mask has bit 1 << layer).
inline constexpr int kUiLayer = 5;

class Panel : public Component {
  HS_COMPONENT(Panel)
 public:
  void Awake() override;  // registers the panel with the engine's ray casts

  Vec2 size() const { return size_; }  // metres
  void SetSize(Vec2 s);
  // A panel is a collider on its layer while `raycastTarget` is set (labels that merely ride on a
  // panel-shaped canvas clear it).
  int layer() const { return layer_; }
  void SetLayer(int layer);
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool b);

 private:
  Vec2 size_{0.2f, 0.1f};
  int layer_ = kUiLayer;
  bool raycastTarget_ = true;
};

// Opacity, interactability and ray blocking for everything on its object and below: the values
// of nested groups multiply (alpha) and combine (flags) down the tree.
class PanelGroup : public Component {
  HS_COMPONENT(PanelGroup)
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool b);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool b);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

// Where a ray from `origin` along the unit `dir` meets a flat rectangle of `size` (metres,
// centred) in `obj`'s x–y plane: the distance along the ray and the point in the object's own
// plane, in metres from its centre. With `frontOnly`, only from the side a reader looking along
// the object's +z axis sees (as pointers press); otherwise from either side (a flat collider).
bool RayMeetsRect(const SceneObject& obj, Vec2 size, Vec3 origin, Vec3 dir, bool frontOnly,
                  float* distance, Vec2* local);

// The groups' combined effect at an object (its own groups and its ancestors').
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateAt(const SceneObject& obj);

// An operation of the registry and the arguments the scene gives it.
struct ControlBinding {
  std::string name;
  std::vector<Arg> args;
  explicit operator bool() const { return !name.empty(); }
  // "MenuScript.ChangeMeasuringMode(\"area\")", "MenuScript.SetGridMeasurement" (a slider's
  // value goes after the arguments).
  std::string Text() const;
};

// A flat rectangle a control draws in its own plane, just in front of its face, as its state
// shows: a slider's fill and handle, a toggle's knob. `at` is its centre in metres from the
// control's centre; the colour carries the control's dimming when it does not take input.
struct ControlMark {
  Vec2 at;
  Vec2 size;
  Color color;
  friend bool operator==(const ControlMark&, const ControlMark&) = default;
};
// Described as {"at", "size", "color"}.
void Write(ValueSink& out, const ControlMark& m);

// The colours of the marks that show a control's state.
struct ControlLook {
  Color accent{0.26f, 0.62f, 1.0f, 1};      // a slider's fill, a toggle's knob when on
  Color handle{0.92f, 0.94f, 0.96f, 1};     // a slider's handle
  Color knobOff{0.55f, 0.57f, 0.61f, 1};    // a toggle's knob when off
  float inactiveAlpha = 0.45f;              // the share of their alpha that marks keep while
                                            // the control is not interactable
};

class Control : public Component {
 public:
  // "button", "slider", "toggle", "colorPicker".
  virtual const char* Kind() const = 0;

  // The control's rectangle in its object's x–y plane, metres, centred on the origin.
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);
  // The control's own flag; the groups above it have theirs.
  bool interactable() const { return interactable_; }
  void SetInteractable(bool b);

  // Set in the scene configuration.
  ControlBinding binding;
  ControlLook look;

  // What the control draws to show its state (described as "marks"; none for most controls).
  virtual std::vector<ControlMark> Marks() const { return {}; }

  // Whether a pointer can press it now: its object active, the control enabled and
  // interactable, and every group above it interactable, blocking rays and not fully
  // transparent. Otherwise false, with the reason in *why ("hidden", "not interactable", "its
  // group does not block rays").
  bool Reachable(std::string* why = nullptr) const;
  // A pointer's press at `local`, a point in the control's plane (metres from its centre).
  virtual void PressAt(Vec2 local) = 0;
  // The pointer moved with the trigger held after a press on this control.
  virtual void DragTo(Vec2 /*local*/) {}

 protected:
  // Calls `binding` with its own arguments followed by `extra`; a call that does not fit is
  // written to the debug log.
  void CallBinding(std::vector<Arg> extra = {}) const;

 private:
  friend class ClassBuilder<Control>;
  Vec2 size_{0.05f, 0.03f};
  bool interactable_ = true;
};

class Button : public Control {
  HS_COMPONENT(Button)
 public:
  const char* Kind() const override { return "button"; }
  void PressAt(Vec2) override { Click(); }
  void Click();
  int Clicks() const { return clicks_; }

 private:
  int clicks_ = 0;
};

// A value between minValue and maxValue along a track that runs left (min) to right (max) over
// the control's width. Whole-number sliders take whole values only.
class Slider : public Control {
  HS_COMPONENT(Slider)
 public:
  const char* Kind() const override { return "slider"; }
  void PressAt(Vec2 local) override { SetValue(ValueAt(local.x)); }
  void DragTo(Vec2 local) override { SetValue(ValueAt(local.x)); }

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  // Clamps the value into the new range (without calling the binding).
  void SetRange(float min, float max, bool wholeNumbers);
  float value() const { return value_; }
  // Clamped to the range, taken to the nearest whole number on a whole-number slider; when the
  // value changes, the binding is called with it.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // The value at a point of the track (x from the centre, metres), and the point of a value.
  float ValueAt(float x) const;
  float TrackX(float v) const;
  // The fill from the track's left end to the handle (as high as the slider's own renderer, or
  // two fifths of the slider's height), then the handle.
  std::vector<ControlMark> Marks() const override;

 private:
  float Constrain(float v) const;
  float min_ = 0, max_ = 1;
  bool whole_ = false;
  float value_ = 0;
};

class Toggle : public Control {
  HS_COMPONENT(Toggle)
 public:
  const char* Kind() const override { return "toggle"; }
  void PressAt(Vec2) override { SetIsOn(!isOn_); }
  bool isOn() const { return isOn_; }
  // When the state changes, the binding is called with it.
  void SetIsOn(bool b);
  void SetIsOnWithoutNotify(bool b);
  // The knob, at the right end while on and the left end while off.
  std::vector<ControlMark> Marks() const override;

 private:
  bool isOn_ = false;
};

// A colour field (hue across, value up, full saturation; the alpha is kept), with a swatch and
// a hexadecimal text as its parts.
class ColorPicker : public Control {
  HS_COMPONENT(ColorPicker)
 public:
  const char* Kind() const override { return "colorPicker"; }
  // Picks the colour of the field at that point, as a user does.
  void PressAt(Vec2 local) override;

  Color color() const { return color_; }
  // Shows `c`; the flags choose which parts are refreshed (the field, the sliders, the hex text,
  // the hue slider). With firstRun false the picker then raises newColor (and calls its binding).
  void SetColor(Color c, bool firstRun, bool picker, bool sliders, bool hex, bool hue);
  // A user's pick: shows `c`, raises newColor, calls the binding.
  void Pick(Color c);
  // Raised with the new colour whenever the user picks one or SetColor is told to announce it.
  Event<Color> newColor;

  // Set in the scene: the parts that show the colour.
  Ref<Image> swatch;
  Ref<TextLabel> hexText;

 private:
  void Announce();
  Color color_{0, 0, 0, 0};
};

// Every control in the scene, depth first: its path, kind, binding and the panel it rides on
// (the outermost ancestor carrying a Panel).
struct ControlInfo {
  std::string path;
  std::string kind;
  std::string binding;
  std::string panel;
  const Control* control = nullptr;
};
std::vector<ControlInfo> ListControls(const Engine& e);

}  // namespace hs
