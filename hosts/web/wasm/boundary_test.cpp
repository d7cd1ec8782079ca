// The boundary's calls for tests and the session player: the scene's dump and controls listing
// in the simulator's shapes, binding calls by name, session scripts read and checked as the
// simulator reads them, the aim of a press at a control, and colour picks. The page reaches
// them only on the emulated headset.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/aim.h"
#include "common/json_value.h"
#include "common/session.h"
#include "common/store_text.h"
#include "common/strict_json.h"
#include "platform/drawing/ui.h"
#include "platform/reflection/json_writer.h"
#include "web/wasm/boundary.h"

namespace {

hs::Value PoseValue(const hs::Pose& p) {
  hs::Value v = hs::Value::Object();
  v.Set("position", hs::Value::Vec(p.position));
  v.Set("rotation", hs::Value::Rotation(p.rotation));
  return v;
}

// A session event as the page's player takes it: poses with their rotations as quaternions.
hs::Value EventValue(const hs::SessionEvent& ev) {
  using K = hs::SessionEvent::Kind;
  hs::Value v = hs::Value::Object();
  v.Set("at", hs::Value::Number(ev.at));
  v.Set("index", hs::Value::Int(static_cast<int64_t>(ev.index)));
  auto kind = [&v](const char* k) { v.Set("kind", hs::Value::String(k)); };
  switch (ev.kind) {
    case K::kPose: {
      kind("pose");
      hs::Value poses = hs::Value::Object();
      for (const auto& [device, target] : ev.poses) {
        hs::Value t = hs::Value::Object();
        t.Set("position", target.position ? hs::Value::Vec(*target.position) : hs::Value::Null());
        t.Set("rotation", target.rotation ? hs::Value::Rotation(*target.rotation) : hs::Value::Null());
        poses.Set(device, std::move(t));
      }
      v.Set("poses", std::move(poses));
      v.Set("over", hs::Value::Number(ev.over));
      break;
    }
    case K::kPress: kind("press"); v.Set("buttons", hs::Value::Strings(ev.buttons)); break;
    case K::kCall: {
      kind("call");
      v.Set("call", hs::Value::String(ev.call));
      hs::Value args = hs::Value::Array();
      for (const nlohmann::json& a : ev.args) {  // the check let only these through
        if (a.is_boolean()) args.Push(hs::Value::Bool(a.get<bool>()));
        else if (a.is_number()) args.Push(hs::Value::Number(a.get<double>()));
        else if (a.is_string()) args.Push(hs::Value::String(a.get<std::string>()));
      }
      v.Set("args", std::move(args));
      break;
    }
    case K::kHandTracking: kind("handTracking"); v.Set("handTracking", hs::Value::Bool(ev.handTracking)); break;
    case K::kNetwork: {
      kind("network");
      v.Set("network", hs::Value::String(std::string(hs::kNetworkNames[static_cast<size_t>(ev.network)])));
      break;
    }
    case K::kDump: kind("dump"); v.Set("dump", hs::Value::String(ev.dump)); break;
    case K::kEnd:
      kind("end");
      v.Set("end", hs::Value::String(ev.end == hs::SessionEvent::End::kCrash ? "crash" : "normal"));
      break;
    case K::kClick:
    case K::kSlide:
      kind(ev.kind == K::kClick ? "click" : "slide");
      v.Set("control", hs::Value::String(ev.control));
      v.Set("with", hs::Value::String(ev.with));
      v.Set("value", hs::Value::Float(ev.value));
      break;
    case K::kPick:
      kind("pick");
      v.Set("control", hs::Value::String(ev.control));
      v.Set("color", hs::Value::Colour(ev.color));
      break;
  }
  return v;
}

}  // namespace

using namespace hs::web;

namespace {
std::optional<hs::RoomContents> g_sessionRoom;  // the room of the script hs_session read last
}  // namespace

extern "C" {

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
// the live scene (its dumps too: the report's cap holds in the page). Returns {"frameRate",
// "until", "room" (whether the script gives one), "device", "prefs", "maxReportBytes",
// "events": [...]} with every event in time order, or {"error": message}.
EMSCRIPTEN_KEEPALIVE const char* hs_session(const char* text, size_t length) {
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
    const size_t dumpBytes = dump.size();
    if (std::optional<hs::SessionError> big = hs::CheckReportSize(*s, dumpBytes))
      return ErrorText(big->Message());
  }
  g_sessionRoom = std::move(s->room);
  hs::Value v = hs::Value::Object();
  v.Set("frameRate", hs::Value::Number(s->frameRate));
  v.Set("room", hs::Value::Bool(g_sessionRoom.has_value()));
  v.Set("until", hs::Value::Number(s->EffectiveUntil()));
  v.Set("seed", s->seed ? hs::Value::Int(*s->seed) : hs::Value::Null());
  hs::Value device = hs::Value::Object();
  const hs::DeviceFacts& d = s->device;
  device.Set("network", hs::Value::String(std::string(hs::kNetworkNames[static_cast<size_t>(d.network)])));
  device.Set("handedness",
             hs::Value::String(std::string(hs::kHandednessNames[static_cast<size_t>(d.handedness)])));
  // The name and the battery only as the script states them: the page's stay otherwise.
  const nlohmann::json* stated = parsed->contains("device") ? &(*parsed)["device"] : nullptr;
  if (stated && stated->contains("battery")) device.Set("battery", hs::Value::Float(d.battery));
  if (stated && stated->contains("hasBattery")) device.Set("hasBattery", hs::Value::Bool(d.hasBattery));
  if (stated && stated->contains("name")) device.Set("name", hs::Value::String(d.name));
  device.Set("decimalSeparator", hs::Value::String(d.decimalSeparator));
  v.Set("device", std::move(device));
  // The store's values the script starts from, as the store's text holds them.
  std::vector<std::string> leftOut;
  v.Set("prefs", hs::Value::String(s->prefs.empty() ? "" : hs::StoreText(s->prefs, &leftOut)));
  v.Set("maxReportBytes", hs::Value::Number(static_cast<double>(hs::kMaxReportBytes)));
  hs::Value events = hs::Value::Array();
  for (const hs::SessionEvent& ev : s->events) events.Push(EventValue(ev));
  v.Set("events", std::move(events));
  g_text = hs::ToJsonText(v);
  return g_text.c_str();
}

// Puts the room of the script hs_session read last in place of what the headset reports (a
// script without a room changes nothing).
EMSCRIPTEN_KEEPALIVE void hs_session_room() {
  if (g_host && g_sessionRoom) g_host->engine.room().Replace(*g_sessionRoom);
}

// Applies a session script's device facts (as hs_session returned them) to the scene.
EMSCRIPTEN_KEEPALIVE void hs_session_device(const char* text) {
  if (!g_host) return;
  hs::JsonFault fault;
  std::optional<nlohmann::json> parsed = hs::ReadStrictJson(text ? text : "", &fault);
  if (!parsed) return;
  nlohmann::json script = nlohmann::json::object();
  script["device"] = *parsed;
  script["events"] = nlohmann::json::array();
  hs::SessionError err;
  std::optional<hs::Session> s = hs::ParseSession(script, "", nullptr, &err);
  if (!s) return;
  // The device's name and its battery stay the page's unless the script states them.
  const hs::Device& page = g_host->engine.device();
  if (!parsed->contains("name")) s->device.name = page.name;
  if (!parsed->contains("battery")) s->device.battery = page.batteryLevel;
  if (!parsed->contains("hasBattery")) s->device.hasBattery = page.hasBattery;
  hs::ApplyDeviceFacts(s->device, g_host->engine);
}

// Where the controller of `with` ("left", "right"; empty: the dominant hand) goes to press the
// control at `path` (a slider: at `value` when `slide`): {"hand", "position", "rotation"} in the
// app's frame, or {"error"}.
EMSCRIPTEN_KEEPALIVE const char* hs_aim(const char* path, const char* with, int slide,
                                        double value) {
  if (!g_host) return ErrorText("no scene");
  hs::SessionEvent ev;
  ev.kind = slide ? hs::SessionEvent::Kind::kSlide : hs::SessionEvent::Kind::kClick;
  ev.control = path ? path : "";
  ev.with = with ? with : "";
  ev.value = static_cast<float>(value);
  std::string why;
  std::optional<hs::Aim> aim = hs::AimAt(*g_host->app, ev, &why);
  if (!aim) return ErrorText(why);
  hs::Value v = PoseValue(aim->controller);
  v.Set("hand", hs::Value::String(aim->hand == hs::Hand::Right ? "right" : "left"));
  g_text = hs::ToJsonText(v);
  return g_text.c_str();
}

// After the frame of a press aimed at `path` with `hand`: an empty text when the press landed on
// the control, else why not.
EMSCRIPTEN_KEEPALIVE const char* hs_missed(const char* path, const char* hand) {
  g_text.clear();
  if (!g_host) return "no scene";
  const hs::Hand h = hand && std::string(hand) == "left" ? hs::Hand::Left : hs::Hand::Right;
  g_text = hs::WhyMissed(hs::PointerOf(*g_host->app, h), hs::ControlAt(*g_host->app, path ? path : ""), h);
  return g_text.c_str();
}

// Picks a colour on the colour picker at `path`; an empty text, or why not.
EMSCRIPTEN_KEEPALIVE const char* hs_pick(const char* path, float r, float g, float b, float a) {
  g_text.clear();
  if (!g_host) return "no scene";
  if (!hs::PickAt(*g_host->app, path ? path : "", hs::Color(r, g, b, a)))
    g_text = std::string(path ? path : "") + ": the colour picker is gone";
  return g_text.c_str();
}

}  // extern "C"
