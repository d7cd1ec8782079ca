/*
 * Runs the simulator on a session, as a child command through the shell or by calling RunSession
 * in this process, and gathers exit status, both text streams and report.json into one SimRun.
 * Both ways read the report with ReadReport, so a run that wrote none gives a null one. Tests then
 * pick snapshots out of it with Dump.
 */
#include "scenario/scenario_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace hs {

namespace fs = std::filesystem;
using nlohmann::json;

const json& SimRun::Dump(const std::string& label) const {
  if (report.contains("dumps"))
    for (const auto& d : report["dumps"])
      if (d.contains("label") && d["label"] == label) return d;
  // Static, so that the reference returned for a missing label stays valid after the call.
  static const json none;
  ADD_FAILURE() << "no dump " << label;
  return none;
}

std::string DataFile(const std::string& name) { return std::string(HANDSPAN_TEST_DATA) + "/" + name; }

json ReadReport(const fs::path& dir) {
  std::ifstream in(dir / "report.json");
  return in ? json::parse(in) : json();
}

SimRun RunSimulator(const std::string& args, const fs::path& dir) {
  const fs::path out = dir / "out";
  // Without this, a report left by an earlier run in the same directory would be read as this
  // run's.
  fs::remove_all(out);
  const std::string cmd = std::string(HANDSPAN_SIM_PATH) + " " + args + " --out " + out.string() +
                          " >" + (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
  SimRun r;
  const int rc = std::system(cmd.c_str());
  // std::system returns a wait status, so the exit code has to be unpacked from it.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = Slurp(dir / "stdout");
  r.err = Slurp(dir / "stderr");
  r.report = ReadReport(out);
  return r;
}

SimRun Play(const Session& session, RunOptions options) {
  std::ostringstream said, problems;
  options.out = &said;
  options.err = &problems;
  SimRun r;
  r.status = RunSession(session, options);
  r.out = said.str();
  r.err = problems.str();
  if (!options.outDir.empty()) r.report = ReadReport(options.outDir);
  return r;
}

SimRun Play(const json& script, const std::string& scriptDir, RunOptions options) {
  SessionError error;
  std::optional<Session> session = ParseSession(script, scriptDir, nullptr, &error);
  if (!session) {
    ADD_FAILURE() << error.Message();
    return SimRun();
  }
  return Play(*session, std::move(options));
}

}  // namespace hs
