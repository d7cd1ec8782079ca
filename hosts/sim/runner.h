// Runs the app headless on a simulated headset from a session script, and reports.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/session.h"

namespace hs {

struct App;
class Engine;

struct RunOptions {
  std::string storePath;  // overrides the script's store; empty: the script's, else memory
  std::string outDir;     // writes outDir/report.json when set
  bool realtime = false;  // pace frames to the wall clock
  std::ostream* out = nullptr;  // progress lines and the summary (stdout when null)
  std::ostream* err = nullptr;  // problems (stderr when null)
};

// Exit status: 0 after a run, 2 when the store cannot be opened, 1 on an internal failure.
int RunSession(const Session& session, const RunOptions& options);

// The binding check that refuses unknown bindings and arguments that do not fit.
BindingCheck RegistryCheck();

// The dump of the scene at this frame, as the report holds it.
nlohmann::ordered_json Dump(const App& app, const std::string& label);

// The built-in demo session.
const char* DemoSessionJson();

}  // namespace hs
