// The headset runtime as the app sees it: head and controller poses, the buttons that went
// down this frame, the dominant hand set on the device, and tracked hands.
//
// The host writes this state before each frame; the engine clears the "went down" masks after
// the frame, so a press counts in exactly one frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/maths/math.h"

namespace hs {

enum class Hand { Left = 0, Right = 1 };

// Virtual-button mask values.
enum VirtualButton : uint32_t {
  kButtonOne = 1,               // lower face button: A on the right controller, X on the left
  kButtonTwo = 2,               // upper face button: B on the right controller, Y on the left
  kPrimaryIndexTrigger = 8192,  // index trigger
  kPrimaryHandTrigger = 16384,  // hand grip
};

enum class Handedness { Right, Left, None };
// Their names, in that order, as session scripts give them.
inline constexpr std::string_view kHandednessNames[] = {"right", "left", "none"};

struct Pose {
  Vec3 position;
  Quat rotation;
};

struct ControllerState {
  Pose pose;
  uint32_t down = 0;  // buttons that went down this frame
  uint32_t held = 0;  // buttons held down now
  // Where the controller points from, in the controller's frame. A runtime that reports a
  // pointing pose apart from the grip pose gives it here; it is the controller's origin and
  // forward axis otherwise.
  Pose rayOffset{{0, 0, 0}, Quat::Identity()};
};

class Headset {
 public:
  Pose head{{0, 1.6f, 0}, Quat::Identity()};
  ControllerState controllers[2] = {{{{-0.2f, 1.2f, 0.3f}, Quat::Identity()}},
                                    {{{0.2f, 1.2f, 0.3f}, Quat::Identity()}}};
  Pose hands[2] = {{{-0.2f, 1.2f, 0.3f}, Quat::Identity()}, {{0.2f, 1.2f, 0.3f}, Quat::Identity()}};
  bool handTracking = false;
  Handedness dominantHand = Handedness::Right;

  ControllerState& Controller(Hand h) { return controllers[static_cast<int>(h)]; }
  const ControllerState& Controller(Hand h) const { return controllers[static_cast<int>(h)]; }
  // Whether any button of `mask` went down this frame on that controller.
  bool GetDown(uint32_t mask, Hand h) const { return (Controller(h).down & mask) != 0; }
  // Whether any button of `mask` is held down on that controller.
  bool Get(uint32_t mask, Hand h) const { return (Controller(h).held & mask) != 0; }
  // A press: the buttons go down this frame (and are not held beyond it).
  void Press(uint32_t mask, Hand h) { Controller(h).down |= mask; }
  // The buttons go down this frame and stay held until Release.
  void Hold(uint32_t mask, Hand h) {
    Controller(h).down |= mask;
    Controller(h).held |= mask;
  }
  void Release(uint32_t mask, Hand h) { Controller(h).held &= ~mask; }
  void ClearPresses() { controllers[0].down = controllers[1].down = 0; }
};

}  // namespace hs
