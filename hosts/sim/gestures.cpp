#include "sim/gestures.h"

#include <ostream>

#include "app/app.h"
#include "platform/describe.h"
#include "platform/engine.h"
#include "platform/pointer.h"
#include "platform/tracked_anchor.h"
#include "platform/ui.h"

namespace hs {

namespace {

constexpr double kSettle = 0.1;   // seconds before the press
constexpr double kHold = 0.1;     // seconds the trigger stays down
constexpr float kDistance = 0.3f;  // metres in front of the control

const char* EventName(const SessionEvent& ev) {
  return ev.kind == SessionEvent::Kind::kSlide ? "slide" : "click";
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

Gestures::Gestures(App& app, std::ostream& err) : app_(app), err_(err) {}

RayPointer* Gestures::PointerOf(Hand hand) const {
  RayPointer* found = nullptr;
  ForEachObject(*app_.engine, [&](const SceneObject& o) {
    if (found) return;
    if (auto* p = o.GetComponent<RayPointer>())
      if (p->hand == hand) found = p;
  });
  return found;
}

void Gestures::Warn(const SessionEvent& ev, const std::string& why) const {
  err_ << "handspan-sim: events[" << ev.index << "]." << EventName(ev) << ": " << ev.control
       << ": " << why << "\n";
}

std::string Gestures::Start(const SessionEvent& ev, double now) {
  Engine& e = *app_.engine;
  const bool right = ev.with.empty() ? app_.DominantHandRight() : ev.with == "right";
  const Hand hand = right ? Hand::Right : Hand::Left;
  SceneObject* obj = e.FindByPath(ev.control);
  Control* control = nullptr;
  if (obj)
    for (const auto& c : obj->Components())
      if ((control = dynamic_cast<Control*>(c.get()))) break;
  RayPointer* pointer = PointerOf(hand);
  const SceneObject* controller = pointer ? ControllerOf(pointer->object(), hand) : nullptr;
  if (!control) {
    Warn(ev, "the control is gone");
    return {};
  }
  if (!pointer || !controller) {
    Warn(ev, std::string("the ") + (right ? "right" : "left") + " controller has no ray pointer");
    return {};
  }
  // Where the ray must point: the centre, or the slider's point for the value.
  Vec3 local{0, 0, 0};
  if (ev.kind == SessionEvent::Kind::kSlide)
    if (auto* s = dynamic_cast<Slider*>(control)) local.x = s->TrackX(ev.value);
  const SceneObject& c = control->object();
  const Vec3 aim = c.TransformPoint(local);
  const Vec3 normal = c.Forward();
  const Quat pointRot = Quat::LookRotation(normal, c.Up());
  const Vec3 pointPos = aim - normal * kDistance;
  // The controller pose that puts the pointer there, whatever the pointer's offset on it.
  const Quat cr = controller->Rotation(), pr = pointer->object().Rotation();
  const Quat offsetRot = (cr.Conjugate() * pr).Normalized();
  const Vec3 offsetPos = cr.Conjugate() * (pointer->object().Position() - controller->Position());
  Pose& pose = e.headset().Controller(hand).pose;
  Active a{ev, hand, pose, now, false, false, control, pointer};
  pose.rotation = (pointRot * offsetRot.Conjugate()).Normalized();
  pose.position = pointPos - pose.rotation * offsetPos;
  active_.push_back(a);
  return right ? "right" : "left";
}

void Gestures::BeforeStep(double now) {
  Headset& h = app_.engine->headset();
  for (size_t i = 0; i < active_.size();) {
    Active& a = active_[i];
    if (!a.pressed && now >= a.start + kSettle - 1e-9) {
      h.Hold(kPrimaryIndexTrigger, a.hand);
      a.pressed = true;
      a.check = true;
    }
    if (a.pressed && !a.check && now >= a.start + kSettle + kHold - 1e-9) {
      h.Release(kPrimaryIndexTrigger, a.hand);
      h.Controller(a.hand).pose = a.saved;
      active_.erase(active_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

void Gestures::AfterStep() {
  for (Active& a : active_) {
    if (!a.check) continue;
    a.check = false;
    const RayPointer* p = a.pointer.get();
    const Control* c = a.control.get();
    if (!p || !c) {
      Warn(a.event, "the press landed on nothing: the control or the pointer is gone");
      continue;
    }
    if (p->target() == c) continue;
    std::string why;
    if (!p->uiInteraction()) {
      why = std::string("the ") + (a.hand == Hand::Right ? "right" : "left") +
            " pointer's UI interaction is off";
    } else if (!c->Reachable(&why)) {
      // `why` says it
    } else if (const Control* other = p->underRay(); other && other != c) {
      why = "another control is in front of it (" + other->object().Path() + ")";
    } else {
      why = "it is not under the ray (no panel that blocks rays shows it there)";
    }
    Warn(a.event, "the press landed on nothing: " + why);
  }
}

}  // namespace hs
