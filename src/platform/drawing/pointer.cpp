/*
 * Turns a controller's pose into a ray and the ray into a drawn line, a target control and trigger
 * presses. Awake hands the engine a callback that runs Cast; Cast takes the ray from RayPose,
 * finds a panel, searches its subtree for the nearest control, and then updates the hit state, the
 * line visual, a running drag and a new press, in that order. The drag is the state that Cast
 * carries from one step into the next.
 */
#include "platform/drawing/pointer.h"

#include <limits>

#include "platform/core/engine.h"
#include "platform/drawing/line_visual.h"
#include "platform/drawing/ui.h"

namespace hs {

// --- the line visual ---

HS_DEFINE_COMPONENT(RayLineVisual)
void RayLineVisual::Declare(ClassBuilder<RayLineVisual>& c) {
  c.Shows("ray").Field("reticle", &Self::valid).HS_FIELD(line).HS_FIELD(reticle);
}

void RayLineVisual::SetValidColorGradient(Gradient g) { valid_ = std::move(g); }
void RayLineVisual::SetInvalidColorGradient(Gradient g) { invalid_ = std::move(g); }

bool RayLineVisual::ReticleShown() const {
  const SceneObject* r = reticle.get();
  return r && r->ActiveInHierarchy();
}

void RayLineVisual::Show(Vec3 from, Vec3 to, bool valid) {
  if (LineVisual* l = line.get()) {
    l->SetPositionCount(2);
    l->SetPosition(0, from);
    l->SetPosition(1, to);
    l->SetColor((valid ? valid_ : invalid_).Evaluate(0));
  }
  if (SceneObject* r = reticle.get()) {
    r->SetActive(valid);
    // The position is written only when it differs, so a ray held still does not move the reticle
    // again.
    if (valid && !r->Position().Identical(to)) r->SetPosition(to);
  }
  SetShown(validState_, valid);
}

// --- the pointer ---

HS_DEFINE_COMPONENT(RayPointer)
void RayPointer::Declare(ClassBuilder<RayPointer>& c) {
  c.Platform()
      .HS_FIELD(hand)
      .HS_FIELD(maxLength)
      .HS_FIELD(layerMask)
      .HS_FIELD(lineVisual)
      .HS_FIELD(uiInteraction)
      .Field("target", &Self::targetRef)
      .HS_FIELD(end);
}

void RayPointer::Awake() {
  Ref<RayPointer> self(this);
  // The callback stays with the engine, so it holds a Ref and tests it on every run instead of
  // capturing the raw pointer.
  engine().AddPointerUpdater([self] {
    if (RayPointer* p = self.get())
      if (p->enabled && p->object().ActiveInHierarchy()) p->Cast();
  });
}

void RayPointer::SetUiInteraction(bool b) { uiInteraction_ = b; }

Control* RayPointer::target() const { return target_.get(); }
Control* RayPointer::underRay() const { return underRay_.get(); }

namespace {

// The nearest control on `panel`'s object or below whose rectangle the ray meets; on equal
// distances the later one (drawn over the earlier).
void NearestControl(const SceneObject& o, Vec3 origin, Vec3 dir, Control** best, float* bestT,
                    Vec2* bestLocal) {
  // Returning here also skips the children, which an inactive parent hides.
  if (!o.ActiveInHierarchy()) return;
  for (const auto& c : o.Components()) {
    auto* control = dynamic_cast<Control*>(c.get());
    if (!control) continue;
    float t;
    Vec2 local;
    // Reachability plays no part here: a locked control in front still wins over a usable one
    // behind it, and Cast then finds no target.
    if (RayMeetsRect(o, control->size(), origin, dir, true, &t, &local) && t <= *bestT) {
      *best = control;
      *bestT = t;
      *bestLocal = local;
    }
  }
  for (const auto& child : o.Children()) NearestControl(*child, origin, dir, best, bestT, bestLocal);
}

}  // namespace

Ref<Control> RayPointer::targetRef() const { return target_; }

Pose RayPointer::RayPose() const {
  const SceneObject& self = object();
  const Pose& offset = engine().headset().Controller(hand).rayOffset;
  const Quat r = self.Rotation();
  // The offset is turned into the object's frame before it is added: an unturned object at (1, 0,
  // 0) with offset (0, 0, 0.1) starts the ray at (1, 0, 0.1). Normalising keeps the ray's
  // direction at unit length, so distances along it stay in metres.
  return {self.Position() + r * offset.position, (r * offset.rotation).Normalized()};
}

void RayPointer::Cast() {
  const Pose ray = RayPose();
  const Vec3 origin = ray.position;
  const Vec3 dir = ray.rotation * Vec3::Forward();
  // The nearest panel whose front the ray meets, among those the ray can stop at.
  Engine::RaycastHit hit;
  const bool onPanel = engine().Raycast(origin, dir, maxLength, layerMask, &hit, true);
  end_ = onPanel ? hit.point : origin + dir * maxLength;
  Control* under = nullptr;
  Vec2 local;
  if (onPanel) {
    // Infinity lets the first control that is hit become the best so far.
    float t = std::numeric_limits<float>::infinity();
    NearestControl(*hit.object, origin, dir, &under, &t, &local);
  }
  underRay_ = under;
  Control* target = uiInteraction_ && under && under->Reachable() ? under : nullptr;
  target_ = target;
  if (RayLineVisual* v = lineVisual.get()) v->Show(origin, end_, target != nullptr);

  // Presses with this controller's index trigger.
  const Headset& h = engine().headset();
  // A running drag is handled before a new press, so the step that presses a control does not also
  // drag it. The drag ends when UI interaction goes off, the trigger is released or the control
  // stops being reachable.
  if (Control* d = dragging_.get()) {
    float t;
    Vec2 at;
    if (!uiInteraction_ || !h.Get(kPrimaryIndexTrigger, hand) || !d->Reachable()) {
      // The huge rectangle stands for the control's whole plane, so the drag goes on when the ray
      // leaves the control. A slider clamps such a point to the end of its track.
      dragging_ = nullptr;
    } else if (RayMeetsRect(d->object(), {1e9f, 1e9f}, origin, dir, true, &t, &at)) {
      d->DragTo(at);
    }
  }
  if (target && h.GetDown(kPrimaryIndexTrigger, hand)) {
    target->PressAt(local);
    // A trigger that went down but is no longer held gives a press without a drag.
    dragging_ = h.Get(kPrimaryIndexTrigger, hand) ? Ref<Control>(target) : Ref<Control>();
  }
}

}  // namespace hs
