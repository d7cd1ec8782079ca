// Running the simulator on a script, as its command or in this process, and reading its report.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/session.h"
#include "scratch_dir.h"
#include "sim/runner.h"

namespace hs {

// What one run of the simulator said and reported.
struct SimRun {
  int status = -1;  // its exit status; -1 when it did not run or did not exit
  std::string out, err;
  nlohmann::json report;  // null when it wrote none

  // The dump of that label; a missing one fails the test (and reads as null).
  const nlohmann::json& Dump(const std::string& label) const;
};

// A file of tests/data.
std::string DataFile(const std::string& name);

// DIR/report.json; null when there is none.
nlohmann::json ReadReport(const std::filesystem::path& dir);

// Runs the command `handspan-sim ARGS --out DIR/out`, its output kept in DIR/stdout and
// DIR/stderr.
SimRun RunSimulator(const std::string& args, const std::filesystem::path& dir);

// Plays a session in this process, what it says and reports captured (the options' streams are
// replaced; the report is read from their outDir).
SimRun Play(const Session& session, RunOptions options);
// Plays a script whose files are read from `scriptDir`; a script refused fails the test.
SimRun Play(const nlohmann::json& script, const std::string& scriptDir, RunOptions options);

}  // namespace hs
