// Runs the app headless on a simulated headset from a session script, and reports.
#pragma once

#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/session.h"

namespace hs {

class Engine;

struct RunOptions {
  std::string storePath;  // overrides the script's store; empty: the script's, else memory
  std::string outDir;     // writes outDir/report.json when set; no dump is built otherwise
  bool realtime = false;  // pace frames to the wall clock
  int64_t maxFrames = 0;  // run at most this many frames, ending normally there; 0: no limit
  size_t maxReportBytes = kMaxReportBytes;  // what the report's dumps may take at most
  // Read before every frame: a signal number there ends the run as a crash does (writes since
  // the last save are lost); the summary and the report are still written.
  const volatile std::sig_atomic_t* stop = nullptr;
  std::ostream* out = nullptr;  // progress lines and the summary (stdout when null)
  std::ostream* err = nullptr;  // problems (stderr when null)
};

// Exit statuses of the simulator.
constexpr int kExitDone = 0;        // the run ended (normally, by a scripted crash or at the
                                    // frame limit) and everything was written
constexpr int kExitIncomplete = 1;  // the store could not be saved or the report not written
                                    // (or not every dump, past the report's cap), or an
                                    // internal failure
constexpr int kExitRefused = 2;     // nothing ran: bad usage, a refused script, a store that
                                    // cannot be opened, a report that cannot be created
constexpr int kExitOutOfMemory = 3;
constexpr int kExitSignalBase = 128;  // + N: signal N stopped the run (130 SIGINT, 143 SIGTERM)

// Runs the session; one of the exit statuses above.
int RunSession(const Session& session, const RunOptions& options);

// The built-in demo: a first run on a store in which no tutorial has been done (the notices, the
// tutorial walked through, then every tool through the menu), and the session of a later run
// (the tools at once), which the demo plays instead on a store that a first run has left.
const char* DemoSessionJson();
const char* DemoLaterRunSessionJson();
// Runs `firstRun`, or `laterRun` when the store holds "tutorialComplete"; as RunSession.
int RunDemo(const Session& firstRun, const Session& laterRun, const RunOptions& options);

}  // namespace hs
