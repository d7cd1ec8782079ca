// The boundary between the browser shell and the app compiled to WebAssembly.
//
// Each frame the shell writes the input into one block of floats, calls hs_step with the frame
// time, and reads back only what changed since the last frame: one JSON text of what is rare
//   {"created": [description...], "changed": [description...], "destroyed": [[slot, gen]...]}
// built from the change journal and the one description walk, and the moves, which are many
// (a stretched tape moves every mark each frame), as a block of floats read in place:
//   hs_moved_count() entries at hs_moved(), 12 floats each: slot and generation (the bits of two
//   32-bit unsigned integers), world position (3), rotation (4), lossy scale (3) — the pose
//   members of a description.
// A frame in which nothing changed gives empty lists at the cost of a look at the journal.
//
// The input block (floats, in the app's frame: left-handed, y up, +z forward):
//   0   the head pose (position x y z, rotation x y z w)
//   7   per controller (left, right; 16 floats each): its grip pose (7), the buttons that went
//       down this frame and those held (whole numbers of the virtual-button mask), then the
//       pointing pose in the grip's frame (7)
//   39  per hand its wrist pose (7)
//   53  hand tracking (0 or 1)
//
// The store: the shell hands the stored text to hs_create; every save of the app calls the
// shell's `Module.handspanStoreWrite(text)` with the whole new text, in the simulator's file
// format.
#include <emscripten/emscripten.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/aim.h"
#include "common/json_value.h"
#include "common/session.h"
#include "common/session_checks.h"
#include "common/store_text.h"
#include "common/strict_json.h"
#include "platform/services/audio.h"
#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/drawing/ui.h"
#include "platform/reflection/value_json.h"

// Writes the store's text where the shell keeps it; 1 when it was written.
EM_JS(int, hs_store_write, (const char* text), {
  return Module.handspanStoreWrite ? (Module.handspanStoreWrite(UTF8ToString(text)) ? 1 : 0) : 0;
});

namespace {

constexpr int kControllerFloats = 16;
constexpr int kInputFloats = 7 + 2 * kControllerFloats + 2 * 7 + 1;
constexpr int kMovedFloats = 12;

// The preference store behind localStorage: the values live here, the text in the page.
class PageStore : public hs::PrefStore {
 public:
  // Takes the stored text; false with the fault when it cannot be read (the store stays empty).
  bool Load(const std::string& text, std::string* fault) {
    return hs::ParseStoreText(text, &values_, fault);
  }
  bool Save() override {
    std::vector<std::string> leftOut;
    const std::string text = hs::StoreText(values_, &leftOut);
    if (!hs_store_write(text.c_str())) {
      lastError_ = "the page's storage refused the write (full or not allowed)";
      return false;
    }
    lastError_.clear();
    for (const std::string& l : leftOut) lastError_ += (lastError_.empty() ? "left out " : ", ") + l;
    return leftOut.empty();
  }
};

struct Host {
  explicit Host(std::unique_ptr<hs::PrefStore> store) : engine(std::move(store)) {}
  hs::Engine engine;
  std::unique_ptr<hs::App> app;
  std::unique_ptr<hs::JournalReader> reader;
  float input[kInputFloats] = {};
  std::string out;
  std::vector<float> moved;  // kMovedFloats a moved object
};

Host* g_host = nullptr;
std::string g_text;  // the text returned by the calls that do not need a scene

hs::Pose PoseAt(const float* f) { return {{f[0], f[1], f[2]}, hs::Quat(f[3], f[4], f[5], f[6])}; }

void AppendList(const char* name, const std::string& items, bool first, std::string& out) {
  if (!first) out += ',';
  out += '"';
  out += name;
  out += "\":[";
  out += items;
  out += ']';
}

hs::Value PoseValue(const hs::Pose& p) {
  hs::Value v = hs::Value::Object();
  v.Set("position", hs::Value::Vec(p.position));
  v.Set("rotation", hs::Value::Rotation(p.rotation));
  return v;
}

const char* ErrorText(const std::string& why) {
  hs::Value v = hs::Value::Object();
  v.Set("error", hs::Value::String(why));
  g_text = hs::ToJsonText(v);
  return g_text.c_str();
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
      const char* n = ev.network == hs::DeviceFacts::Network::kNone      ? "none"
                      : ev.network == hs::DeviceFacts::Network::kCarrier ? "carrier"
                                                                         : "lan";
      v.Set("network", hs::Value::String(n));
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

// Scripts and calls are checked against the live scene: a scene built only for the checks
// would take the places that only the live one should hold.
hs::BindingCheck LiveRegistryCheck() {
  return hs::RegistryCheck([]() -> const hs::Bindings* { return g_host ? &g_host->app->bindings : nullptr; });
}
hs::ControlCheck LiveControlsCheck() {
  return hs::ControlsCheck([]() -> const hs::Engine* { return g_host ? &g_host->engine : nullptr; });
}

}  // namespace

extern "C" {

// Builds the scene on the stored text (null or empty: an empty store). Returns an empty text,
// or why the stored text could not be read, in which case the app starts with an empty store
// and the shell keeps the text aside.
EMSCRIPTEN_KEEPALIVE const char* hs_create(const char* storeText) {
  delete g_host;
  g_host = nullptr;
  auto store = std::make_unique<PageStore>();
  std::string fault;
  g_text.clear();
  if (storeText && *storeText && !store->Load(storeText, &fault)) g_text = fault;
  g_host = new Host(std::move(store));
  hs::Headset& h = g_host->engine.headset();
  // A page cannot read the dominant hand set on the headset.
  h.dominantHand = hs::Handedness::None;
  hs::Device& d = g_host->engine.device();
  d.name = "Web Browser";
  if (!g_text.empty()) d.log.Write("the stored preferences could not be read (" + g_text + "); starting empty");
  // The input block starts at the headset's resting poses.
  auto put = [](float* f, const hs::Pose& p) {
    const float v[7] = {p.position.x, p.position.y, p.position.z, p.rotation.x,
                        p.rotation.y, p.rotation.z, p.rotation.w};
    for (int i = 0; i < 7; ++i) f[i] = v[i];
  };
  put(g_host->input, h.head);
  for (int i = 0; i < 2; ++i) {
    float* c = g_host->input + 7 + kControllerFloats * i;
    put(c, h.controllers[i].pose);
    put(c + 9, h.controllers[i].rayOffset);
    put(g_host->input + 39 + 7 * i, h.hands[i]);
  }
  g_host->app = hs::BuildApp(g_host->engine);
  return g_text.c_str();
}

// Starts the app's random generator (the music's first track) from `seed`; the page calls it
// after hs_create, before the first step, with a seed of the browser's cryptographic randomness
// or a session script's "seed".
EMSCRIPTEN_KEEPALIVE void hs_seed(uint32_t seed) {
  if (g_host) g_host->engine.SeedRandom(seed);
}

// The device facts the page knows: battery level (0..1, negative: unknown, left as it is), the
// device's name (null: left), reachability (0 none, 1 carrier, 2 local network; negative: left)
// and the decimal separator (null or empty: left).
EMSCRIPTEN_KEEPALIVE void hs_device(double battery, const char* name, int network,
                                    const char* separator) {
  if (!g_host) return;
  hs::Device& d = g_host->engine.device();
  if (battery >= 0 && battery <= 1) d.batteryLevel = static_cast<float>(battery);
  if (name && *name) d.name = name;
  if (network == 0) d.network = hs::NetworkReachability::NotReachable;
  if (network == 1) d.network = hs::NetworkReachability::ViaCarrier;
  if (network == 2) d.network = hs::NetworkReachability::ViaLocalAreaNetwork;
  if (separator && *separator) d.decimalSeparator = separator;
}

// Makes every write so far durable, as the platform does when the app goes to the background or
// quits (the page calls it when it is hidden); an empty text, or why the save failed.
EMSCRIPTEN_KEEPALIVE const char* hs_save() {
  g_text.clear();
  if (g_host && !g_host->engine.Store().Save()) g_text = g_host->engine.Store().LastError();
  return g_text.c_str();
}

// Where the shell writes the input block before each hs_step.
EMSCRIPTEN_KEEPALIVE float* hs_input() { return g_host ? g_host->input : nullptr; }

EMSCRIPTEN_KEEPALIVE void hs_step(double dt) {
  if (!g_host) return;
  hs::Headset& h = g_host->engine.headset();
  const float* f = g_host->input;
  h.head = PoseAt(f);
  for (int i = 0; i < 2; ++i) {
    const float* c = f + 7 + kControllerFloats * i;
    h.controllers[i].pose = PoseAt(c);
    h.controllers[i].down |= static_cast<uint32_t>(c[7]);
    h.controllers[i].held = static_cast<uint32_t>(c[8]);
    h.controllers[i].rayOffset = PoseAt(c + 9);
  }
  for (int i = 0; i < 2; ++i) h.hands[i] = PoseAt(f + 39 + 7 * i);
  h.handTracking = f[53] != 0;
  g_host->engine.Step(dt);
}

// What changed since the last call (the first call: everything, as created).
EMSCRIPTEN_KEEPALIVE const char* hs_changes() {
  if (!g_host) return "{}";
  std::string& out = g_host->out;
  out.clear();
  std::string created, changed, destroyed;
  std::vector<float>& moved = g_host->moved;
  moved.clear();
  auto describe = [](const hs::SceneObject& o, std::string& list) {
    if (!list.empty()) list += ',';
    hs::AppendJsonText(hs::DescribeObject(o), list);
  };
  if (!g_host->reader) {
    g_host->reader = std::make_unique<hs::JournalReader>(g_host->engine.journal());
    hs::ForEachObject(g_host->engine, [&](const hs::SceneObject& o) { describe(o, created); });
  } else {
    const hs::ChangeSet c = g_host->reader->Take();
    for (hs::ObjectId id : c.created)
      if (const hs::SceneObject* o = g_host->engine.Resolve(id)) describe(*o, created);
    for (hs::ObjectId id : c.changed)
      if (const hs::SceneObject* o = g_host->engine.Resolve(id)) describe(*o, changed);
    moved.reserve(c.moved.size() * kMovedFloats);
    for (hs::ObjectId id : c.moved)
      if (const hs::SceneObject* o = g_host->engine.Resolve(id)) {
        const hs::Vec3 p = o->Position(), s = o->LossyScale();
        const hs::Quat r = o->Rotation();
        float entry[kMovedFloats] = {0, 0, p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
        std::memcpy(&entry[0], &id.slot, sizeof(float));  // read back as whole numbers
        std::memcpy(&entry[1], &id.gen, sizeof(float));
        moved.insert(moved.end(), entry, entry + kMovedFloats);
      }
    for (hs::ObjectId id : c.destroyed) {
      if (!destroyed.empty()) destroyed += ',';
      hs::AppendJsonText(hs::IdValue(id), destroyed);
    }
  }
  out += '{';
  AppendList("created", created, true, out);
  AppendList("changed", changed, false, out);
  AppendList("destroyed", destroyed, false, out);
  out += '}';
  return out.c_str();
}

// The moves of the last hs_changes: how many, and where their floats are.
EMSCRIPTEN_KEEPALIVE int hs_moved_count() {
  return g_host ? static_cast<int>(g_host->moved.size() / kMovedFloats) : 0;
}
EMSCRIPTEN_KEEPALIVE const float* hs_moved() { return g_host ? g_host->moved.data() : nullptr; }

// The scene at this frame in the simulator's dump shape, as JSON text.
EMSCRIPTEN_KEEPALIVE const char* hs_dump(const char* label) {
  if (!g_host) return "null";
  g_host->out = hs::ToJsonText(hs::DumpView(*g_host->app, label ? label : ""));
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

// Reads and checks a session script as the simulator does. Returns {"frameRate", "until",
// "device", "events": [...]} with every event in time order, or {"error": message}.
EMSCRIPTEN_KEEPALIVE const char* hs_session(const char* text) {
  hs::JsonFault fault;
  std::optional<nlohmann::json> parsed = hs::ReadStrictJson(text ? text : "", &fault);
  if (!parsed)
    return ErrorText(fault.field.empty() ? "invalid JSON: " + fault.reason
                                         : "the key " + fault.field + " " + fault.reason);
  hs::SessionError err;
  std::optional<hs::Session> s =
      hs::ParseSession(*parsed, "", LiveRegistryCheck(), &err, LiveControlsCheck());
  if (!s) return ErrorText(err.Message());
  hs::Value v = hs::Value::Object();
  v.Set("frameRate", hs::Value::Number(s->frameRate));
  v.Set("until", hs::Value::Number(s->EffectiveUntil()));
  v.Set("seed", s->seed ? hs::Value::Int(*s->seed) : hs::Value::Null());
  hs::Value device = hs::Value::Object();
  using N = hs::DeviceFacts::Network;
  using H = hs::DeviceFacts::Handedness;
  const hs::DeviceFacts& d = s->device;
  device.Set("network", hs::Value::String(d.network == N::kNone      ? "none"
                                          : d.network == N::kCarrier ? "carrier"
                                                                     : "lan"));
  device.Set("handedness", hs::Value::String(d.handedness == H::kRight  ? "right"
                                             : d.handedness == H::kLeft ? "left"
                                                                        : "none"));
  device.Set("battery", hs::Value::Float(d.battery));
  device.Set("name", hs::Value::String(d.name));
  device.Set("decimalSeparator", hs::Value::String(d.decimalSeparator));
  v.Set("device", std::move(device));
  // The store's values the script starts from, as the store's text holds them.
  std::vector<std::string> leftOut;
  v.Set("prefs", hs::Value::String(s->prefs.empty() ? "" : hs::StoreText(s->prefs, &leftOut)));
  hs::Value events = hs::Value::Array();
  for (const hs::SessionEvent& ev : s->events) events.Push(EventValue(ev));
  v.Set("events", std::move(events));
  g_text = hs::ToJsonText(v);
  return g_text.c_str();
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
  if (s) hs::ApplyDeviceFacts(s->device, g_host->engine);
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

// The page plays the audio player's clip itself: how far its playback has got since the clip was
// started, so the app's position follows what is heard.
EMSCRIPTEN_KEEPALIVE void hs_audio_elapsed(uint32_t slot, uint32_t gen, float elapsed) {
  if (!g_host) return;
  if (hs::SceneObject* o = g_host->engine.Resolve(hs::ObjectId{slot, gen}))
    if (auto* p = o->GetComponent<hs::AudioPlayer>()) p->FollowHost(elapsed);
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
