// The controller hint card (what the buttons do in the current mode) rides on the dominant
// controller and names that controller's buttons: A and B on the right controller, X and Y on
// the left. It follows the options hub's dominant hand every frame, so a change of hand moves it
// before it is drawn again.
//
// The hand menu shows and hides the card and its hints (ChangeVisualControllerMode); this
// component only places the card and words its texts. It sits on an object of its own, which
// stays active while the card is hidden.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/maths/math.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"

namespace hs {

class Settings;
class TextLabel;

class ControllerHints : public Component {
  HS_COMPONENT(ControllerHints)
 public:
  void Start() override;
  void Update() override;

  // --- set in the scene ---
  Ref<SceneObject> card;                             // the hint card
  Ref<SceneObject> leftController, rightController;  // where it rides
  Vec3 rightPosition{0.06f, 0.03f, 0};  // beside the right controller; mirrored on the left
  // The card's labels and their texts, in which "{lower}" and "{upper}" stand for the lower and
  // the upper face button of the controller the card is on.
  std::vector<Ref<TextLabel>> labels;
  std::vector<std::string> texts;
  Ref<Settings> settings;  // Settings::Instance, taken before the first frame when not set

  // The names of a controller's face buttons.
  static const char* LowerButton(bool right) { return right ? "A" : "X"; }
  static const char* UpperButton(bool right) { return right ? "B" : "Y"; }
  // `text` with its button names for the right or the left controller.
  static std::string Worded(const std::string& text, bool right);

 private:
  void Place(bool right);
  std::optional<bool> onRight_;  // the controller the card is on
  bool onRightValue() const { return onRight_.value_or(true); }
};

}  // namespace hs
