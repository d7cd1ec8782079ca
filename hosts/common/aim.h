// Where a user's hand goes to press a control with its ray, for the click and slide events of a
// session script (the same in the simulator and on the browser's emulated headset).
//
// The controller is put 0.3 m in front of the control (on its reader's side), its ray pointing
// at the control's centre (a slider: at the point of its track that stands for the value, kept
// a thousandth of the track's width inside its ends), whatever offset the pointer has on the
// controller.
#pragma once

#include <optional>
#include <string>

#include "common/session.h"
#include "platform/services/headset.h"
#include "platform/maths/math.h"

namespace hs {

struct App;
class Control;
class RayPointer;

struct Aim {
  Hand hand = Hand::Right;
  Pose controller;  // the controller pose that aims the ray
  Control* control = nullptr;
  RayPointer* pointer = nullptr;
};

// The hand a click or slide event aims with: its "with", else the dominant one.
Hand AimingHand(const App& app, const SessionEvent& ev);

// The aim for a click or slide event; nothing, with the reason in *why, when the control is gone
// or the controller has no ray pointer.
std::optional<Aim> AimAt(App& app, const SessionEvent& ev, std::string* why);

// The control on the object at `path`, or null.
Control* ControlAt(App& app, const std::string& path);

// Picks `color` on the colour picker at `path`, as a user does; false when there is none.
bool PickAt(App& app, const std::string& path, Color color);

// The ray pointer of a hand, or null.
RayPointer* PointerOf(App& app, Hand hand);

// Why a press aimed at `control` with `pointer` did not land on it (empty when it did).
std::string WhyMissed(const RayPointer* pointer, const Control* control, Hand hand);

}  // namespace hs
