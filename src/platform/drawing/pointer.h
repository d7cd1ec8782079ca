// Ray pointers: a ray from a controller into the panels, with a line visual that ends in a
// reticle where it meets something it can press.
//
// Every frame, after the physics steps and before any Update (see Engine::Step), each pointer
// casts its ray. It meets the nearest panel whose front faces the ray, that is a ray target on a
// layer of the pointer's mask, and whose groups block rays and show it; on that panel, the
// nearest control under the ray. With UI interaction on, the control is the pointer's target
// when it is reachable (Control::Reachable), the reticle shows exactly then, and the index
// trigger of the pointer's controller presses the target: a button or a toggle on the press, a
// slider at the point of its track, and then by dragging while the trigger is held.
#pragma once

#include "platform/core/component.h"
#include "platform/maths/curves.h"
#include "platform/reflection/fields.h"
#include "platform/services/headset.h"
#include "platform/maths/math.h"

namespace hs {

class Control;
class LineVisual;
class Panel;

class RayLineVisual : public Component {
  HS_COMPONENT(RayLineVisual)
 public:
  // Set in the scene: the line and the reticle object at its end.
  Ref<LineVisual> line;
  Ref<SceneObject> reticle;

  // The line's colour along its length while the ray has a target, and while it has none.
  const Gradient& validColorGradient() const { return valid_; }
  void SetValidColorGradient(Gradient g);
  const Gradient& invalidColorGradient() const { return invalid_; }
  void SetInvalidColorGradient(Gradient g);
  // Whether the reticle is shown (active in the scene, parents included).
  bool ReticleShown() const;
  bool valid() const { return validState_; }

  // Draws the ray from `from` to `to`; the reticle shows at `to` exactly when `valid`.
  void Show(Vec3 from, Vec3 to, bool valid);

 private:
  bool reticleShown() const { return ReticleShown(); }
  Gradient valid_, invalid_;
  bool validState_ = false;
};

class RayPointer : public Component {
  HS_COMPONENT(RayPointer)
 public:
  explicit RayPointer(Hand h = Hand::Right) : hand(h) {}
  void Awake() override;  // joins the engine's pointer step

  Hand hand;
  float maxLength = 10;  // metres, where the ray ends without a hit
  int layerMask = 1 << 5;
  Ref<RayLineVisual> lineVisual;

  bool uiInteraction() const { return uiInteraction_; }
  void SetUiInteraction(bool b);

  // After this frame's pointer step: the control the ray can press (none when UI interaction is
  // off or nothing reachable is under it), the control under the ray whatever its state, and
  // where the ray ends.
  Control* target() const;
  Control* underRay() const;
  Vec3 end() const { return end_; }

  // Where the ray starts and points (along its forward axis): the pointer's object moved by
  // its controller's ray offset.
  Pose RayPose() const;
  // The pointer step (called by the engine).
  void Cast();

 private:
  Ref<Control> targetRef() const;
  Ref<Control> target_;
  Ref<Control> underRay_;
  Ref<Control> dragging_;
  Vec3 end_;
  bool uiInteraction_ = true;
};

}  // namespace hs
