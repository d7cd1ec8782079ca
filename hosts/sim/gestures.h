// A user's hand at a control, for the click and slide events of a session script.
//
// The controller is aimed at the control (see common/aim.h) and held there 0.1 s so that the
// pointers settle; then its index trigger goes down and stays down for 0.1 s more, after which
// the trigger is released and the controller returns to the pose it had. Nothing else is faked: when the press lands on something else or nothing, one warning
// line names the control and why.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/services/headset.h"
#include "common/session.h"

namespace hs {

struct App;
class Control;
class RayPointer;

class Gestures {
 public:
  Gestures(App& app, std::ostream& err);

  // Starts a click or a slide, in the frame of its time, before the frame is stepped. Returns
  // the device it moves ("left", "right"), whose scripted glides it ends; empty when the event
  // could not start (a warning says why).
  std::string Start(const SessionEvent& ev, double now);
  // Before stepping the frame of time `now`: presses and releases that are due.
  void BeforeStep(double now);
  // After the step: whether the presses of this frame landed on their controls.
  void AfterStep();

 private:
  struct Active {
    SessionEvent event;
    Hand hand;
    Pose saved;
    double start;
    bool pressed = false;
    bool check = false;
    Ref<Control> control;
    Ref<RayPointer> pointer;
  };
  void Warn(const SessionEvent& ev, const std::string& why) const;

  App& app_;
  std::ostream& err_;
  std::vector<Active> active_;
};

}  // namespace hs
