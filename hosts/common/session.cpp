/*
 * Turns a session script in JSON into a Session, or refuses it at the first fault met, with the
 * field and the reason. LoadSession reads the file and parses its text, then ParseSession runs
 * Parse, whose helpers each check one part and throw a Fault that ParseSession turns into a
 * SessionError. The path of the value under check is passed down from helper to helper, so the
 * error names the exact member. Parse sorts the events by time and ends with CheckLimits, which
 * also works on a Session made elsewhere. The length of the run is derived later from the stored
 * times and frame rate.
 */
#include "common/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "platform/maths/format.h"
#include "common/json_value.h"
#include "common/room_json.h"
#include "common/store_text.h"
#include "common/strict_json.h"

namespace hs {
namespace {

using nlohmann::json;

// A new action needs a name here, its key in the list that ParseEvent allows and a branch there;
// without the branch it would fall into the last one, which reads an "end".
constexpr std::string_view kActions[] = {"pose",  "press", "call", "click", "slide", "pick",
                                         "handTracking",
                                         "network", "dump",  "end"};
constexpr std::string_view kButtons[] = {"left.trigger",  "left.grip",  "left.x",  "left.y",
                                         "right.trigger", "right.grip", "right.a", "right.b"};
constexpr std::string_view kEnds[] = {"normal", "crash"};  // as SessionEvent::End
constexpr std::string_view kHands[] = {"left", "right"};

// Thrown by the checks below and turned into a SessionError at the top.
struct Fault {
  // The field is the path from the top of the script, empty when the script as a whole is at
  // fault.
  std::string field, reason;
};

// Throwing lets a helper give up at any depth without passing an error back through its callers.
// Call it only beneath ParseSession, which catches the Fault; [[noreturn]] is what lets OneOf and
// ControlAt finish with it instead of a return value.
[[noreturn]] void Fail(std::string field, std::string reason) {
  throw Fault{std::move(field), std::move(reason)};
}

std::string Member(const std::string& path, std::string_view key) { return FieldMember(path, key); }

std::string Element(const std::string& path, size_t i) { return FieldElement(path, i); }

template <size_t N>
std::string JoinNames(const std::string_view (&names)[N]) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

template <size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Parse uses this before it reads any event and CheckLimits uses it on a finished Session, so both
// give the same text.
std::string TooManyEvents(size_t count) {
  return "has " + std::to_string(count) + " events; a script may have at most " +
         std::to_string(kMaxEvents) + " events";
}

// Why a time or a duration in seconds is out of bounds, or nullopt.
std::optional<std::string> DurationFault(double seconds) {
  // Written as a negated comparison so that NaN is refused too: NaN >= 0 is false. Infinity gets
  // past this line and is caught by the next.
  if (!(seconds >= 0)) return "must be a number of seconds that is not negative";
  if (seconds > kMaxRunSeconds) return "must be at most 86400 s (a day of simulated time)";
  return std::nullopt;
}

void CheckObject(const json& v, const std::string& path) {
  if (!v.is_object()) Fail(path, "must be an object");
}

// Refuses the first member that is not in `allowed`, so that a misspelt optional field is reported
// instead of silently keeping its default. The caller must have made sure that `obj` is an object.
void CheckKeys(const json& obj, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, unused] : obj.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::string known;
    for (std::string_view a : allowed) {
      if (!known.empty()) known += ", ";
      known += a;
    }
    Fail(Member(path, key), "unknown field (known here: " + known + ")");
  }
}

// The finite check matters because ParseSession accepts JSON values built in memory, and those can
// hold NaN or infinity, which the range checks further on are not all written to catch.
double Number(const json& v, const std::string& path) {
  if (!v.is_number()) Fail(path, "must be a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) Fail(path, "must be a finite number");
  return d;
}

// Narrows by way of ToFloat and not a plain cast, so that 1e39, which a double holds but a float
// (up to about 3.4e38) does not, is refused.
float FloatNumber(const json& v, const std::string& path) {
  std::optional<float> f = ToFloat(Number(v, path));
  if (!f) Fail(path, "is outside the 32-bit float range");
  return *f;
}

// The reference points into `v` and is good only while that JSON lives; callers that keep the text
// copy it into their own string.
const std::string& Text(const json& v, const std::string& path) {
  if (!v.is_string()) Fail(path, "must be a text");
  return v.get_ref<const std::string&>();
}

bool Boolean(const json& v, const std::string& path) {
  if (!v.is_boolean()) Fail(path, "must be true or false");
  return v.get<bool>();
}

// The index of the text in `names`.
template <size_t N>
size_t OneOf(const json& v, const std::string& path, const std::string_view (&names)[N]) {
  // Callers cast the index to an enum or use it to look up the name again, so the order of a table
  // handed in here carries meaning and must follow its enum.
  const std::string& s = Text(v, path);
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == s) return i;
  }
  Fail(path, Quoted(s) + " is not one of " + JoinNames(names));
}

Vec3 Vector3(const json& v, const std::string& path) {
  // The size is checked first because indexing a const JSON array past its end is undefined. The
  // braces below evaluate left to right, so the first bad number is the one reported.
  if (!v.is_array() || v.size() != 3) Fail(path, "must be an array of 3 numbers");
  return {FloatNumber(v[0], Element(path, 0)), FloatNumber(v[1], Element(path, 1)),
          FloatNumber(v[2], Element(path, 2))};
}

Quat Rotation(const json& v, const std::string& path) {
  if (!v.is_array() || v.size() != 4) Fail(path, "must be an array of 4 numbers [x, y, z, w]");
  // Doubles, so that squaring large floats cannot overflow: a component of 1e30 squares to 1e60,
  // far beyond a float.
  double q[4];
  for (size_t i = 0; i < 4; ++i) q[i] = FloatNumber(v[i], Element(path, i));
  double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // Refused before the division below, which would otherwise divide by zero or blow up rounding
  // noise. Any other length is accepted and scaled to one: [0, 0, 0, 2] has norm 2 and becomes [0,
  // 0, 0, 1].
  if (norm < 1e-6) Fail(path, "is a zero quaternion, which is no rotation");
  return {static_cast<float>(q[0] / norm), static_cast<float>(q[1] / norm),
          static_cast<float>(q[2] / norm), static_cast<float>(q[3] / norm)};
}

// {"position": [x, y, z], "euler": [x, y, z]} or {"position", "rotation": [x, y, z, w]}, either
// part alone or both.
PoseTarget Target(const json& target, const std::string& tpath) {
  CheckObject(target, tpath);
  CheckKeys(target, tpath, {"position", "euler", "rotation"});
  if (target.empty()) Fail(tpath, "must give a position, euler or rotation");
  if (target.contains("euler") && target.contains("rotation")) {
    Fail(tpath, "gives both euler and rotation; give one of them");
  }
  // A part the script leaves out stays unset in the target, so users of it can tell "not given"
  // from zero; Device, for one, puts its own fallback there.
  PoseTarget t;
  if (auto it = target.find("position"); it != target.end()) {
    t.position = Vector3(*it, Member(tpath, "position"));
  }
  if (auto it = target.find("euler"); it != target.end()) {
    Vec3 e = Vector3(*it, Member(tpath, "euler"));
    t.rotation = Quat::Euler(e.x, e.y, e.z);
  }
  if (auto it = target.find("rotation"); it != target.end()) {
    t.rotation = Rotation(*it, Member(tpath, "rotation"));
  }
  return t;
}

std::map<std::string, PoseTarget> Poses(const json& v, const std::string& path) {
  CheckObject(v, path);
  if (v.empty()) Fail(path, "must name at least one of " + JoinNames(kPoseDeviceNames));
  // This list must agree with kPoseDeviceNames, which the message above quotes as the possible
  // names.
  CheckKeys(v, path, {"head", "left", "right", "leftHand", "rightHand"});
  std::map<std::string, PoseTarget> poses;
  for (const auto& [device, target] : v.items()) poses[device] = Target(target, Member(path, device));
  return poses;
}

std::vector<std::string> Buttons(const json& v, const std::string& path) {
  if (!v.is_array() || v.empty()) Fail(path, "must be a non-empty array of buttons");
  std::vector<std::string> buttons;
  for (size_t i = 0; i < v.size(); ++i) {
    std::string bpath = Element(path, i);
    const std::string& b = Text(v[i], bpath);
    if (!Contains(kButtons, b)) {
      Fail(bpath, Quoted(b) + " is not a button; buttons are " + JoinNames(kButtons));
    }
    // A repeat is refused, so the list holds each button once, in the order of the script.
    if (std::find(buttons.begin(), buttons.end(), b) != buttons.end()) {
      Fail(bpath, "repeats " + b);
    }
    buttons.push_back(b);
  }
  return buttons;
}

// Takes flat values only: null, arrays and objects are refused. The JSON values themselves are
// kept, so an integer argument stays an integer for the binding check.
std::vector<json> Arguments(const json& v, const std::string& path) {
  if (!v.is_array()) Fail(path, "must be an array");
  std::vector<json> args;
  for (size_t i = 0; i < v.size(); ++i) {
    const json& a = v[i];
    if (a.is_number()) {
      // Called for its finite check alone; the double it returns is dropped.
      Number(a, Element(path, i));
    } else if (!a.is_boolean() && !a.is_string()) {
      Fail(Element(path, i), "must be a boolean, number or text");
    }
    args.push_back(a);
  }
  return args;
}

// The control a click, slide or pick names: it must exist and be of one of `kinds`.
ControlFacts ControlAt(const std::string& control, const std::string& path,
                       const ControlCheck& controls, std::initializer_list<std::string_view> kinds) {
  if (control.empty()) Fail(path, "must name a control by its path");
  // Without a control check nothing is known about the scene, so the control is taken to be of the
  // first kind wanted, with a track wide enough for ordinary slide values. `kinds` must therefore
  // not be empty.
  if (!controls) return {std::string(*kinds.begin()), -1e30f, 1e30f};
  std::optional<ControlFacts> facts = controls(control);
  if (!facts) Fail(path, "no control has the path " + Quoted(control));
  for (std::string_view k : kinds)
    if (facts->kind == k) return *facts;
  // Joins the kinds for the message, as in "button or toggle".
  std::string want;
  for (std::string_view k : kinds) want += (want.empty() ? "" : " or ") + std::string(k);
  Fail(path, Quoted(control) + " is a " + facts->kind + ", not a " + want);
}

// The one action an event takes; the members that go with one action only are refused with any
// other.
std::string_view ActionOf(const json& v, const std::string& path) {
  // Gathered in the order of kActions, not of the script, so the message below names the same two
  // actions however the members are ordered. The views point into that static table and so outlive
  // the event.
  std::vector<std::string_view> actions;
  for (std::string_view a : kActions) {
    if (v.contains(a)) actions.push_back(a);
  }
  if (actions.empty()) Fail(path, "has no action; give one of " + JoinNames(kActions));
  if (actions.size() > 1) {
    Fail(path, "has " + std::to_string(actions.size()) + " actions (" + std::string(actions[0]) +
                   ", " + std::string(actions[1]) + (actions.size() > 2 ? ", ..." : "") +
                   "); an event takes exactly one");
  }
  std::string_view action = actions[0];
  // From here on, members that CheckKeys knows but that belong to another action are refused:
  // "args" beside "press" would otherwise be ignored without a word.
  if (v.contains("over") && action != "pose")
    Fail(Member(path, "over"), "is allowed only with pose");
  if (v.contains("args") && action != "call")
    Fail(Member(path, "args"), "is allowed only with call");
  if (v.contains("with") && action != "click" && action != "slide")
    Fail(Member(path, "with"), "is allowed only with click and slide");
  if (v.contains("value") && action != "slide")
    Fail(Member(path, "value"), "is allowed only with slide");
  if (v.contains("color") && action != "pick")
    Fail(Member(path, "color"), "is allowed only with pick");
  return action;
}

// A pose event's targets and the time it takes to reach them.
void PoseEvent(const json& v, const json& a, const std::string& path, SessionEvent& e) {
  e.kind = SessionEvent::Kind::kPose;
  e.poses = Poses(a, Member(path, "pose"));
  if (auto over = v.find("over"); over != v.end()) {
    e.over = Number(*over, Member(path, "over"));
    // Only the sign is checked here; the upper bound is left to CheckLimits.
    if (e.over < 0) Fail(Member(path, "over"), "must not be negative");
  }
}

// A call event's binding and arguments, checked against the bindings when a check is given.
void CallEvent(const json& v, const json& a, const std::string& path, const BindingCheck& check,
               SessionEvent& e) {
  const std::string apath = Member(path, "call");
  e.kind = SessionEvent::Kind::kCall;
  e.call = Text(a, apath);
  if (e.call.empty()) Fail(apath, "must name a binding");
  // Read before the check below runs, since the check is given the arguments along with the name.
  if (auto args = v.find("args"); args != v.end()) e.args = Arguments(*args, Member(path, "args"));
  std::string reason;
  // With no check given, any non-empty name passes. A check that refuses without a reason gets the
  // general one.
  if (check && !check(e.call, e.args, &reason)) {
    Fail(apath, reason.empty() ? "is not a known binding" : reason);
  }
}

// A slide's value, on the track of the slider `f`.
float SlideValue(const json& v, const std::string& path, const ControlFacts& f) {
  auto value = v.find("value");
  if (value == v.end()) Fail(Member(path, "value"), "is required with slide");
  // Compared as a float, like the ends of the track. As a double, 0.1 is slightly less than the
  // float 0.1, so a script asking for exactly the lower end of such a track would be refused.
  const float x = FloatNumber(*value, Member(path, "value"));
  // A slider may have its ends reversed: one running from 10 to 0 gives lo = 0 and hi = 10.
  const float lo = std::min(f.min, f.max), hi = std::max(f.min, f.max);
  if (x < lo || x > hi)
    Fail(Member(path, "value"), "must lie on the slider's track, from " + FormatFloat(lo) +
                                    " to " + FormatFloat(hi));
  return x;
}

// A pick's colour: [r, g, b, a], each from 0 to 1.
Color PickColor(const json& v, const std::string& path) {
  auto color = v.find("color");
  if (color == v.end()) Fail(Member(path, "color"), "is required with pick");
  const std::string cpath = Member(path, "color");
  if (!color->is_array() || color->size() != 4)
    Fail(cpath, "must be an array of 4 numbers [r, g, b, a]");
  float c[4];
  for (size_t i = 0; i < 4; ++i) {
    c[i] = FloatNumber((*color)[i], Element(cpath, i));
    // Refused, not clamped, and the path names the channel at fault by its index.
    if (c[i] < 0 || c[i] > 1) Fail(Element(cpath, i), "must be between 0 and 1");
  }
  return {c[0], c[1], c[2], c[3]};
}

// A click, slide or pick: the control, of a kind the action works, and what goes with it.
void ControlEvent(const json& v, const json& a, std::string_view action, const std::string& path,
                  const ControlCheck& controls, SessionEvent& e) {
  const std::string apath = Member(path, action);
  e.control = Text(a, apath);
  if (auto with = v.find("with"); with != v.end())
    e.with = std::string(kHands[OneOf(*with, Member(path, "with"), kHands)]);
  if (action == "click") {
    e.kind = SessionEvent::Kind::kClick;
    ControlAt(e.control, apath, controls, {"button", "toggle"});
  } else if (action == "slide") {
    e.kind = SessionEvent::Kind::kSlide;
    // ControlAt is an argument and so runs first: an unknown control is reported before a missing
    // or bad value. The facts it returns live until SlideValue is done with them.
    e.value = SlideValue(v, path, ControlAt(e.control, apath, controls, {"slider"}));
  } else {
    e.kind = SessionEvent::Kind::kPick;
    ControlAt(e.control, apath, controls, {"colorPicker"});
    e.color = PickColor(v, path);
  }
}

SessionEvent ParseEvent(const json& v, size_t index, const BindingCheck& check,
                        const ControlCheck& controls) {
  std::string path = Element("events", index);
  CheckObject(v, path);
  CheckKeys(v, path,
            {"at", "over", "args", "with", "value", "color", "pose", "press", "call", "click",
             "slide", "pick", "handTracking", "network", "dump", "end"});
  SessionEvent e;
  // The position in the script, kept because sorting moves the events; CheckLimits and
  // CheckReportSize need it to name the event as its author sees it.
  e.index = index;
  auto at = v.find("at");
  if (at == v.end()) Fail(Member(path, "at"), "is required");
  e.at = Number(*at, Member(path, "at"));
  // The upper bound on the time comes later, from CheckLimits.
  if (e.at < 0) Fail(Member(path, "at"), "must not be negative");

  const std::string_view action = ActionOf(v, path);
  // Cannot miss: ActionOf has just found this member in the event.
  const json& a = v.at(std::string(action));
  const std::string apath = Member(path, action);
  if (action == "pose") {
    PoseEvent(v, a, path, e);
  } else if (action == "press") {
    e.kind = SessionEvent::Kind::kPress;
    e.buttons = Buttons(a, apath);
  } else if (action == "call") {
    CallEvent(v, a, path, check, e);
  } else if (action == "click" || action == "slide" || action == "pick") {
    ControlEvent(v, a, action, path, controls, e);
  } else if (action == "handTracking") {
    e.kind = SessionEvent::Kind::kHandTracking;
    e.handTracking = Boolean(a, apath);
  } else if (action == "network") {
    e.kind = SessionEvent::Kind::kNetwork;
    // Index and enum are tied by the order of kNetworkNames; changing one without the other would
    // silently pick a different state.
    e.network = static_cast<NetworkReachability>(OneOf(a, apath, kNetworkNames));
  } else if (action == "dump") {
    e.kind = SessionEvent::Kind::kDump;
    e.dump = Text(a, apath);
    if (e.dump.empty()) Fail(apath, "must be a non-empty label");
  } else {
    // Only "end" is left here, since ActionOf returns nothing outside kActions.
    e.kind = SessionEvent::Kind::kEnd;
    e.end = static_cast<SessionEvent::End>(OneOf(a, apath, kEnds));
  }
  return e;
}

// Fields the script leaves out keep the defaults of DeviceFacts. The `states...` flags record that
// the script spoke of the battery or the name, which the values alone cannot show when they equal
// the defaults.
DeviceFacts Device(const json& v) {
  const std::string path = "device";
  CheckObject(v, path);
  CheckKeys(v, path, {"network", "handedness", "developmentBuild", "battery", "hasBattery", "name",
                      "decimalSeparator", "rayOffset"});
  DeviceFacts d;
  if (auto it = v.find("network"); it != v.end()) {
    d.network = static_cast<NetworkReachability>(OneOf(*it, Member(path, "network"), kNetworkNames));
  }
  if (auto it = v.find("handedness"); it != v.end()) {
    d.handedness =
        static_cast<Handedness>(OneOf(*it, Member(path, "handedness"), kHandednessNames));
  }
  if (auto it = v.find("developmentBuild"); it != v.end()) {
    d.developmentBuild = Boolean(*it, Member(path, "developmentBuild"));
  }
  if (auto it = v.find("battery"); it != v.end()) {
    double b = Number(*it, Member(path, "battery"));
    if (b < 0 || b > 1) Fail(Member(path, "battery"), "must be between 0 and 1");
    d.battery = static_cast<float>(b);
    // Set by either battery field, so "battery" alone raises the flag while hasBattery keeps its
    // default.
    d.statesBattery = true;
  }
  if (auto it = v.find("hasBattery"); it != v.end()) {
    d.hasBattery = Boolean(*it, Member(path, "hasBattery"));
    d.statesBattery = true;
  }
  if (auto it = v.find("name"); it != v.end()) {
    d.name = Text(*it, Member(path, "name"));
    d.statesName = true;
  }
  if (auto it = v.find("decimalSeparator"); it != v.end()) {
    const std::string& s = Text(*it, Member(path, "decimalSeparator"));
    // Characters are counted as UTF-8 sequences: every byte but the continuation bytes.
    size_t chars = std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
    // The two-byte separator D9 AB counts as one: D9 & C0 is C0 and is counted, AB & C0 is 80 and
    // is not. An empty text counts 0 and is refused here as well.
    if (chars != 1) Fail(Member(path, "decimalSeparator"), "must be one character");
    d.decimalSeparator = s;
  }
  if (auto it = v.find("rayOffset"); it != v.end()) {
    const std::string rpath = Member(path, "rayOffset");
    CheckObject(*it, rpath);
    if (it->empty()) Fail(rpath, "must name left, right or both");
    CheckKeys(*it, rpath, {"left", "right"});
    for (const auto& [hand, target] : it->items()) {
      const std::string hpath = Member(rpath, hand);
      const PoseTarget t = Target(target, hpath);
      if (t.position && t.position->Magnitude() > kMaxRayOffsetMetres)
        Fail(Member(hpath, "position"), "must lie within 1 m of the controller");
      // Slot 0 is left and slot 1 right; CheckKeys has ruled out other names. A part not given
      // means no shift or no turn, and a hand not named keeps its default offset.
      d.rayOffset[hand == "left" ? 0 : 1] =
          Pose{t.position.value_or(Vec3{}), t.rotation.value_or(Quat::Identity())};
    }
  }
  return d;
}

// The script's room: inline, or the path of a file that holds it.
RoomContents RoomOf(const json& v, const std::string& scriptDir) {
  std::string field, reason;
  if (v.is_object()) {
    std::optional<RoomContents> room = ParseRoom(v, &field, &reason);
    // For an inline room the field inside it becomes part of the path, as in
    // "room.planes[2].polygon". For a room file, further down, the field stays "room" and the
    // place inside the file goes into the reason after the file's name.
    if (!room) Fail(field.empty() ? "room" : "room." + field, reason);
    return std::move(*room);
  }
  if (!v.is_string()) Fail("room", "must be a room (an object) or the path of a room file");
  const std::string& given = v.get_ref<const std::string&>();
  if (given.empty()) Fail("room", "must be a path");
  std::filesystem::path path = given;
  // Relative paths start at the script's directory, so a script and its room file can be moved
  // together. With no directory known, the path stays relative to the working directory.
  if (path.is_relative() && !scriptDir.empty()) path = std::filesystem::path(scriptDir) / path;
  std::string text, why;
  if (!ReadRegularFile(path.lexically_normal().string(), "the room file", &text, &why))
    Fail("room", Printable(given) + ": " + why);
  JsonFault fault;
  std::optional<json> doc = ReadStrictJson(text, &fault);
  if (!doc)
    Fail("room", Printable(given) + ": " +
                     (fault.field.empty() ? "invalid JSON: " + fault.reason : fault.field + ": " + fault.reason));
  // Declared after `doc` so that its destructor runs first, while the document still exists, both
  // on return and when Fail throws.
  DismantleOnExit dismantle(*doc);
  std::optional<RoomContents> room = ParseRoom(*doc, &field, &reason);
  if (!room) Fail("room", Printable(given) + ": " + (field.empty() ? reason : field + ": " + reason));
  return std::move(*room);
}

Session Parse(const json& script, const std::string& scriptDir, const BindingCheck& check,
              const ControlCheck& controls) {
  if (!script.is_object()) Fail("", "the script must be a JSON object");
  CheckKeys(script, "", {"frameRate", "until", "store", "prefs", "device", "room", "seed", "events"});
  Session s;
  // Only checked to be a finite number here; CheckLimits enforces the range at the end of Parse.
  if (auto it = script.find("frameRate"); it != script.end())
    s.frameRate = Number(*it, "frameRate");
  if (auto it = script.find("until"); it != script.end()) {
    s.until = Number(*it, "until");
    if (*s.until < 0) Fail("until", "must not be negative");
  }
  if (auto it = script.find("store"); it != script.end()) {
    std::filesystem::path store = Text(*it, "store");
    if (store.empty()) Fail("store", "must be a path");
    if (store.is_relative() && !scriptDir.empty()) store = std::filesystem::path(scriptDir) / store;
    s.storePath = store.lexically_normal().string();
  }
  if (auto it = script.find("prefs"); it != script.end()) {
    std::string fault;
    if (!ParseStoreValues(*it, &s.prefs, &fault)) Fail("prefs", fault);
  }
  if (auto it = script.find("device"); it != script.end()) s.device = Device(*it);
  if (auto it = script.find("room"); it != script.end()) s.room = RoomOf(*it, scriptDir);
  if (auto it = script.find("seed"); it != script.end()) {
    const double seed = Number(*it, "seed");
    // The bounds are those of uint32_t, all of whose values a double holds exactly. Checking first
    // keeps the cast below defined, and the floor test refuses a seed such as 1.5 instead of
    // cutting it to 1.
    if (seed < 0 || seed > 4294967295.0 || seed != std::floor(seed))
      Fail("seed", "must be a whole number from 0 to 4294967295");
    s.seed = static_cast<uint32_t>(seed);
  }
  auto events = script.find("events");
  if (events == script.end()) Fail("events", "is required");
  if (!events->is_array()) Fail("events", "must be an array");
  // Checked before the reserve and the loop, so an oversized list costs neither memory for events
  // nor time to parse them.
  if (events->size() > kMaxEvents) Fail("events", TooManyEvents(events->size()));
  s.events.reserve(events->size());
  for (size_t i = 0; i < events->size(); ++i)
    s.events.push_back(ParseEvent((*events)[i], i, check, controls));
  // Stable, so events at the same time keep the order of the script: times 2, 1, 1 come out as
  // events 1, 2, 0.
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const SessionEvent& a, const SessionEvent& b) { return a.at < b.at; });
  // Needs the complete Session, as the limit on the last event depends on whether "until" was
  // given.
  if (std::optional<SessionError> fault = CheckLimits(s)) Fail(fault->field, fault->reason);
  return s;
}

}  // namespace

// An explicit "until" wins even if events lie beyond it. Otherwise the run ends a second after the
// latest event, so 3.5 gives 4.5, and lasts one second with no events. Taking the maximum means
// the events need not be sorted.
double Session::EffectiveUntil() const {
  if (until) return *until;
  if (events.empty()) return 1.0;
  double last = 0;
  for (const SessionEvent& e : events) last = std::max(last, e.at);
  return last + 1.0;
}

int64_t Session::Frames() const {
  // Rounds up so that a partial frame counts, less a tiny margin for floating-point error: 0.07 s
  // at 100 frames per second multiplies to 7.000000000000001, which would otherwise become 8
  // frames instead of 7.
  return FrameCount(std::ceil(EffectiveUntil() * frameRate - 1e-9));
}

// Both bounds are tested before the cast, because converting NaN or a double too large for the
// integer is undefined. NaN and negative values give 0, and large ones stop at kMaxRunFrames.
int64_t FrameCount(double x) {
  if (!(x > 0)) return 0;
  if (x >= static_cast<double>(kMaxRunFrames)) return kMaxRunFrames;
  return static_cast<int64_t>(x);
}

std::optional<SessionError> CheckLimits(const Session& s) {
  auto fault = [](std::string field, std::string reason) {
    return SessionError{"", std::move(field), std::move(reason)};
  };
  // Negated so that a NaN frame rate fails as well.
  if (!(s.frameRate >= kMinFrameRate && s.frameRate <= kMaxFrameRate))
    return fault("frameRate", "must be between 1 and 1000 frames per second");
  if (s.until) {
    if (auto why = DurationFault(*s.until)) return fault("until", *why);
  }
  if (s.events.size() > kMaxEvents) return fault("events", TooManyEvents(s.events.size()));
  const SessionEvent* last = nullptr;
  for (const SessionEvent& e : s.events) {
    const std::string path = Element("events", e.index);
    if (auto why = DurationFault(e.at)) return fault(Member(path, "at"), *why);
    if (auto why = DurationFault(e.over)) return fault(Member(path, "over"), *why);
    for (const auto& [device, target] : e.poses) {
      if (!target.position) continue;
      const float v[3] = {target.position->x, target.position->y, target.position->z};
      for (size_t i = 0; i < 3; ++i) {
        // NaN fails this comparison too, and so falls through to the fault.
        if (std::fabs(v[i]) <= kMaxPositionMetres) continue;
        return fault(Element(Member(Member(Member(path, "pose"), device), "position"), i),
                     "is more than 10000 m from the origin (positions are limited to 10 km)");
      }
    }
    // The >= makes the later entry win a tie. The list is searched in full, so a Session that was
    // never sorted is judged correctly.
    if (!last || e.at >= last->at) last = &e;
  }
  // An event can pass its own limit and still be too late: at 86399.5 the run would end at
  // 86400.5, past the day, while 86399 just fits. With "until" given, the end does not depend on
  // the events.
  if (!s.until && last && last->at + 1.0 > kMaxRunSeconds) {
    return fault(Member(Element("events", last->index), "at"),
                 "is too late: without \"until\" the run ends a second after the last event, "
                 "and a run may last at most 86400 s (a day of simulated time)");
  }
  return std::nullopt;
}

// Uses MiB only for exact multiples, so 1.5 MiB reads "1536 KiB". From 10 KiB up it rounds to the
// nearest KiB, 10752 bytes giving "11 KiB"; smaller sizes are given in bytes.
std::string SizeText(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20, kKiB = size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= 10 * kKiB) return std::to_string((bytes + kKiB / 2) / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Adds up a lower estimate of the report, `dumpBytes` plus the label for each dump, and faults at
// the first dump that passes the cap. With 1000 bytes a dump, 4-byte labels and a cap of 3000, the
// sums are 1004, 2008 and 3012, so the third is named. Reaching the cap exactly is allowed. Dumps
// are counted in the order of `s.events`, while the path uses the script index.
std::optional<SessionError> CheckReportSize(const Session& s, size_t dumpBytes, size_t maxBytes) {
  size_t total = 0, count = 0;
  for (const SessionEvent& e : s.events) {
    if (e.kind != SessionEvent::Kind::kDump) continue;
    ++count;
    total += dumpBytes + e.dump.size();
    if (total <= maxBytes) continue;
    return SessionError{
        "", Member(Element("events", e.index), "dump"),
        "is dump " + std::to_string(count) + " of the script, and with every dump of " +
            SizeText(dumpBytes) + " or more (the scene as it is built) " +
            "the report would pass its cap of " + SizeText(maxBytes) + "; take fewer dumps"};
  }
  return std::nullopt;
}

// Joins file, field and reason with ": " and skips empty parts, so a fault without a file or field
// has no stray separator.
std::string SessionError::Message() const {
  std::string out = file;
  for (const std::string* part : {&field, &reason}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ": ";
    out += *part;
  }
  // Keys and values in the parts are escaped already; this keeps the file name and anything
  // else on one printable line.
  return Printable(out, std::string::npos);
}

// Leaves the file name in the error empty, as it knows none; LoadSession fills it in. `err` may be
// null and is written only on failure. Exceptions other than Fault pass through to the caller.
std::optional<Session> ParseSession(const json& script, const std::string& scriptDir,
                                    const BindingCheck& check, SessionError* err,
                                    const ControlCheck& controls) {
  try {
    return Parse(script, scriptDir, check, controls);
  } catch (const Fault& f) {
    if (err) *err = {"", f.field, f.reason};
    return std::nullopt;
  }
}

// `text` and `why` must not be null. `text` is cleared only once the file is known to be regular,
// and after a failed read it may hold the part read so far, so use it only when this returns true.
bool ReadRegularFile(const std::string& path, const std::string& what, std::string* text,
                     std::string* why) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; only a regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = "cannot open " + what + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // Asks about the open descriptor, not the path, so the file tested is the one read even if the
  // path is replaced meanwhile. In the error branches that quote errno, the reason is built before
  // close, which could change it.
  if (::fstat(fd, &st) != 0) {
    *why = "cannot read " + what + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    *why = what + " is not a regular file";
    return false;
  }
  text->clear();
  char buf[65536];
  // Reads to the end of the file and does not rely on the size from fstat, so a file that grows or
  // shrinks meanwhile is handled. A read interrupted by a signal is tried again.
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = "cannot read " + what + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

std::optional<Session> LoadSession(const std::string& path, const BindingCheck& check,
                                   SessionError* err, const ControlCheck& controls) {
  // Every failure found before ParseSession takes over goes through here, so the file name is set
  // and a null `err` is tolerated.
  auto fail = [&](std::string field, std::string reason) {
    if (err) *err = {path, std::move(field), std::move(reason)};
    return std::nullopt;
  };
  std::string text, why;
  if (!ReadRegularFile(path, "the script", &text, &why)) return fail("", why);

  JsonFault fault;
  std::optional<json> script = ReadStrictJson(text, &fault);
  if (!script)
    return fail(fault.field, fault.field.empty() ? "invalid JSON: " + fault.reason : fault.reason);
  // As in RoomOf, declared after the document so that it acts before the document is destroyed.
  DismantleOnExit dismantle(*script);
  // A bare file name has an empty parent path, which leaves relative store and room paths relative
  // to the working directory.
  std::optional<Session> s =
      ParseSession(*script, std::filesystem::path(path).parent_path().string(), check, err,
                   controls);
  if (!s && err) err->file = path;
  return s;
}

}  // namespace hs
