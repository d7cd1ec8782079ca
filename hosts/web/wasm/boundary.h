// What the two halves of the WebAssembly boundary share: the one scene the page runs, and the
// text the calls that need none return.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/session_checks.h"
#include "platform/core/engine.h"
#include "platform/core/journal.h"
#include "platform/services/measurement_store.h"
#include "platform/services/pref_store.h"

namespace hs::web {

constexpr int kControllerFloats = 16;
constexpr int kInputFloats = 7 + 2 * kControllerFloats + 2 * 7 + 1;
constexpr int kPoseFloats = 13;

// The kept measurements behind the shell's localStorage entry (boundary_measurements.cpp): the
// value the shell handed over, and every save written back through the shell.
class PageMeasurementStore : public MeasurementStore {
 public:
  Value Load() override;
  bool Save(const Value& v) override;
  Value kept;
};
// Asks the shell for the measurements' export files.
void AskForExports();

struct Host {
  explicit Host(std::unique_ptr<PrefStore> store) : engine(std::move(store)) {
    auto m = std::make_unique<PageMeasurementStore>();
    kept = m.get();
    engine.SetMeasurementStore(std::move(m));
  }
  Engine engine;
  PageMeasurementStore* kept;  // the engine's
  std::unique_ptr<App> app;
  std::unique_ptr<JournalReader> reader;
  float input[kInputFloats] = {};
  std::string out;
  std::vector<float> poses;  // the pose block of the last hs_changes (see boundary.cpp)
};

extern Host* g_host;
extern std::string g_text;  // the text returned by the calls that do not need a scene

// A pose of 7 floats (position, rotation) in the app's frame.
inline Pose PoseAt(const float* f) { return {{f[0], f[1], f[2]}, Quat(f[3], f[4], f[5], f[6])}; }

// {"error": why}, in g_text.
const char* ErrorText(const std::string& why);

// Scripts and calls are checked against the live scene: a scene built only for the checks
// would take the places that only the live one should hold.
BindingCheck LiveRegistryCheck();
ControlCheck LiveControlsCheck();

}  // namespace hs::web
