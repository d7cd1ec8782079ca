#include "platform/pointer.h"

#include <limits>

#include "platform/engine.h"
#include "platform/line_visual.h"
#include "platform/ui.h"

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
  engine().AddPointerUpdater([self] {
    if (RayPointer* p = self.get())
      if (p->enabled && p->object().ActiveInHierarchy()) p->Cast();
  });
}

void RayPointer::SetUiInteraction(bool b) { uiInteraction_ = b; }

Control* RayPointer::target() const { return target_.get(); }
Control* RayPointer::underRay() const { return underRay_.get(); }

namespace {

// Where a ray meets the front of a flat rectangle of `size` in `obj`'s x–y plane (the side a
// reader looking along the object's +z axis sees): the distance along the ray and the point in
// the object's own plane, in metres from its centre.
bool HitsFront(const SceneObject& obj, Vec2 size, Vec3 origin, Vec3 dir, float* distance,
               Vec2* local) {
  const Quat rot = obj.Rotation();
  const Vec3 normal = rot * Vec3::Forward();
  const float facing = Dot(dir, normal);
  if (!(facing > 1e-6f)) return false;
  const Vec3 centre = obj.Position();
  const float t = Dot(centre - origin, normal) / facing;
  if (!(t >= 0)) return false;
  const Vec3 p = rot.Conjugate() * (origin + dir * t - centre);
  const Vec3 scale = obj.LossyScale();
  const float hx = 0.5f * size.x * std::fabs(scale.x), hy = 0.5f * size.y * std::fabs(scale.y);
  if (std::fabs(p.x) > hx || std::fabs(p.y) > hy) return false;
  *distance = t;
  *local = {scale.x != 0 ? p.x / scale.x : 0, scale.y != 0 ? p.y / scale.y : 0};
  return true;
}

// The nearest control on `panel`'s object or below whose rectangle the ray meets; on equal
// distances the later one (drawn over the earlier).
void NearestControl(const SceneObject& o, Vec3 origin, Vec3 dir, Control** best, float* bestT,
                    Vec2* bestLocal) {
  if (!o.ActiveInHierarchy()) return;
  for (const auto& c : o.Components()) {
    auto* control = dynamic_cast<Control*>(c.get());
    if (!control) continue;
    float t;
    Vec2 local;
    if (HitsFront(o, control->size(), origin, dir, &t, &local) && t <= *bestT) {
      *best = control;
      *bestT = t;
      *bestLocal = local;
    }
  }
  for (const auto& child : o.Children()) NearestControl(*child, origin, dir, best, bestT, bestLocal);
}

}  // namespace

Ref<Control> RayPointer::targetRef() const { return target_; }

void RayPointer::Cast() {
  const SceneObject& self = object();
  const Vec3 origin = self.Position();
  const Vec3 dir = self.Forward();
  // The nearest panel whose front the ray meets, among those the ray can stop at.
  const Panel* panel = nullptr;
  float panelT = maxLength;
  for (const Ref<Component>& ref : engine().Panels()) {
    const auto* p = static_cast<const Panel*>(ref.get());
    if (!p || !p->enabled || !p->raycastTarget() || !(layerMask & (1 << (p->layer() & 31))))
      continue;
    const SceneObject& po = p->object();
    if (!po.ActiveInHierarchy()) continue;
    float t;
    Vec2 local;
    if (!HitsFront(po, p->size(), origin, dir, &t, &local) || t > panelT) continue;
    const GroupState g = GroupStateAt(po);
    if (!g.blocksRaycasts || !(g.alpha > 0)) continue;
    panel = p;
    panelT = t;
  }
  end_ = origin + dir * panelT;
  Control* under = nullptr;
  Vec2 local;
  if (panel) {
    float t = std::numeric_limits<float>::infinity();
    NearestControl(panel->object(), origin, dir, &under, &t, &local);
  }
  underRay_ = under;
  Control* target = uiInteraction_ && under && under->Reachable() ? under : nullptr;
  target_ = target;
  if (RayLineVisual* v = lineVisual.get()) v->Show(origin, end_, target != nullptr);

  // Presses with this controller's index trigger.
  const Headset& h = engine().headset();
  if (Control* d = dragging_.get()) {
    float t;
    Vec2 at;
    if (!uiInteraction_ || !h.Get(kPrimaryIndexTrigger, hand) || !d->Reachable()) {
      dragging_ = nullptr;
    } else if (HitsFront(d->object(), {1e9f, 1e9f}, origin, dir, &t, &at)) {
      d->DragTo(at);
    }
  }
  if (target && h.GetDown(kPrimaryIndexTrigger, hand)) {
    target->PressAt(local);
    dragging_ = h.Get(kPrimaryIndexTrigger, hand) ? Ref<Control>(target) : Ref<Control>();
  }
}

}  // namespace hs
