/*
 * Plays scripted clicks and slides as timed trigger presses. Start aims a controller and queues an
 * entry in active_; BeforeStep moves each entry from waiting to pressed to erased as its times
 * come due; AfterStep tests a new press against its target once the step has run. The three must
 * alternate around the frame's step, since a press is released only after AfterStep has checked
 * it.
 */
#include "sim/gestures.h"

#include <ostream>

#include "app/app.h"
#include "common/aim.h"
#include "platform/core/engine.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/ui.h"

namespace hs {

namespace {

constexpr double kSettle = 0.1;   // seconds before the press
constexpr double kHold = 0.1;     // seconds the trigger stays down

const char* EventName(const SessionEvent& ev) {
  return ev.kind == SessionEvent::Kind::kSlide ? "slide" : "click";
}

}  // namespace

Gestures::Gestures(App& app, std::ostream& err) : app_(app), err_(err) {}

void Gestures::Warn(const SessionEvent& ev, const std::string& why) const {
  err_ << "handspan-sim: events[" << ev.index << "]." << EventName(ev) << ": " << ev.control
       << ": " << why << "\n";
}

std::string Gestures::Start(const SessionEvent& ev, double now) {
  std::string why;
  std::optional<Aim> aim = AimAt(app_, ev, &why);
  if (!aim) {
    Warn(ev, why);
    return {};
  }
  Pose& pose = app_.engine->headset().Controller(aim->hand).pose;
  active_.push_back({ev, aim->hand, pose, now, false, false, aim->control, aim->pointer});
  pose = aim->controller;
  return aim->hand == Hand::Right ? "right" : "left";
}

void Gestures::BeforeStep(double now) {
  Headset& h = app_.engine->headset();
  for (size_t i = 0; i < active_.size();) {
    Active& a = active_[i];
    // The 1e-9 absorbs rounding in frame times: a gesture started at 2.0 presses in the first
    // frame at or after 2.1, not one later.
    if (!a.pressed && now >= a.start + kSettle - 1e-9) {
      h.Hold(kPrimaryIndexTrigger, a.hand);
      a.pressed = true;
      a.check = true;
    }
    // A set check blocks the release, so even a frame longer than kHold gets one step with the
    // trigger down.
    if (a.pressed && !a.check && now >= a.start + kSettle + kHold - 1e-9) {
      h.Release(kPrimaryIndexTrigger, a.hand);
      h.Controller(a.hand).pose = a.saved;
      // Erasing shifts the next entry into slot i, hence the continue without advancing.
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
    const std::string why = WhyMissed(a.pointer.get(), a.control.get(), a.hand);
    if (!why.empty()) Warn(a.event, "the press landed on nothing: " + why);
  }
}

}  // namespace hs
