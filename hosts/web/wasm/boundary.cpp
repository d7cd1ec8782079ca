// The boundary between the browser shell and the app compiled to WebAssembly.
//
// Each frame the shell writes the input into one block of floats, calls hs_step with the frame
// time, and reads back only what changed since the last frame: one JSON text of what is rare
//   {"created": [description...], "changed": [description...], "destroyed": [[slot, gen]...]}
// built from the change journal and the one description walk, and the poses as a block of
// floats read in place at hs_poses(): two 32-bit unsigned integers, the entries in the block and
// how many objects the journal reports moved, then per entry 13 floats: the object's slot and
// generation and its flags (1: rigid, its subtree moves as one with it), all three as the bits
// of 32-bit unsigned integers, then its local position (3), rotation (4) and scale (3) under
// its parent (the description's "parent"). Every object created, changed or moved has an
// entry: a renderer takes every pose from the block (a description's pose is the world one of
// the dumps) and carries a move down the object's subtree itself, so a turning tape sends one
// entry, not one for each of its marks.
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
// format. The kept measurements and the exports cross in boundary_measurements.cpp.
//
// The calls a test or a session player needs (dumps, controls, binding calls, session scripts,
// aims and picks) are in boundary_test.cpp; the page loads their JavaScript side only on the
// emulated headset.
#include "web/wasm/boundary.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/store_text.h"
#include "platform/reflection/describe.h"
#include "platform/reflection/json_writer.h"
#include "platform/services/audio.h"

// Writes the store's text where the shell keeps it; 1 when it was written.
EM_JS(int, hs_store_write, (const char* text), {
  return Module.handspanStoreWrite ? (Module.handspanStoreWrite(UTF8ToString(text)) ? 1 : 0) : 0;
});

namespace hs::web {

Host* g_host = nullptr;
std::string g_text;

const char* ErrorText(const std::string& why) {
  Value v = Value::Object();
  v.Set("error", Value::String(why));
  g_text = ToJsonText(v);
  return g_text.c_str();
}

// Scripts and calls are checked against the live scene: a scene built only for the checks
// would take the places that only the live one should hold.
BindingCheck LiveRegistryCheck() {
  return RegistryCheck([]() -> const Bindings* { return g_host ? &g_host->app->bindings : nullptr; });
}
ControlCheck LiveControlsCheck() {
  return ControlsCheck([]() -> const Engine* { return g_host ? &g_host->engine : nullptr; });
}

namespace {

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


}  // namespace
}  // namespace hs::web

using namespace hs::web;

extern "C" {

// Builds the scene on the stored text, `length` bytes at `storeText` (none: an empty store), so
// that a NUL in it is read, and refused, as the simulator reads a file. Returns an empty text,
// or why the stored text could not be read, in which case the app starts with an empty store
// and the shell keeps the text aside.
EMSCRIPTEN_KEEPALIVE const char* hs_create(const char* storeText, size_t length) {
  delete g_host;
  g_host = nullptr;
  auto store = std::make_unique<PageStore>();
  std::string fault;
  g_text.clear();
  if (storeText && length > 0 && !store->Load(std::string(storeText, length), &fault))
    g_text = fault;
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
  g_host->app->OnExport(AskForExports);
  return g_text.c_str();
}

// Starts the app's random generator (the music's first track) from `seed`; the page calls it
// after hs_create, before the first step, with a seed of the browser's cryptographic randomness
// or a session script's "seed".
EMSCRIPTEN_KEEPALIVE void hs_seed(uint32_t seed) {
  if (g_host) g_host->engine.SeedRandom(seed);
}

// The device facts the page knows: battery level (0..1, negative: unknown, left as it is), the
// device's name (null: left), reachability by its name ("none", "carrier", "lan"; null or
// another text: left), the decimal separator (null or empty: left) and whether this is a
// development build (0 or 1; negative: left), and whether the device has a battery at all (0 or
// 1; negative: left).
EMSCRIPTEN_KEEPALIVE void hs_device(double battery, const char* name, const char* network,
                                    const char* separator, int development, int hasBattery) {
  if (!g_host) return;
  hs::Device& d = g_host->engine.device();
  if (battery >= 0 && battery <= 1) d.batteryLevel = static_cast<float>(battery);
  if (name && *name) d.name = name;
  for (size_t i = 0; network && i < std::size(hs::kNetworkNames); ++i)
    if (hs::kNetworkNames[i] == network) d.network = static_cast<hs::NetworkReachability>(i);
  if (separator && *separator) d.decimalSeparator = separator;
  if (development >= 0) d.developmentBuild = development != 0;
  if (hasBattery >= 0) d.hasBattery = hasBattery != 0;
}

// Makes every write so far durable, as the platform does when the app goes to the background or
// quits (the page calls it when it is hidden); an empty text, or why the save failed.
EMSCRIPTEN_KEEPALIVE const char* hs_save() {
  g_text.clear();
  if (g_host && !g_host->engine.Store().Save()) g_text = g_host->engine.Store().LastError();
  if (g_host && !g_host->app->SaveMeasurements())
    g_text += (g_text.empty() ? "" : "; ") + g_host->engine.Measurements().LastError();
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

namespace {

// The pose entry of `o` in the block (see the top of this file).
void AppendPose(const hs::SceneObject& o, std::vector<float>& poses) {
  const hs::ObjectId id = o.Id();
  const uint32_t whole[3] = {id.slot, id.gen, o.Rigid() ? 1u : 0u};
  const hs::Vec3 p = o.LocalPosition(), s = o.LocalScale();
  const hs::Quat r = o.LocalRotation();
  float entry[kPoseFloats] = {0, 0, 0, p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z};
  std::memcpy(entry, whole, sizeof whole);  // read back as whole numbers
  poses.insert(poses.end(), entry, entry + kPoseFloats);
}

}  // namespace

// What changed since the last call (the first call: everything, as created).
EMSCRIPTEN_KEEPALIVE const char* hs_changes() {
  if (!g_host) return "{}";
  std::string& out = g_host->out;
  out.clear();
  hs::JsonWriter w(out);
  std::vector<float>& poses = g_host->poses;
  poses.assign(2, 0.0f);
  uint32_t moves = 0;
  const hs::Engine& engine = g_host->engine;
  auto describe = [&](const hs::SceneObject& o) {
    hs::DescribeObject(o, w);
    AppendPose(o, poses);
  };
  auto describeAll = [&](const std::vector<hs::ObjectId>& ids) {
    w.BeginArray();
    for (hs::ObjectId id : ids)
      if (const hs::SceneObject* o = engine.Resolve(id)) describe(*o);
    w.EndArray();
  };
  w.BeginObject();
  if (!g_host->reader) {
    g_host->reader = std::make_unique<hs::JournalReader>(g_host->engine.journal());
    w.Key("created");
    w.BeginArray();
    hs::ForEachObject(engine, describe);
    w.EndArray();
    w.Key("changed");
    describeAll({});
    w.Key("destroyed");
    describeAll({});
  } else {
    const hs::ChangeSet c = g_host->reader->Take();
    w.Key("created");
    describeAll(c.created);
    w.Key("changed");
    describeAll(c.changed);
    w.Key("destroyed");
    w.BeginArray();
    for (hs::ObjectId id : c.destroyed) hs::WriteId(w, id);
    w.EndArray();
    // An object both changed and moved has its entry already.
    std::vector<uint64_t> described;
    described.reserve(c.changed.size());
    for (hs::ObjectId id : c.changed) described.push_back(id.Key());
    std::sort(described.begin(), described.end());
    moves = static_cast<uint32_t>(c.moved.size());
    poses.reserve(poses.size() + c.moved.size() * kPoseFloats);
    for (hs::ObjectId id : c.moved)
      if (!std::binary_search(described.begin(), described.end(), id.Key()))
        if (const hs::SceneObject* o = engine.Resolve(id)) AppendPose(*o, poses);
  }
  w.EndObject();
  const uint32_t head[2] = {static_cast<uint32_t>((poses.size() - 2) / kPoseFloats), moves};
  std::memcpy(poses.data(), head, sizeof head);
  return out.c_str();
}

// The pose block of the last hs_changes.
EMSCRIPTEN_KEEPALIVE const float* hs_poses() { return g_host ? g_host->poses.data() : nullptr; }

// The page plays the audio player's clip itself: how far its playback has got since the clip was
// started, so the app's position follows what is heard.
EMSCRIPTEN_KEEPALIVE void hs_audio_elapsed(uint32_t slot, uint32_t gen, float elapsed) {
  if (!g_host) return;
  if (hs::SceneObject* o = g_host->engine.Resolve(hs::ObjectId{slot, gen}))
    if (auto* p = o->GetComponent<hs::AudioPlayer>()) p->FollowHost(elapsed);
}

}  // extern "C"
