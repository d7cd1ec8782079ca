// The boundary's calls for tests and the session player: the scene's dump and controls listing
// in the simulator's shapes, binding calls by name, and the simulator's session player driving
// the emulated headset. The page reaches them only on the emulated headset.
//
// A session plays in four calls: hs_session reads and checks the script; hs_play_begin (after
// the page has started the app anew on the script's store values, if it states them) puts the
// script's device facts and room in place; then, every frame, hs_play_before (after the shell
// has read the frame's WebXR input, before the step) and hs_play_after (after the step). What the
// player sets on the devices comes back from both as commands for the emulator, which the page
// applies as they come:
//   ["pose", device, [x, y, z], [x, y, z, w]]  a device ("head", "left", "right", "leftHand",
//                                              "rightHand") at a pose in the app's frame
//   ["button", hand, mask, down]               a button (one virtual-button mask) down (1) or up
//   ["handTracking", on]                       tracked hands instead of controllers, or back
// The calls, picks, network changes and dumps act on the app here.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_value.h"
#include "common/player.h"
#include "common/session.h"
#include "common/store_text.h"
#include "common/strict_json.h"
#include "platform/drawing/ui.h"
#include "platform/reflection/json_writer.h"
#include "web/wasm/boundary.h"

namespace {

using namespace hs::web;

// The emulated headset: what the player sets becomes commands for the page.
class PageHeadset : public hs::PlayedHeadset {
 public:
  void Put(hs::PoseDevice device, const hs::Pose& pose) override {
    hs::Value c = Command("pose");
    c.Push(hs::Value::String(std::string(hs::kPoseDeviceNames[static_cast<size_t>(device)])));
    c.Push(hs::Value::Vec(pose.position));
    c.Push(hs::Value::Rotation(pose.rotation));
    commands_.Push(std::move(c));
  }
  void Press(hs::Hand hand, uint32_t button) override { Button(hand, button, true); }
  void Hold(hs::Hand hand, uint32_t button) override { Button(hand, button, true); }
  void Release(hs::Hand hand, uint32_t button) override { Button(hand, button, false); }
  void SetHandTracking(bool on) override {
    hs::Value c = Command("handTracking");
    c.Push(hs::Value::Bool(on));
    commands_.Push(std::move(c));
  }
  // The input block the shell wrote for the step about to run: the buttons WebXR shows held.
  bool SeenDown(hs::Hand hand, uint32_t button) const override {
    if (!g_host) return false;
    const float* c = g_host->input + 7 + kControllerFloats * static_cast<int>(hand);
    return (static_cast<uint32_t>(c[8]) & button) != 0;
  }
  // The commands since the last call, as JSON.
  hs::Value Take() { return std::exchange(commands_, hs::Value::Array()); }

 private:
  static hs::Value Command(const char* what) {
    hs::Value c = hs::Value::Array();
    c.Push(hs::Value::String(what));
    return c;
  }
  void Button(hs::Hand hand, uint32_t button, bool down) {
    hs::Value c = Command("button");
    c.Push(hs::Value::String(hand == hs::Hand::Left ? "left" : "right"));
    c.Push(hs::Value::Int(button));
    c.Push(hs::Value::Int(down ? 1 : 0));
    commands_.Push(std::move(c));
  }
  hs::Value commands_ = hs::Value::Array();
};

// The report of a session played on the page, as the page's play() returns it: {"dumps",
// "final", "log"}; the log has the player's warnings and the app's log lines each dump took.
class PageReport : public hs::DumpSink {
 public:
  bool AddDump(const std::function<void(hs::ValueSink&)>& write) override {
    std::string text = Dump(write);
    if (bytes_ + text.size() > hs::kMaxReportBytes) return false;
    bytes_ += text.size();
    dumps_.push_back(std::move(text));
    return true;
  }
  size_t MaxDumpBytes() const override { return hs::kMaxReportBytes; }
  void Line(const std::string& line) { log_.push_back(line); }
  // The report with `final`, the last dump.
  std::string Text(const std::function<void(hs::ValueSink&)>& final) {
    const std::string last = Dump(final);
    std::string out = "{\"dumps\": [";
    for (size_t i = 0; i < dumps_.size(); ++i) out += (i ? "," : "") + dumps_[i];
    out += "], \"final\": " + last + ", \"log\": ";
    hs::JsonWriter w(out);
    w.BeginArray();
    for (const std::string& line : log_) w.String(line);
    w.EndArray();
    return out + "}";
  }

 private:
  // A dump's text; the app's log lines it takes join the report's log.
  std::string Dump(const std::function<void(hs::ValueSink&)>& write) {
    hs::DebugLog& log = g_host->engine.device().log;
    const size_t from = log.Taken();
    std::string text;
    hs::JsonWriter w(text);
    write(w);
    for (size_t i = from; i < log.Taken(); ++i) log_.push_back(log.Lines()[i]);
    return text;
  }
  std::vector<std::string> dumps_, log_;
  size_t bytes_ = 0;
};

// A session being played on the page.
struct PagePlay {
  PagePlay(hs::Session s, const hs::DevicePoses& start)
      : session(std::move(s)),
        player(*g_host->app, session, headset, /*latency=*/1, start, &report,
               [this](const std::string& line) { report.Line(line); }) {}
  hs::Session session;
  PageHeadset headset;
  PageReport report;
  hs::Player player;
};

std::optional<hs::Session> g_session;  // the script hs_session read last
std::unique_ptr<PagePlay> g_play;
bool g_played = false;  // whether a session has played on this page

}  // namespace

extern "C" {

const char* hs_save();  // boundary.cpp

// The scene at this frame in the simulator's dump shape, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* hs_dump(const char* label) {
  if (!g_host) return "null";
  g_host->out.clear();
  hs::JsonWriter w(g_host->out);
  hs::WriteDump(*g_host->app, label ? label : "", w);
  return g_host->out.c_str();
}

// Every control: [{"path", "kind", "binding", "panel"}...], as the simulator lists them.
EMSCRIPTEN_KEEPALIVE const char* hs_controls() {
  if (!g_host) return "[]";
  hs::Value list = hs::Value::Array();
  for (const hs::ControlInfo& c : hs::ListControls(g_host->engine)) {
    hs::Value v = hs::Value::Object();
    v.Set("path", hs::Value::String(c.path));
    v.Set("kind", hs::Value::String(c.kind));
    v.Set("binding", hs::Value::String(c.binding));
    v.Set("panel", hs::Value::String(c.panel));
    list.Push(std::move(v));
  }
  g_host->out = hs::ToJsonText(list);
  return g_host->out.c_str();
}

// Calls a binding by name with its arguments as a JSON array of booleans, numbers and texts,
// checked as a session script's calls are; returns an empty text, or why the call was refused.
EMSCRIPTEN_KEEPALIVE const char* hs_call(const char* name, const char* argsJson) {
  g_text.clear();
  if (!g_host) return "no scene";
  hs::JsonFault fault;
  std::optional<nlohmann::json> parsed = hs::ReadStrictJson(argsJson ? argsJson : "[]", &fault);
  if (!parsed || !parsed->is_array()) {
    g_text = "the arguments are not a JSON array";
    return g_text.c_str();
  }
  const std::vector<nlohmann::json> args(parsed->begin(), parsed->end());
  if (!LiveRegistryCheck()(name, args, &g_text)) return g_text.c_str();
  std::optional<std::vector<hs::Arg>> converted = hs::ArgsFromJson(args);
  if (converted) g_host->app->bindings.Call(name, *converted, &g_text);
  return g_text.c_str();
}

// Reads and checks a session script, `length` bytes at `text`, as the simulator does, against
// the live scene (its dumps too: the report's cap holds in the page), and keeps it for
// hs_play_begin. Returns what the page needs to know before the session begins: {"prefs" (the
// store's values the script starts from, as the store's text holds them; "" for none), "seed"
// (or null), "room" (whether the script gives one)}, or {"error": message}.
EMSCRIPTEN_KEEPALIVE const char* hs_session(const char* text, size_t length) {
  g_session.reset();
  hs::JsonFault fault;
  std::optional<nlohmann::json> parsed =
      hs::ReadStrictJson(text ? std::string_view(text, length) : std::string_view(), &fault);
  if (!parsed)
    return ErrorText(fault.field.empty() ? "invalid JSON: " + fault.reason
                                         : "the key " + fault.field + " " + fault.reason);
  hs::SessionError err;
  std::optional<hs::Session> s =
      hs::ParseSession(*parsed, "", LiveRegistryCheck(), &err, LiveControlsCheck());
  if (!s) return ErrorText(err.Message());
  if (g_host) {
    std::string dump;
    hs::JsonWriter w(dump);
    hs::WriteDump(*g_host->app, "", w);
    if (std::optional<hs::SessionError> big = hs::CheckReportSize(*s, dump.size()))
      return ErrorText(big->Message());
  }
  // The page's controllers point where the browser's WebXR says they do.
  if (s->device.rayOffset[0] || s->device.rayOffset[1])
    return ErrorText("device.rayOffset: the page takes each controller's pointing pose from "
                     "WebXR; a script's offset plays in the simulator only");
  hs::Value v = hs::Value::Object();
  std::vector<std::string> leftOut;
  v.Set("prefs", hs::Value::String(s->prefs.empty() ? "" : hs::StoreText(s->prefs, &leftOut)));
  v.Set("seed", s->seed ? hs::Value::Int(*s->seed) : hs::Value::Null());
  v.Set("room", hs::Value::Bool(s->room.has_value()));
  g_session = std::move(s);
  g_text = hs::ToJsonText(v);
  return g_text.c_str();
}

// Begins to play the script hs_session read last on the scene: its device facts, and its room
// in place of what the headset reports. The devices start where the headset rests for the first
// session of the page and for one that starts the app anew on its store values, else where the
// last session left them. An empty text, or why not.
EMSCRIPTEN_KEEPALIVE const char* hs_play_begin() {
  g_text.clear();
  if (!g_host || !g_session) return "no session to play";
  hs::ApplyDeviceFacts(g_session->device, g_host->engine);
  if (g_session->room) g_host->engine.room().Replace(*g_session->room);
  const bool goOn = g_played && g_session->prefs.empty();
  g_played = true;
  g_play = std::make_unique<PagePlay>(std::move(*g_session), goOn ? hs::PosesOf(g_host->engine.headset())
                                                                  : hs::RestingPoses());
  g_session.reset();
  return g_text.c_str();
}

// Before the step of a frame `dt` seconds long: the commands for the emulated devices.
EMSCRIPTEN_KEEPALIVE const char* hs_play_before(double dt) {
  if (!g_play) return "[]";
  g_play->player.Before(dt * g_play->session.frameRate);
  g_text = hs::ToJsonText(g_play->headset.Take());
  return g_text.c_str();
}

// After the step: an empty text while the session goes on; once it is over (an end event, or
// played out to its "until"), {"commands": [...], "report": {"dumps", "final", "log"}} with the
// commands that let go of what it held.
EMSCRIPTEN_KEEPALIVE const char* hs_play_after() {
  g_text.clear();
  if (!g_play) return g_text.c_str();
  hs::Player& player = g_play->player;
  player.After();
  const std::optional<hs::SessionEvent::End> end = player.Ended();
  if (!end && !player.Done()) return g_text.c_str();
  player.TakeDumps(/*all=*/true);
  player.LetGo();
  const bool crash = end == hs::SessionEvent::End::kCrash;
  // A normal end makes every write durable, as the platform does when the app quits.
  if (!crash)
    if (const std::string why = hs_save(); !why.empty())
      g_play->report.Line("the store could not be saved: " + why);
  const std::string report = g_play->report.Text(
      [crash](hs::ValueSink& sink) { hs::WriteDump(*g_host->app, crash ? "crash" : "final", sink); });
  g_text = "{\"commands\": " + hs::ToJsonText(g_play->headset.Take()) + ", \"report\": " + report + "}";
  g_play.reset();
  return g_text.c_str();
}

// The script time of the session playing (0: none).
EMSCRIPTEN_KEEPALIVE double hs_play_time() { return g_play ? g_play->player.Time() : 0; }

// Gives up the session playing (the page's XR session ended under it).
EMSCRIPTEN_KEEPALIVE void hs_play_stop() { g_play.reset(); }

}  // extern "C"
