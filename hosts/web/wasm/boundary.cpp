// The boundary between the browser shell and the app compiled to WebAssembly.
//
// Each frame the shell writes the input into one block of floats, calls hs_step with the frame
// time, and reads back only what changed since the last frame as one JSON text:
//   {"created": [description...], "changed": [description...],
//    "moved": [{"id", "position", "rotation", "scale"}...], "destroyed": [[slot, gen]...]}
// built from the change journal and the one description walk. A frame in which nothing changed
// gives empty lists at the cost of a look at the journal.
//
// The input block (floats): the head pose (position x y z, rotation x y z w), then per controller
// (left, right) its pose (7), the buttons that went down this frame and those held (as whole
// numbers of the virtual-button mask), then per hand its pose (7), then hand tracking (0 or 1).
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/describe.h"
#include "platform/engine.h"
#include "platform/journal.h"
#include "platform/ui.h"
#include "platform/value_json.h"

namespace {

constexpr int kInputFloats = 7 + 2 * 9 + 2 * 7 + 1;

struct Host {
  hs::Engine engine;
  std::unique_ptr<hs::App> app = hs::BuildApp(engine);
  std::unique_ptr<hs::JournalReader> reader;
  float input[kInputFloats] = {};
  std::string out;
};

Host* g_host = nullptr;

hs::Pose PoseAt(const float* f) { return {{f[0], f[1], f[2]}, hs::Quat(f[3], f[4], f[5], f[6])}; }

void AppendList(const char* name, const std::string& items, bool first, std::string& out) {
  if (!first) out += ',';
  out += '"';
  out += name;
  out += "\":[";
  out += items;
  out += ']';
}

}  // namespace

extern "C" {

// Builds the scene. The first hs_changes lists every object as created.
EMSCRIPTEN_KEEPALIVE void hs_create() {
  delete g_host;
  g_host = new Host();
}

// Where the shell writes the input block before each hs_step.
EMSCRIPTEN_KEEPALIVE float* hs_input() { return g_host ? g_host->input : nullptr; }

EMSCRIPTEN_KEEPALIVE void hs_step(double dt) {
  if (!g_host) return;
  hs::Headset& h = g_host->engine.headset();
  const float* f = g_host->input;
  h.head = PoseAt(f);
  for (int i = 0; i < 2; ++i) {
    const float* c = f + 7 + 9 * i;
    h.controllers[i].pose = PoseAt(c);
    h.controllers[i].down |= static_cast<uint32_t>(c[7]);
    h.controllers[i].held = static_cast<uint32_t>(c[8]);
  }
  for (int i = 0; i < 2; ++i) h.hands[i] = PoseAt(f + 25 + 7 * i);
  h.handTracking = f[39] != 0;
  g_host->engine.Step(dt);
}

// What changed since the last call (the first call: everything, as created).
EMSCRIPTEN_KEEPALIVE const char* hs_changes() {
  if (!g_host) return "{}";
  std::string& out = g_host->out;
  out.clear();
  std::string created, changed, moved, destroyed;
  if (!g_host->reader) {
    g_host->reader = std::make_unique<hs::JournalReader>(g_host->engine.journal());
    hs::ForEachObject(g_host->engine, [&created](const hs::SceneObject& o) {
      if (!created.empty()) created += ',';
      hs::AppendJsonText(hs::DescribeObject(o), created);
    });
  } else {
    const hs::ChangeSet c = g_host->reader->Take();
    for (hs::ObjectId id : c.created)
      if (const hs::SceneObject* o = g_host->engine.Resolve(id)) {
        if (!created.empty()) created += ',';
        hs::AppendJsonText(hs::DescribeObject(*o), created);
      }
    for (hs::ObjectId id : c.changed)
      if (const hs::SceneObject* o = g_host->engine.Resolve(id)) {
        if (!changed.empty()) changed += ',';
        hs::AppendJsonText(hs::DescribeObject(*o), changed);
      }
    for (hs::ObjectId id : c.moved)
      if (const hs::SceneObject* o = g_host->engine.Resolve(id)) {
        hs::Value pose = hs::DescribePose(*o);
        pose.Set("id", hs::IdValue(id));
        if (!moved.empty()) moved += ',';
        hs::AppendJsonText(pose, moved);
      }
    for (hs::ObjectId id : c.destroyed) {
      if (!destroyed.empty()) destroyed += ',';
      hs::AppendJsonText(hs::IdValue(id), destroyed);
    }
  }
  out += '{';
  AppendList("created", created, true, out);
  AppendList("changed", changed, false, out);
  AppendList("moved", moved, false, out);
  AppendList("destroyed", destroyed, false, out);
  out += '}';
  return out.c_str();
}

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

// Calls a binding by name with its arguments as a JSON array of booleans, numbers and texts;
// returns an empty text, or why the call was refused.
EMSCRIPTEN_KEEPALIVE const char* hs_call_bool(const char* name, int value) {
  static std::string reason;
  reason.clear();
  if (g_host) g_host->app->bindings.Call(name, {hs::Arg(value != 0)}, &reason);
  return reason.c_str();
}

}  // extern "C"
