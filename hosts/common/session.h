// A session script: the scripted input the simulator replays, frame by frame.
//
//   {"frameRate": 72, "until": 8.0, "store": "prefs.json", "seed": 7,
//    "prefs": {"tutorialComplete": {"type": "int", "value": 1}},
//    "device": {"network": "lan", "handedness": "right", "rayOffset": {"right": {...}}, ...},
//    "room": "rooms/living_room.json",
//    "events": [{"at": 1.0, "press": ["right.trigger"]}, ...]}
//
// Loading checks everything before the run starts: a bad script is refused with the path of the
// offending field (`events[3].press[0]`) and the reason, never half-run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/maths/math.h"
#include "platform/services/device.h"
#include "platform/services/headset.h"
#include "platform/services/pref_store.h"
#include "platform/services/room.h"

namespace hs {

// What the simulated device reports about itself at the start of the run.
struct DeviceFacts {
  NetworkReachability network = NetworkReachability::ViaLocalAreaNetwork;
  Handedness handedness = Handedness::Right;  // the dominant hand set on the device
  bool developmentBuild = false;
  float battery = 1.0f;  // 0..1
  bool hasBattery = true;  // "hasBattery": false, a device without one
  std::string name = "Handspan Simulator";
  // Whether the script states the name, and the battery (its level or whether there is one):
  // what it leaves unstated stays the host's own (the simulator's are the values above).
  bool statesName = false;
  bool statesBattery = false;
  std::string decimalSeparator = ".";  // one character (UTF-8)
  // Where each controller (left, right) points from in its own frame, as a headset reports a
  // pointing pose apart from the grip: "rayOffset": {"right": {"euler": [0, 45, 0]}}. Unstated,
  // the host's own stays (the simulator's: none, the ray along the controller's forward axis).
  std::optional<Pose> rayOffset[2];
};

// The tracked devices a script poses, and their names in scripts, in that order.
enum class PoseDevice { kHead, kLeft, kRight, kLeftHand, kRightHand };
inline constexpr std::string_view kPoseDeviceNames[] = {"head", "left", "right", "leftHand",
                                                        "rightHand"};

// Where one tracked device goes: a position, a rotation or both.
struct PoseTarget {
  std::optional<Vec3> position;
  std::optional<Quat> rotation;  // normalised
};

// One scripted event (named apart from `hs::Event`, the engine layer's change event).
struct SessionEvent {
  enum class Kind {
    kPose, kPress, kCall, kHandTracking, kNetwork, kDump, kEnd, kClick, kSlide, kPick
  };
  enum class End { kNormal, kCrash };

  double at = 0;  // seconds from the start
  Kind kind = Kind::kPose;
  size_t index = 0;  // position in the script's "events", for messages

  // kPose: targets by device ("head", "left", "right", "leftHand", "rightHand"), reached over
  // `over` seconds (0: at once).
  std::map<std::string, PoseTarget> poses;
  double over = 0;
  // kPress: buttons such as "right.trigger", in script order.
  std::vector<std::string> buttons;
  // kCall: a binding by name and its arguments (booleans, numbers, texts).
  std::string call;
  std::vector<nlohmann::json> args;
  bool handTracking = false;                                  // kHandTracking
  NetworkReachability network = NetworkReachability::ViaLocalAreaNetwork;  // kNetwork
  std::string dump;                                           // kDump: the label
  End end = End::kNormal;                                     // kEnd
  // kClick, kSlide, kPick: the control's path; kClick and kSlide: the controller that aims
  // ("left", "right"; empty: the dominant one); kSlide: the value; kPick: the colour.
  std::string control;
  std::string with;
  float value = 0;
  Color color;
};

struct Session {
  double frameRate = 72;
  std::optional<double> until;
  std::optional<std::string> storePath;  // resolved against the script's directory
  // Values the store holds when the run begins, as an earlier run would have left them: written
  // over what the store holds before the scene is built (and saved with it at the next save).
  // In the store file's form: {"tutorialComplete": {"type": "int", "value": 1}}.
  std::map<std::string, PrefValue> prefs;
  DeviceFacts device;
  // The room the headset reports from the start ("room": inline, or a file of its own resolved
  // against the script's directory, in the form of common/room_json.h); none: an empty room.
  std::optional<RoomContents> room;
  // The random generator's seed ("seed": a whole number from 0 to 4294967295), so that a run can
  // be replayed exactly; without one a host picks its own and reports it.
  std::optional<uint32_t> seed;
  std::vector<SessionEvent> events;  // by `at`; events at the same time in script order

  // `until`, or one second after the last event (1.0 without events).
  double EffectiveUntil() const;
  // The frames a run of the script takes: to the first frame at or after EffectiveUntil.
  int64_t Frames() const;
};

// What a script may ask for at most, so that no script runs for years or fills the memory.
constexpr double kMaxRunSeconds = 86400;  // a day of simulated time: "until", "at", "over"
constexpr double kMinFrameRate = 1;       // frames per second
constexpr double kMaxFrameRate = 1000;
constexpr float kMaxPositionMetres = 10000;  // |x|, |y| and |z| of a pose position
constexpr size_t kMaxEvents = 100000;
// The most the dumps of a run's report may take, so that no script fills the disk (or, in the
// page, the memory) with dumps: 256 MiB.
constexpr size_t kMaxReportBytes = size_t{256} << 20;
constexpr float kMaxRayOffsetMetres = 1;  // a pointing pose's distance from its controller
// The most frames a run within these limits has (a day at the highest frame rate).
constexpr int64_t kMaxRunFrames = static_cast<int64_t>(kMaxRunSeconds * kMaxFrameRate);

// A whole count of frames for `x`, cut to [0, kMaxRunFrames]; NaN gives 0. The limits keep every
// count far inside these bounds; the cut keeps the conversion defined whatever the input.
int64_t FrameCount(double x);

struct SessionError {
  std::string file;   // the script; empty when parsed from memory
  std::string field;  // e.g. "events[0].pose.right.position[1]"; empty for the whole file
  std::string reason;
  // "<file>: <field>: <reason>" on one line, leaving out empty parts.
  std::string Message() const;
};

// Accepts a binding name with its arguments, or returns false with the reason (unknown binding,
// wrong arguments). A null check accepts every call.
using BindingCheck = std::function<bool(
    const std::string& name, const std::vector<nlohmann::json>& args, std::string* reason)>;

// What a script may know about a control: its kind ("button", "slider", "toggle",
// "colorPicker") and, for a slider, its range.
struct ControlFacts {
  std::string kind;
  float min = 0, max = 0;
};
// The control at `path`, or nothing when no control has that path. A null check accepts every
// path as any kind.
using ControlCheck = std::function<std::optional<ControlFacts>(const std::string& path)>;

// Checks a session against the limits above, whether it was parsed or built in code; the
// fault names the field as the script would. The parser applies it to every script.
std::optional<SessionError> CheckLimits(const Session& session);

// Refuses a script whose dumps would take the report past `maxBytes` when each dump takes
// `dumpBytes` and its label (the size of a dump of the scene as it is built, before the run): the
// fault names the first dump past the cap. A host checks this against its scene before it runs
// the script, and still leaves out the dumps that would pass the cap as it writes them.
std::optional<SessionError> CheckReportSize(const Session& session, size_t dumpBytes,
                                            size_t maxBytes = kMaxReportBytes);
// A size for messages: "256 MiB", "1500 bytes".
std::string SizeText(size_t bytes);

// Reads and checks the script at `path`, which must be a regular file (a FIFO or a device is
// refused without waiting on it); the store path is resolved against its directory.
std::optional<Session> LoadSession(const std::string& path, const BindingCheck& check,
                                   SessionError* err, const ControlCheck& controls = {});

// Reads the whole of a regular file (a FIFO or a device is refused without waiting on it);
// false with why not, naming the file as `what` ("the script": "cannot open the script: ...").
bool ReadRegularFile(const std::string& path, const std::string& what, std::string* text,
                     std::string* why);

// Checks an already parsed script; `scriptDir` resolves a relative store or room path (empty: as
// is).
std::optional<Session> ParseSession(const nlohmann::json& script, const std::string& scriptDir,
                                    const BindingCheck& check, SessionError* err,
                                    const ControlCheck& controls = {});

}  // namespace hs
