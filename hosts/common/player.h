// The one player of session scripts: it steps a script frame by frame on a headset a host
// drives (the simulator's own, or the page's emulated one), moves the devices, presses and
// releases the buttons, plays the clicks and slides, calls bindings, picks colours, changes the
// network, takes the dumps into the host's report and says what went wrong, once a line.
//
// Timing. A host has an input latency of L steps: what the player sets on the devices in frame n
// reaches the app in step n + L; what it does to the app directly (a call, a pick, the network)
// acts before step n, and a dump is taken after a step. The simulator has none (L = 0): it sets
// the headset before each step. The page has one (L = 1): its shell reads a frame's WebXR input
// before it asks the player, so what the player sets reaches the app in the next step. The page's
// frames are also not the script's: one of them may span several script frames. So the player
// keeps the script's order on top of the latency, leaving a step between what the simulator gives
// the app in one step where L is one, and no gap where it is none:
//   - an event at a later time than the one before it reaches the app after every earlier event
//     has (L steps later);
//   - a press is set once the last pose has reached the app, and once the button's last release
//     has; a pressed button is released as soon as a step has seen it down, so the app sees it
//     down for one frame; two presses of one button in one frame are one press;
//   - a click or slide aims from the scene the app has after every earlier event (L steps
//     later), its trigger goes down once the aimed pose has reached the app and reaches it in a
//     step after one whose pointer was on the control (what reads the pointer's state in a step
//     has seen it there; a pointer never on it waits two steps), and the events from
//     its release on wait for the release to reach the app (as do those from a glide's last step
//     on for that step); the release is set before the events of its frame, so that a pose in
//     that frame is where the controller goes, not back to where the click took it from;
//   - a dump is taken after the step that has seen every earlier event;
//   - a click with a hand whose click is still playing, and a press of a button a click holds,
//     wait for that click's release.
// The waits for glides and clicks count in the script's frames, so that in the simulator, where
// every event comes in its own frame, none of them waits. The script clock is the sum of the
// frames' times, the same clock the app's time runs on, so a pose gliding over some seconds takes
// that long in the app's time in either host. An event held back holds back every later one as
// long: when frames are slow the script plays later, but the app sees its intervals between
// events (a menu has the time to show before the press on it), not one step between each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/session.h"
#include "platform/core/handle.h"
#include "platform/services/headset.h"

namespace hs {

struct App;
class Control;
class RayPointer;
class ValueSink;

// The click and slide gesture: the controller is aimed and held still kGestureSettle seconds so
// that the pointers settle, then its index trigger goes down for kGestureHold seconds, then it is
// released and the controller goes back to where it was.
constexpr double kGestureSettle = 0.1;
constexpr double kGestureHold = 0.1;

// Where each tracked device a script poses is (in kPoseDeviceNames' order).
using DevicePoses = std::array<Pose, std::size(kPoseDeviceNames)>;
// The headset's resting poses, where every run of the simulator starts.
DevicePoses RestingPoses();
// Where the devices of `headset` are now.
DevicePoses PosesOf(const Headset& headset);
const Pose& PoseOf(const Headset& headset, PoseDevice device);
Pose& PoseOf(Headset& headset, PoseDevice device);

// A script's button ("right.trigger") on its controller.
struct ScriptButton {
  Hand hand = Hand::Right;
  uint32_t mask = 0;  // one VirtualButton
};
ScriptButton ButtonOf(const std::string& name);

// The devices of the headset as a host drives them.
class PlayedHeadset {
 public:
  virtual ~PlayedHeadset() = default;
  virtual void Put(PoseDevice device, const Pose& pose) = 0;
  // The button goes down for the app's next step (the player releases it once a step saw it).
  virtual void Press(Hand hand, uint32_t button) = 0;
  // The button goes down and stays held until Release.
  virtual void Hold(Hand hand, uint32_t button) = 0;
  virtual void Release(Hand hand, uint32_t button) = 0;
  virtual void SetHandTracking(bool on) = 0;
  // Whether the app's input has the button down: the last step read it so, or the one about to
  // run has read it already.
  virtual bool SeenDown(Hand hand, uint32_t button) const = 0;
};

// Where the dumps of a run go.
class DumpSink {
 public:
  virtual ~DumpSink() = default;
  // Adds the dump that `write` writes (one value); false, adding nothing, when the report's
  // dumps would take more than MaxDumpBytes.
  virtual bool AddDump(const std::function<void(ValueSink&)>& write) = 0;
  virtual size_t MaxDumpBytes() const = 0;
};

class Player {
 public:
  // Plays `session` (which must outlive the player) on `app` through `headset`, with the
  // host's input latency in steps; the devices start at `start`. The dumps go to `report` (none:
  // no dump is built), the warnings to `warn`, one line each ("events[3].click: ...: why").
  Player(App& app, const Session& session, PlayedHeadset& headset, int latency,
         const DevicePoses& start, DumpSink* report, std::function<void(const std::string&)> warn);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // A frame begins, `frames` of the script's frames long (1 in a host that steps at the script's
  // rate): buttons seen down go up, the devices move, the clicks due release, the events that are
  // due apply, the clicks due press. Nothing applies once the script has ended.
  void Before(double frames);
  // The frame's step ran: the checks of the presses it had and the dumps it was waited for.
  void After();
  // Takes the dumps due by this frame (every one asked for when `all`), as the scene is now.
  void TakeDumps(bool all = false);
  // Lets go of every button held and brings back the hand of a click cut short: the session
  // ends, and another may go on from where it leaves the devices.
  void LetGo();

  // How an end event ended the script, if one did.
  std::optional<SessionEvent::End> Ended() const { return ended_; }
  // Whether the script has played out to its "until": every event by then applied and in the
  // app, and every click whose press is due by then played out, release and return included.
  bool Done() const;
  double Time() const { return time_; }
  // Whether a dump was left out for the report's cap.
  bool ReportFull() const { return reportFull_; }

 private:
  struct Motion;
  struct Gesture;
  struct Pressed;
  struct DueDump {
    const SessionEvent* event;
    int64_t step;
  };

  void Put(PoseDevice device, const Pose& pose);
  void ReleaseSeen();
  void MoveOn();
  void ApplyDue();
  bool Waits(const SessionEvent& ev) const;
  bool Apply(const SessionEvent& ev, bool later);
  bool ApplyPose(const SessionEvent& ev, bool later);
  bool ApplyPress(const SessionEvent& ev, bool later);
  bool ApplyGesture(const SessionEvent& ev);
  bool Free(const ScriptButton& b) const;
  void PressGestures();
  void ReleaseGestures();
  void Warn(const SessionEvent& ev, const std::string& what) const;
  // The first of the script's frames whose time is at least `seconds` (as the simulator steps).
  int64_t ScriptFrame(double seconds) const;
  int64_t& ReleasedAt(Hand hand, uint32_t button);
  int64_t ReleasedAt(Hand hand, uint32_t button) const;

  App& app_;
  const Session& s_;
  PlayedHeadset& headset_;
  const int latency_;
  DumpSink* report_;
  std::function<void(const std::string&)> warn_;

  DevicePoses poses_;  // where the player has put the devices
  std::vector<Motion> motions_;
  std::vector<Gesture> gestures_;
  std::vector<Pressed> pressed_;
  std::map<std::pair<Hand, uint32_t>, int64_t> releasedAt_;  // the step that has the release
  std::deque<DueDump> dumpsDue_;
  bool reportFull_ = false;
  size_t next_ = 0;
  int64_t n_ = 0;        // the frame being played
  double frames_ = 0;    // its length in script frames
  double clock_ = 0;     // script frames since the start, to the end of this frame's step
  double time_ = 0;      // the same in seconds
  double lastAt_ = -1;   // the time of the last event applied
  double lag_ = 0;         // seconds the events after one held back come later than their time
  double heldSince_ = -1;  // the time of the frame the next event was first held back in
  int64_t lastStep_ = 0;      // the step that has every event applied so far
  int64_t lastPoseStep_ = 0;  // the step that has the last pose set
  std::optional<SessionEvent::End> ended_;
};

}  // namespace hs
