#include "common/aim.h"

#include "app/app.h"
#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/drawing/pointer.h"
#include "platform/services/tracked_anchor.h"
#include "platform/drawing/ui.h"

namespace hs {

namespace {

constexpr float kDistance = 0.3f;  // metres in front of the control
// A slide aims this share of the track's width inside its ends at most: the ends themselves are
// the edges of the control, where a ray lands or misses by rounding.
constexpr float kTrackInset = 0.001f;

// Where on its track a slide to `value` aims (x from the centre, metres): the value's point,
// moved inside the ends by kTrackInset of the width. A whole-number slider's value stays what it
// is; a free one's end values come out within that share of its range.
float SlideX(const Slider& s, float value) {
  const float half = s.size().x * 0.5f;
  const float inside = half - s.size().x * kTrackInset;
  const float x = s.TrackX(value);
  return x > inside ? inside : (x < -inside ? -inside : x);
}

// The controller anchor a pointer rides on (an ancestor following a controller).
const SceneObject* ControllerOf(const SceneObject& pointer, Hand hand) {
  const TrackedSource want =
      hand == Hand::Left ? TrackedSource::LeftController : TrackedSource::RightController;
  for (const SceneObject* o = &pointer; o; o = o->Parent())
    if (const auto* a = o->GetComponent<TrackedAnchor>())
      if (a->source == want) return o;
  return nullptr;
}

}  // namespace

Control* ControlAt(App& app, const std::string& path) {
  SceneObject* obj = app.engine->FindByPath(path);
  if (!obj) return nullptr;
  for (const auto& c : obj->Components())
    if (auto* control = dynamic_cast<Control*>(c.get())) return control;
  return nullptr;
}

bool PickAt(App& app, const std::string& path, Color color) {
  SceneObject* obj = app.engine->FindByPath(path);
  ColorPicker* picker = obj ? obj->GetComponent<ColorPicker>() : nullptr;
  if (!picker) return false;
  picker->Pick(color);
  return true;
}

RayPointer* PointerOf(App& app, Hand hand) {
  RayPointer* found = nullptr;
  ForEachObject(*app.engine, [&](const SceneObject& o) {
    if (found) return;
    if (auto* p = o.GetComponent<RayPointer>())
      if (p->hand == hand) found = p;
  });
  return found;
}

Hand AimingHand(const App& app, const SessionEvent& ev) {
  const bool right = ev.with.empty() ? app.DominantHandRight() : ev.with == "right";
  return right ? Hand::Right : Hand::Left;
}

std::optional<Aim> AimAt(App& app, const SessionEvent& ev, std::string* why) {
  const Hand hand = AimingHand(app, ev);
  const bool right = hand == Hand::Right;
  Control* control = ControlAt(app, ev.control);
  RayPointer* pointer = PointerOf(app, hand);
  const SceneObject* controller = pointer ? ControllerOf(pointer->object(), hand) : nullptr;
  if (!control) {
    *why = "the control is gone";
    return std::nullopt;
  }
  if (!pointer || !controller) {
    *why = std::string("the ") + (right ? "right" : "left") + " controller has no ray pointer";
    return std::nullopt;
  }
  // Where the ray must point: the centre, or the slider's point for the value.
  Vec3 local{0, 0, 0};
  if (ev.kind == SessionEvent::Kind::kSlide)
    if (auto* s = dynamic_cast<Slider*>(control)) local.x = SlideX(*s, ev.value);
  const SceneObject& c = control->object();
  const Vec3 aim = c.TransformPoint(local);
  const Vec3 normal = c.Forward();
  const Quat pointRot = Quat::LookRotation(normal, c.Up());
  const Vec3 pointPos = aim - normal * kDistance;
  // The controller pose that puts the pointer there, whatever the pointer's offset on it.
  const Pose ray = pointer->RayPose();
  const Quat cr = controller->Rotation(), pr = ray.rotation;
  const Quat offsetRot = (cr.Conjugate() * pr).Normalized();
  const Vec3 offsetPos = cr.Conjugate() * (ray.position - controller->Position());
  Aim a;
  a.hand = hand;
  a.control = control;
  a.pointer = pointer;
  a.controller.rotation = (pointRot * offsetRot.Conjugate()).Normalized();
  a.controller.position = pointPos - a.controller.rotation * offsetPos;
  return a;
}

std::string WhyMissed(const RayPointer* p, const Control* c, Hand hand) {
  if (!p || !c) return "the control or the pointer is gone";
  if (p->target() == c) return {};
  std::string why;
  if (!p->uiInteraction()) {
    why = std::string("the ") + (hand == Hand::Right ? "right" : "left") +
          " pointer's UI interaction is off";
  } else if (!c->Reachable(&why)) {
    // `why` says it
  } else if (const Control* other = p->underRay(); other && other != c) {
    why = "another control is in front of it (" + other->object().Path() + ")";
  } else {
    why = "it is not under the ray (no panel that blocks rays shows it there)";
  }
  return why;
}

}  // namespace hs
