/*
 * Keeps the hint card on the dominant hand's controller. Update compares the hand with the one
 * last placed and calls Place only on a change; Place moves the card and rewrites its labels
 * through Worded.
 */
#include "ui/controller_hints.h"

#include "platform/drawing/visuals.h"
#include "settings/settings.h"

namespace hs {

// For the right hand "Hold {lower}" becomes "Hold A". Any other text, unknown braces included, is
// copied character by character.
std::string ControllerHints::Worded(const std::string& text, bool right) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 7, "{lower}") == 0) {
      out += LowerButton(right);
      i += 7;
    } else if (text.compare(i, 7, "{upper}") == 0) {
      out += UpperButton(right);
      i += 7;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void ControllerHints::Start() {
  if (!settings) settings = Settings::Instance;
  Update();
}

void ControllerHints::Update() {
  const Settings* s = settings.get();
  const bool right = !s || s->dominantHandRight();
  // onRight_ starts empty, and an empty optional differs from both true and false, so the first
  // call places the card for either hand.
  if (onRight_ != right) Place(right);
}

void ControllerHints::Place(bool right) {
  onRight_ = right;
  SceneObject* c = card.get();
  SceneObject* controller = right ? rightController.get() : leftController.get();
  if (c && controller) {
    c->SetParent(controller, false);
    // The offset is local to the controller, so mirroring needs only x negated: 0.06 becomes
    // -0.06.
    c->SetLocalPose(right ? rightPosition : Vec3{-rightPosition.x, rightPosition.y, rightPosition.z},
                    Quat::Identity());
  }
  for (size_t i = 0; i < labels.size() && i < texts.size(); ++i)
    if (TextLabel* l = labels[i].get()) l->SetText(Worded(texts[i], right));
}

HS_DEFINE_COMPONENT(ControllerHints)
void ControllerHints::Declare(ClassBuilder<ControllerHints>& c) {
  c.HS_FIELD(card)
      .HS_FIELD(leftController)
      .HS_FIELD(rightController)
      .HS_FIELD(rightPosition)
      .HS_FIELD(labels)
      .HS_FIELD(texts)
      .HS_FIELD(settings)
      .Field("onRight", &Self::onRightValue);
}

}  // namespace hs
