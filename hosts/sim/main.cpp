// handspan-sim: runs the app headless from a session script. The usage is `kUsage` below.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "app/app.h"
#include "app/clips.h"
#include "platform/reflection/json_writer.h"
#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "sim/runner.h"
#include "common/session.h"
#include "common/session_checks.h"
#include "common/strict_json.h"

namespace {

// Printed to stdout for help and to stderr for a usage error. The exit statuses it lists are a
// contract with callers, so a change to the kExit constants or to the catch blocks in main has to
// be matched here.
constexpr const char* kUsage =
    R"(usage: handspan-sim run SESSION.json [--store FILE] [--out DIR] [--max-frames N] [--realtime]
       handspan-sim demo [--store FILE] [--out DIR] [--max-frames N] [--realtime]
       handspan-sim controls
       handspan-sim clips
       handspan-sim --help

  run         replays a session script; its "store" file (or --store FILE) keeps the
              preferences, a regular file locked while the run uses it
  demo        runs the built-in demo: a first run (the notices, the tutorial walked through,
              then every tool through the menu), or, on a store that a first run has left, a
              later run that goes straight to the tools
  controls    lists every control of every panel (a JSON object a line), then every
              operation a session or a panel can call
  clips       lists every voice clip and music track (a JSON object a line: kind, name,
              text, length in seconds)

  --store FILE      the preferences file, instead of the script's "store"
  --out DIR         writes DIR/report.json with every dump and the final state
  --max-frames N    runs at most N frames (N from 1 up); the run ends normally there
  --realtime        paces the frames to the wall clock

Ctrl-C (SIGINT) or SIGTERM ends a run as a scripted crash does: writes since the last save
are lost, and the summary and the report are still written (a second one ends it at once).

Exit status: 0 the run ended and everything was written; 1 the store could not be saved or
the report not written, or an internal failure; 2 nothing ran (bad usage, a refused script,
a store that cannot be opened or is in use, a report that cannot be created); 3 out of
memory; 130 or 143 stopped by SIGINT or SIGTERM.
)";

// Zero means that no signal has come. The type is one that a signal handler may write while
// ordinary code reads it; the frame loop polls it through RunOptions::stop before each frame.
volatile std::sig_atomic_t stopSignal = 0;

// Only stores the number, because little else is allowed inside a signal handler. The run does the
// actual stopping, and derives its exit status from this number.
extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

// The first SIGINT or SIGTERM asks the run to stop; a second one ends the process at once.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND puts the default action back once a signal has been delivered, which is what lets
  // a repeated Ctrl-C kill a run that is slow to stop. SA_RESTART resumes interrupted system calls
  // where the system can, so that the first signal does not make file operations fail with EINTR.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int Help() {
  std::cout << kUsage;
  return 0;
}

// An empty problem prints the usage alone, as when the program is started without arguments.
int UsageError(const std::string& problem) {
  if (!problem.empty()) std::cerr << "handspan-sim: " << problem << "\n";
  std::cerr << kUsage;
  return hs::kExitRefused;
}

// Every control of every panel, one JSON object a line, then every binding.
int Controls() {
  // Declared before the app that is built on it, so it is destroyed after it. No frame is stepped:
  // the controls are listed as BuildApp leaves them.
  hs::Engine engine;
  auto app = hs::BuildApp(engine);
  // AppendJsonString supplies the quotes as well as the escapes, which is why the output below
  // adds none around the values.
  auto text = [](const std::string& s) {
    std::string quoted;
    hs::AppendJsonString(s, quoted);
    return quoted;
  };
  for (const hs::ControlInfo& c : hs::ListControls(engine)) {
    std::cout << "{\"path\": " << text(c.path) << ", \"kind\": " << text(c.kind)
              << ", \"binding\": " << text(c.binding) << ", \"panel\": " << text(c.panel)
              << "}\n";
  }
  for (const auto& [name, b] : app->bindings.All()) std::cout << hs::Bindings::Signature(b) << "\n";
  return 0;
}

// Every voice clip and music track of the scene, one JSON object a line.
int Clips() {
  // Needs neither an engine nor an app, unlike Controls. The view is kept in a variable so that it
  // outlives the loop over its items.
  const hs::Value clips = hs::ClipsView();
  for (const hs::Value& clip : clips.Items()) std::cout << hs::ToJsonText(clip) << "\n";
  return 0;
}

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

int Main(int argc, char** argv) {
  if (argc < 2) return UsageError("");
  const std::string cmd = argv[1];
  // Help wins wherever it stands, even as an option's value: "run a.json --out --help" prints the
  // usage and runs nothing. The scan starts at 1 because the command itself may be --help.
  for (int i = 1; i < argc; ++i) {
    if (IsHelp(argv[i])) return Help();
  }
  if (cmd == "controls") return argc == 2 ? Controls() : UsageError("controls takes no arguments");
  if (cmd == "clips") return argc == 2 ? Clips() : UsageError("clips takes no arguments");
  if (cmd != "run" && cmd != "demo") return UsageError("unknown command " + hs::Quoted(cmd));

  hs::RunOptions opt;
  opt.stop = &stopSignal;
  std::string script;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool takesValue = a == "--out" || a == "--max-frames" || a == "--store";
    // Checked once here so that the ++i in the branches below stays inside argv. The value is
    // taken as it stands, even when it begins with "--".
    if (takesValue && i + 1 >= argc) return UsageError(a + " needs a value");
    if (a == "--out") {
      opt.outDir = argv[++i];
    } else if (a == "--store") {
      opt.storePath = argv[++i];
    } else if (a == "--max-frames") {
      const std::string v = argv[++i];
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), opt.maxFrames);
      // The whole text must be consumed: "10x" parses as 10 but stops at the x and is refused. A
      // number too large for maxFrames sets ec, and "0" fails the last test.
      if (ec != std::errc() || end != v.data() + v.size() || opt.maxFrames < 1) {
        return UsageError("--max-frames needs a whole number of frames from 1 up, not " +
                          hs::Quoted(v));
      }
    } else if (a == "--realtime") {
      opt.realtime = true;
    } else if (cmd == "run" && script.empty() && a.rfind("--", 0) != 0) {
      // The first argument without a leading "--" is the script. A second one, or any for demo,
      // falls through to the unknown argument error.
      script = a;
    } else {
      return UsageError("unknown argument " + hs::Quoted(a));
    }
  }

  // Installed only once the arguments are accepted, so the listing commands keep the default
  // signal behavior.
  CatchStopSignals();
  hs::SessionError error;
  if (cmd == "run") {
    if (script.empty()) return UsageError("run needs a session script");
    std::optional<hs::Session> session =
        hs::LoadSession(script, hs::RegistryCheck(), &error, hs::ControlsCheck());
    if (!session) {
      std::cerr << "handspan-sim: " << error.Message() << "\n";
      return hs::kExitRefused;
    }
    return hs::RunSession(*session, opt);
  }
  // Both demo scripts are parsed up front because RunDemo chooses between them only after it has
  // opened the store. A fault in either one refuses the demo.
  std::optional<hs::Session> demo[2];
  const char* texts[2] = {hs::DemoSessionJson(), hs::DemoLaterRunSessionJson()};
  for (int i = 0; i < 2; ++i) {
    hs::JsonFault fault;
    std::optional<nlohmann::json> json = hs::ReadStrictJson(texts[i], &fault);
    // ParseSession fills error itself, but a syntax fault arrives in a separate JsonFault and must
    // be copied over for the message below.
    if (!json) error.reason = fault.reason;
    if (json) demo[i] = hs::ParseSession(*json, "", hs::RegistryCheck(), &error, hs::ControlsCheck());
    if (!demo[i]) {
      error.file = i ? "demo (later run)" : "demo";
      std::cerr << "handspan-sim: " << error.Message() << "\n";
      return hs::kExitRefused;
    }
  }
  return hs::RunDemo(*demo[0], *demo[1], opt);
}

}  // namespace

// Every failure ends in one line on stderr and one of the documented exit statuses.
int main(int argc, char** argv) {
  // Progress lines show as they happen, also when stdout is a file or a pipe.
  std::cout << std::unitbuf;
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught ahead of std::exception, its base class, which would otherwise take it
    // and return the wrong status. A fixed text through fputs avoids building strings when memory
    // has run out.
    std::fputs("handspan-sim: out of memory\n", stderr);
    return hs::kExitOutOfMemory;
  } catch (const std::exception& e) {
    // Building the message can itself throw, for instance for lack of memory; the fixed text then
    // stands in for it and the exit status stays the same.
    try {
      std::cerr << "handspan-sim: internal failure: " << hs::Printable(e.what(), 200) << "\n";
    } catch (...) {
      std::fputs("handspan-sim: internal failure\n", stderr);
    }
    return hs::kExitIncomplete;
  } catch (...) {
    std::fputs("handspan-sim: internal failure\n", stderr);
    return hs::kExitIncomplete;
  }
}
