#include "common/player.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/app.h"
#include "common/aim.h"
#include "common/json_value.h"
#include "platform/core/engine.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/ui.h"

namespace hs {

namespace {

constexpr double kEps = 1e-9;
constexpr int64_t kNever = INT64_MAX / 4;

std::optional<PoseDevice> DeviceNamed(const std::string& name) {
  for (size_t i = 0; i < std::size(kPoseDeviceNames); ++i)
    if (kPoseDeviceNames[i] == name) return static_cast<PoseDevice>(i);
  return std::nullopt;
}

PoseDevice ControllerOf(Hand hand) { return hand == Hand::Left ? PoseDevice::kLeft : PoseDevice::kRight; }

const char* ActionName(SessionEvent::Kind kind) {
  using K = SessionEvent::Kind;
  switch (kind) {
    case K::kPose: return "pose";
    case K::kPress: return "press";
    case K::kCall: return "call";
    case K::kHandTracking: return "handTracking";
    case K::kNetwork: return "network";
    case K::kDump: return "dump";
    case K::kEnd: return "end";
    case K::kClick: return "click";
    case K::kSlide: return "slide";
    case K::kPick: return "pick";
  }
  return "";
}

}  // namespace

DevicePoses RestingPoses() { return PosesOf(Headset{}); }

DevicePoses PosesOf(const Headset& headset) {
  DevicePoses poses;
  for (size_t i = 0; i < poses.size(); ++i) poses[i] = PoseOf(headset, static_cast<PoseDevice>(i));
  return poses;
}

const Pose& PoseOf(const Headset& h, PoseDevice device) {
  switch (device) {
    case PoseDevice::kHead: return h.head;
    case PoseDevice::kLeft: return h.controllers[0].pose;
    case PoseDevice::kRight: return h.controllers[1].pose;
    case PoseDevice::kLeftHand: return h.hands[0];
    case PoseDevice::kRightHand: break;
  }
  return h.hands[1];
}

Pose& PoseOf(Headset& h, PoseDevice device) {
  return const_cast<Pose&>(PoseOf(static_cast<const Headset&>(h), device));
}

ScriptButton ButtonOf(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string b = name.substr(dot + 1);
  ScriptButton out;
  out.hand = name.compare(0, dot, "left") == 0 ? Hand::Left : Hand::Right;
  if (b == "trigger") out.mask = kPrimaryIndexTrigger;
  else if (b == "grip") out.mask = kPrimaryHandTrigger;
  else if (b == "a" || b == "x") out.mask = kButtonOne;
  else out.mask = kButtonTwo;  // "b", "y"
  return out;
}

// A pose gliding to its target, a step a frame, over `steps` of the script's frames.
struct Player::Motion {
  PoseDevice device;
  Pose from, to;
  double startClock;  // the clock before its first step
  int64_t steps;
  int64_t lastFrame;  // the script frame of its last step: events from it on wait for that step
};

// A click or slide being played.
struct Player::Gesture {
  const SessionEvent* event = nullptr;
  Hand hand = Hand::Right;
  Pose saved;             // where the controller was, and goes back to
  double start = 0;       // the time it was aimed
  int64_t poseStep = 0;   // the step that has the aimed pose
  int64_t pressStep = 0;  // the step that has the trigger down (0: not pressed yet)
  int64_t onStep = 0;     // the first step after which its pointer was on the control (0: not yet)
  bool checked = false;   // whether the press was checked
  bool released = false;
  int64_t releaseFrame = kNever;  // the frame that set the release
  int64_t doneStep = 0;           // the step that has the release and the pose back
  int64_t endFrame = kNever;  // the script frame from which events wait for the release
  Ref<Control> control;
  Ref<RayPointer> pointer;
};

// A scripted press, down until a step has seen it.
struct Player::Pressed {
  ScriptButton button;
  int64_t step;  // the step that has it down
};

Player::Player(App& app, const Session& session, PlayedHeadset& headset, int latency,
               const DevicePoses& start, DumpSink* report,
               std::function<void(const std::string&)> warn)
    : app_(app), s_(session), headset_(headset), latency_(latency), report_(report),
      warn_(std::move(warn)), poses_(start) {}

Player::~Player() = default;

int64_t Player::ScriptFrame(double seconds) const {
  // The simulator applies what is due at `seconds` in the first frame n with seconds <= n / rate
  // (to within kEps); the estimate is put right on that predicate.
  const double fr = s_.frameRate;
  int64_t n = FrameCount(std::ceil((seconds - kEps) * fr));
  while (n > 0 && seconds <= static_cast<double>(n - 1) / fr + kEps) --n;
  while (n < kMaxRunFrames && seconds > static_cast<double>(n) / fr + kEps) ++n;
  return std::max<int64_t>(n, 1);
}

int64_t& Player::ReleasedAt(Hand hand, uint32_t button) { return releasedAt_[{hand, button}]; }

int64_t Player::ReleasedAt(Hand hand, uint32_t button) const {
  auto it = releasedAt_.find({hand, button});
  return it == releasedAt_.end() ? 0 : it->second;
}

void Player::Warn(const SessionEvent& ev, const std::string& what) const {
  if (warn_) warn_("events[" + std::to_string(ev.index) + "]." + ActionName(ev.kind) + ": " + what);
}

void Player::Put(PoseDevice device, const Pose& pose) {
  poses_[static_cast<size_t>(device)] = pose;
  headset_.Put(device, pose);
}

void Player::Before(double frames) {
  ++n_;
  frames_ = frames;
  clock_ += frames;
  time_ = clock_ / s_.frameRate;
  if (n_ == 1)
    for (size_t i = 0; i < poses_.size(); ++i) headset_.Put(static_cast<PoseDevice>(i), poses_[i]);
  ReleaseSeen();
  MoveOn();
  // A click's release comes before the events of its frame, so that a pose of that frame is
  // where the controller goes, not back to where the click took it from.
  ReleaseGestures();
  // The saves the events ask for are written once, after them (a crash among them first writes
  // those asked for before it).
  app_.engine->Store().HoldSaves();
  ApplyDue();
  app_.engine->Store().ReleaseSaves();
  // An end event stops the script before this frame's step: no gesture goes on.
  if (!ended_) PressGestures();
}

// Buttons that a step has seen down go up again.
void Player::ReleaseSeen() {
  for (size_t i = 0; i < pressed_.size();) {
    const Pressed& p = pressed_[i];
    if (n_ >= p.step && (headset_.SeenDown(p.button.hand, p.button.mask) || n_ > p.step + 2)) {
      headset_.Release(p.button.hand, p.button.mask);
      ReleasedAt(p.button.hand, p.button.mask) = n_ + latency_;
      lastStep_ = std::max(lastStep_, n_ + latency_);
      pressed_.erase(pressed_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// Gliding poses take their next step; the last one lands exactly on the target.
void Player::MoveOn() {
  for (size_t i = 0; i < motions_.size();) {
    const Motion& m = motions_[i];
    const double progress = clock_ - m.startClock;
    const bool done = progress >= static_cast<double>(m.steps);
    const float u = static_cast<float>(progress) / static_cast<float>(m.steps);
    Put(m.device, done ? m.to
                       : Pose{Lerp(m.from.position, m.to.position, u),
                              Quat::Slerp(m.from.rotation, m.to.rotation, u)});
    if (done) {
      motions_.erase(motions_.begin() + static_cast<long>(i));
      lastStep_ = std::max(lastStep_, n_ + latency_);
    } else {
      ++i;
    }
  }
}

// Applies the events whose time has come, in order, as far as the order allows in this frame.
void Player::ApplyDue() {
  while (!ended_ && next_ < s_.events.size()) {
    const SessionEvent& ev = s_.events[next_];
    if (ev.at + lag_ > time_ + kEps) break;
    if (Waits(ev) || !Apply(ev, ev.at > lastAt_ + kEps)) {
      if (heldSince_ < 0) heldSince_ = time_;
      break;
    }
    // An event held back holds back every later one as long, so that however slow the frames
    // the app sees the script's intervals between events (a menu has had the time to show).
    if (heldSince_ >= 0) lag_ += time_ - heldSince_;
    heldSince_ = -1;
    lastAt_ = ev.at;
    ++next_;
  }
}

// Whether `ev` waits for a glide's last step or a click's release to reach the app.
bool Player::Waits(const SessionEvent& ev) const {
  const int64_t frame = ScriptFrame(ev.at);
  for (const Motion& m : motions_)
    if (frame >= m.lastFrame) return true;
  for (const Gesture& g : gestures_) {
    if (frame < g.endFrame) continue;
    // (A release due in this frame has been set before the events.)
    const int64_t release = g.released ? g.releaseFrame : kNever;
    if (release + latency_ > n_) return true;
  }
  return false;
}

// Applies one event in this frame; false when it must wait for a later frame. `later`: its time
// is after the previous event's, so it reaches the app after every earlier one.
bool Player::Apply(const SessionEvent& ev, bool later) {
  using K = SessionEvent::Kind;
  // Whether what acts in step `step` may act now.
  auto reaches = [&](int64_t step) {
    return later ? step >= lastStep_ + latency_ : step >= lastStep_;
  };
  auto acted = [&] { lastStep_ = std::max(lastStep_, n_); };
  Engine& engine = *app_.engine;
  switch (ev.kind) {
    case K::kPose: return ApplyPose(ev, later);
    case K::kPress: return ApplyPress(ev, later);
    case K::kClick:
    case K::kSlide: return ApplyGesture(ev);
    case K::kHandTracking:
      if (!reaches(n_ + latency_)) return false;
      headset_.SetHandTracking(ev.handTracking);
      lastStep_ = n_ + latency_;
      return true;
    case K::kCall: {
      if (!reaches(n_)) return false;
      std::optional<std::vector<Arg>> args = ArgsFromJson(ev.args);
      std::string reason;
      if (!args || !app_.bindings.Call(ev.call, *args, &reason)) Warn(ev, reason);
      acted();
      return true;
    }
    case K::kNetwork:
      if (!reaches(n_)) return false;
      engine.device().network = ev.network;
      acted();
      return true;
    case K::kPick:
      if (!reaches(n_)) return false;
      if (!PickAt(app_, ev.control, ev.color)) Warn(ev, ev.control + ": the colour picker is gone");
      acted();
      return true;
    case K::kDump:
      if (!reaches(n_)) return false;
      dumpsDue_.push_back({&ev, n_});
      acted();
      return true;
    case K::kEnd:
      if (n_ < lastStep_) return false;
      ended_ = ev.end;
      return true;
  }
  return true;
}

bool Player::ApplyPose(const SessionEvent& ev, bool later) {
  const int64_t step = n_ + latency_;
  if (later ? step < lastStep_ + latency_ : step < lastStep_) return false;
  const double fr = s_.frameRate;
  for (const auto& [name, target] : ev.poses) {
    const std::optional<PoseDevice> d = DeviceNamed(name);
    if (!d) continue;
    motions_.erase(std::remove_if(motions_.begin(), motions_.end(),
                                  [d = *d](const Motion& m) { return m.device == d; }),
                   motions_.end());
    const Pose from = poses_[static_cast<size_t>(*d)];
    const Pose to{target.position.value_or(from.position), target.rotation.value_or(from.rotation)};
    const int64_t steps = FrameCount(std::round(ev.over * fr));
    if (steps <= 1) {
      Put(*d, to);
      continue;
    }
    // The first step is taken in the event's frame.
    Motion m{*d, from, to, clock_ - frames_, steps, ScriptFrame(ev.at) + steps - 1};
    const float u = static_cast<float>(clock_ - m.startClock) / static_cast<float>(steps);
    Put(*d, {Lerp(from.position, to.position, u), Quat::Slerp(from.rotation, to.rotation, u)});
    motions_.push_back(m);
  }
  lastPoseStep_ = step;
  lastStep_ = step;
  return true;
}

// Whether a press of `b` may be set now.
bool Player::Free(const ScriptButton& b) const {
  if (n_ < ReleasedAt(b.hand, b.mask)) return false;
  for (const Pressed& p : pressed_)
    if (p.button.hand == b.hand && p.button.mask == b.mask && p.step != n_ + latency_) return false;
  for (const Gesture& g : gestures_)
    if (!g.released && g.hand == b.hand && b.mask == kPrimaryIndexTrigger) return false;
  return true;
}

bool Player::ApplyPress(const SessionEvent& ev, bool later) {
  const int64_t step = n_ + latency_;
  if (later ? step < lastStep_ + latency_ : step < lastStep_) return false;
  if (n_ < lastPoseStep_) return false;
  std::vector<ScriptButton> buttons;
  for (const std::string& name : ev.buttons) buttons.push_back(ButtonOf(name));
  for (const ScriptButton& b : buttons)
    if (!Free(b)) return false;
  for (const ScriptButton& b : buttons) {
    // Pressed in this frame already: the step sees one press, as the simulator's does.
    if (std::any_of(pressed_.begin(), pressed_.end(), [&](const Pressed& p) {
          return p.button.hand == b.hand && p.button.mask == b.mask;
        }))
      continue;
    headset_.Press(b.hand, b.mask);
    pressed_.push_back({b, step});
  }
  lastStep_ = step;
  return true;
}

bool Player::ApplyGesture(const SessionEvent& ev) {
  // The aim reads the scene as the last step left it: every earlier event must be in it.
  if (n_ < lastStep_ + latency_) return false;
  const Hand hand = AimingHand(app_, ev);
  for (const Gesture& g : gestures_)
    if (!g.released && g.hand == hand) return false;
  std::string why;
  std::optional<Aim> aim = AimAt(app_, ev, &why);
  if (!aim) {
    Warn(ev, ev.control + ": " + why);
    return true;
  }
  const PoseDevice device = ControllerOf(hand);
  motions_.erase(std::remove_if(motions_.begin(), motions_.end(),
                                [device](const Motion& m) { return m.device == device; }),
                 motions_.end());
  // Where its release comes when nothing delays it, in the script's frames: the frame after the
  // press's at the earliest.
  const double aimed = static_cast<double>(ScriptFrame(ev.at)) / s_.frameRate;
  const int64_t pressFrame = ScriptFrame(aimed + kGestureSettle);
  const int64_t endFrame = std::max(pressFrame + 1, ScriptFrame(aimed + kGestureSettle + kGestureHold));
  Gesture g;
  g.event = &ev;
  g.hand = hand;
  g.saved = poses_[static_cast<size_t>(device)];
  g.start = time_;
  g.poseStep = n_ + latency_;
  g.endFrame = endFrame;
  g.control = aim->control;
  g.pointer = aim->pointer;
  gestures_.push_back(g);
  Put(device, aim->controller);
  lastPoseStep_ = n_ + latency_;
  lastStep_ = n_ + latency_;
  return true;
}

// The presses of the clicks and slides that are due.
void Player::PressGestures() {
  for (Gesture& g : gestures_) {
    if (g.released || g.pressStep) continue;
    const bool pressedByScript =
        std::any_of(pressed_.begin(), pressed_.end(), [&](const Pressed& p) {
          return p.button.hand == g.hand && p.button.mask == kPrimaryIndexTrigger;
        });
    // The trigger reaches the app in a step after one whose pointer was on the control, so that
    // what reads the pointer in a step (the menu telling the tools that a ray is on the UI) has
    // seen it there, however few steps the settling took; a pointer that is never on it (a click
    // that misses) presses once two steps have had the aimed pose.
    const bool on = g.onStep > 0 ? n_ + latency_ > g.onStep : n_ >= g.poseStep + 2;
    if (time_ >= g.start + kGestureSettle - kEps && n_ >= g.poseStep && on &&
        n_ >= ReleasedAt(g.hand, kPrimaryIndexTrigger) && !pressedByScript) {
      headset_.Hold(g.hand, kPrimaryIndexTrigger);
      g.pressStep = n_ + latency_;
    }
  }
}

// The releases of the clicks and slides that are due: the trigger up, the controller back.
void Player::ReleaseGestures() {
  for (Gesture& g : gestures_) {
    if (g.released || !g.pressStep || !g.checked ||
        time_ < g.start + kGestureSettle + kGestureHold - kEps)
      continue;
    headset_.Release(g.hand, kPrimaryIndexTrigger);
    Put(ControllerOf(g.hand), g.saved);
    g.released = true;
    g.releaseFrame = n_;
    g.doneStep = n_ + latency_;
    ReleasedAt(g.hand, kPrimaryIndexTrigger) = n_ + latency_;
    lastPoseStep_ = std::max(lastPoseStep_, n_ + latency_);
    lastStep_ = std::max(lastStep_, n_ + latency_);
  }
}

void Player::After() {
  for (Gesture& g : gestures_) {
    if (!g.pressStep && !g.onStep && n_ >= g.poseStep && g.pointer && g.control &&
        g.pointer->target() == g.control.get())
      g.onStep = n_;
  }
  for (Gesture& g : gestures_) {
    if (!g.pressStep || g.checked || n_ < g.pressStep) continue;
    g.checked = true;
    const std::string why = WhyMissed(g.pointer.get(), g.control.get(), g.hand);
    if (!why.empty()) Warn(*g.event, g.event->control + ": the press landed on nothing: " + why);
  }
  gestures_.erase(std::remove_if(gestures_.begin(), gestures_.end(),
                                 [this](const Gesture& g) { return g.released && n_ >= g.doneStep; }),
                  gestures_.end());
  TakeDumps();
}

void Player::TakeDumps(bool all) {
  while (!dumpsDue_.empty() && (all || dumpsDue_.front().step <= n_)) {
    const SessionEvent& ev = *dumpsDue_.front().event;
    dumpsDue_.pop_front();
    // Dumps that would take the report past its cap are left out, with every later one.
    if (!report_ || reportFull_) continue;
    if (report_->AddDump([&](ValueSink& sink) { WriteDump(app_, ev.dump, sink); })) continue;
    reportFull_ = true;
    Warn(ev, "left out with every later dump: the report's dumps may take at most " +
                 SizeText(report_->MaxDumpBytes()));
  }
}

bool Player::Done() const {
  const double until = s_.EffectiveUntil();
  if (time_ < until + lag_ - kEps || n_ < lastStep_ || !dumpsDue_.empty()) return false;
  if (next_ < s_.events.size() && s_.events[next_].at <= until + kEps) return false;
  // A click whose press is due by the end is played out, as the next session goes on from where
  // it leaves the hand.
  return std::none_of(gestures_.begin(), gestures_.end(), [until](const Gesture& g) {
    return g.event->at + kGestureSettle <= until + kEps;
  });
}

void Player::LetGo() {
  for (const Pressed& p : pressed_) headset_.Release(p.button.hand, p.button.mask);
  pressed_.clear();
  for (Gesture& g : gestures_) {
    if (g.released) continue;
    headset_.Release(g.hand, kPrimaryIndexTrigger);
    Put(ControllerOf(g.hand), g.saved);
    g.released = true;
  }
}

}  // namespace hs
