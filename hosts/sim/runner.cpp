#include "sim/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "platform/services/audio.h"
#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "sim/file_store.h"
#include "common/aim.h"
#include "common/json_value.h"
#include "common/session_checks.h"
#include "sim/gestures.h"
#include "sim/report_file.h"
#include "sim/reporter.h"
#include "common/strict_json.h"

namespace hs {

namespace {


// The most frames a run within the session limits can have (a day at the highest frame rate).
constexpr int64_t kMaxFrames = static_cast<int64_t>(kMaxRunSeconds * kMaxFrameRate);

Hand HandOf(const std::string& device) { return device.rfind("left", 0) == 0 ? Hand::Left : Hand::Right; }

uint32_t MaskOf(const std::string& button) {
  std::string b = button.substr(button.find('.') + 1);
  if (b == "trigger") return kPrimaryIndexTrigger;
  if (b == "grip") return kPrimaryHandTrigger;
  if (b == "a" || b == "x") return kButtonOne;
  return kButtonTwo;  // "b", "y"
}

Pose* PoseOf(Headset& h, const std::string& device) {
  if (device == "head") return &h.head;
  if (device == "left") return &h.controllers[0].pose;
  if (device == "right") return &h.controllers[1].pose;
  if (device == "leftHand") return &h.hands[0];
  if (device == "rightHand") return &h.hands[1];
  return nullptr;
}

// A pose moving to its target, one step per frame.
struct Motion {
  std::string device;
  Pose from, to;
  int steps, done = 0;
};

// A whole count for `x`, cut to [0, max]; NaN gives 0. The session limits keep every count far
// inside these bounds; the cut keeps the conversion defined whatever the input.
int64_t WholeCount(double x, int64_t max) {
  if (!(x > 0)) return 0;
  if (x >= static_cast<double>(max)) return max;
  return static_cast<int64_t>(x);
}

std::string SignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

std::string Fixed(double t) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << t;
  return s.str();
}

}  // namespace

namespace {

// Runs `first`, or `later` (when given) on a store in which a tutorial has been done.
int Run(const Session& first, const Session* later, const RunOptions& opt) {
  std::ostream& out = opt.out ? *opt.out : std::cout;
  std::ostream& err = opt.err ? *opt.err : std::cerr;
  for (const Session* session : {&first, later}) {
    if (!session) continue;
    if (std::optional<SessionError> fault = CheckLimits(*session)) {
      err << "handspan-sim: " << fault->Message() << "\n";
      return kExitRefused;
    }
  }

  // The store: a file when one is named, else memory.
  std::string storePath = !opt.storePath.empty() ? opt.storePath : first.storePath.value_or("");
  std::unique_ptr<PrefStore> store;
  std::string storeWarning;
  if (!storePath.empty()) {
    std::string error;
    auto fs = FileStore::Open(storePath, &error);
    if (!fs) {
      err << "handspan-sim: " << error << "\n";
      return kExitRefused;
    }
    storeWarning = fs->OpenWarning();
    store = std::move(fs);
  } else {
    store = std::make_unique<MemoryPrefStore>();
  }

  const Session& s = later && store->HasKey("tutorialComplete") ? *later : first;
  for (const auto& [key, value] : s.prefs) store->Set(key, value);
  Engine engine(std::move(store));
  Device& dev = engine.device();
  if (!storeWarning.empty()) {
    err << "handspan-sim: " << storeWarning << "\n";
    dev.log.Write(storeWarning);
  }
  // The measurements kept across runs follow the store file (memory without one).
  if (!storePath.empty())
    engine.SetMeasurementStore(std::make_unique<FileMeasurementStore>(
        storePath + ".measurements", [&err, &dev](const std::string& line) {
          err << "handspan-sim: " << line << "\n";
          dev.log.Write(line);
        }));
  ApplyDeviceFacts(s.device, engine);
  if (s.room) engine.room().Replace(*s.room);
  Headset& headset = engine.headset();

  // The report file is made before the run, so that a report that cannot be written is known
  // before any time is spent; without one no dump is built at all.
  std::unique_ptr<ReportFile> report;
  if (!opt.outDir.empty()) {
    std::string error;
    report = ReportFile::Create(opt.outDir, &error, opt.maxReportBytes);
    if (!report) {
      err << "handspan-sim: " << error << "\n";
      return kExitRefused;
    }
  }

  // The script's seed, or one of the machine's randomness; every dump names it, so that the run
  // can be replayed with "seed".
  engine.SeedRandom(s.seed ? *s.seed : std::random_device{}());
  std::unique_ptr<App> app = BuildApp(engine);
  // A script whose dumps would pass the report's cap is refused before the first frame; the
  // least a dump takes is a dump of the scene as it is built.
  if (report) {
    if (std::optional<SessionError> fault =
            CheckReportSize(s, ReportFile::BytesOf([&](ValueSink& sink) { WriteDump(*app, "", sink); }),
                            opt.maxReportBytes)) {
      err << "handspan-sim: " << fault->Message() << "\n";
      return kExitRefused;
    }
  }
  // One line per measurement fixed, finished or discarded, and per step of the start-up, the
  // tutorial and the music; the start-up's first lines come with the first frame.
  Reporter reporter(*app, out);
  Gestures gestures(*app, err);
  // The measurements as files in the report's directory, on every "Export" and at the end.
  bool exported = true;
  auto exportMeasurements = [&] {
    std::string error;
    if (opt.outDir.empty()) {
      err << "handspan-sim: export: no report directory (--out) to write the measurements to\n";
    } else if (!WriteFileAtomically(opt.outDir + "/measurements.csv", MeasurementsCsv(*app), &error) ||
               !WriteFileAtomically(opt.outDir + "/measurements.json", MeasurementsJson(*app), &error)) {
      err << "handspan-sim: " << error << "\n";
      exported = false;
    }
  };
  app->OnExport(exportMeasurements);

  const double dt = 1.0 / s.frameRate;
  const double until = s.EffectiveUntil();
  const int64_t scripted = WholeCount(std::ceil(until * s.frameRate - 1e-9), kMaxFrames);
  const int64_t frames = opt.maxFrames > 0 ? std::min(scripted, opt.maxFrames) : scripted;
  int stoppedBy = 0;  // the signal that stopped the run
  // Dumps that would take the report past its cap are left out, with every later one.
  bool reportFull = false;
  auto takeDumps = [&](const std::vector<const SessionEvent*>& dumps) {
    if (!report) return;
    for (const SessionEvent* ev : dumps) {
      if (reportFull) return;
      if (report->AddDump([&](ValueSink& sink) { WriteDump(*app, ev->dump, sink); })) continue;
      reportFull = true;
      err << "handspan-sim: events[" << ev->index << "].dump: left out with every later dump: "
          << "the report's dumps may take at most " << SizeText(opt.maxReportBytes) << "\n";
    }
  };
  std::vector<Motion> motions;
  size_t next = 0;
  bool crashed = false, ended = false;
  auto wallStart = std::chrono::steady_clock::now();

  for (int64_t n = 1; n <= frames && !ended; ++n) {
    if (opt.stop && *opt.stop != 0) {
      stoppedBy = *opt.stop;
      crashed = true;
      err << "handspan-sim: stopped by " << SignalName(stoppedBy) << " at "
          << Fixed(engine.Time().timeAsDouble)
          << " s; as in a crash, writes since the last save are lost\n";
      break;
    }
    const double t = static_cast<double>(n) / s.frameRate;
    std::vector<const SessionEvent*> dumpsDue;
    // Moving poses take their next step.
    for (auto& m : motions) {
      ++m.done;
      float u = static_cast<float>(m.done) / static_cast<float>(m.steps);
      Pose* p = PoseOf(headset, m.device);
      if (!p) continue;
      p->position = m.done >= m.steps ? m.to.position : Lerp(m.from.position, m.to.position, u);
      p->rotation = m.done >= m.steps ? m.to.rotation : Quat::Slerp(m.from.rotation, m.to.rotation, u);
    }
    motions.erase(std::remove_if(motions.begin(), motions.end(),
                                 [](const Motion& m) { return m.done >= m.steps; }),
                  motions.end());
    // Events whose time has come, in file order. The saves they ask for are written once,
    // after them (a crash among them first writes those asked for before it).
    engine.Store().HoldSaves();
    while (next < s.events.size() && s.events[next].at <= t + 1e-9) {
      const SessionEvent& ev = s.events[next++];
      switch (ev.kind) {
        case SessionEvent::Kind::kPose:
          for (const auto& [name, target] : ev.poses) {
            // A plain local: clang 14 lets no lambda capture a structured binding.
            const std::string& device = name;
            Pose* p = PoseOf(headset, device);
            if (!p) continue;
            motions.erase(std::remove_if(motions.begin(), motions.end(),
                                         [&](const Motion& m) { return m.device == device; }),
                          motions.end());
            Pose to{target.position.value_or(p->position), target.rotation.value_or(p->rotation)};
            int steps = static_cast<int>(WholeCount(std::round(ev.over * s.frameRate), kMaxFrames));
            if (steps <= 1) {
              *p = to;
            } else {
              Motion m{device, *p, to, steps, 1};
              p->position = Lerp(m.from.position, to.position, 1.0f / static_cast<float>(steps));
              p->rotation = Quat::Slerp(m.from.rotation, to.rotation, 1.0f / static_cast<float>(steps));
              motions.push_back(m);
            }
          }
          break;
        case SessionEvent::Kind::kPress:
          for (const auto& b : ev.buttons) headset.Press(MaskOf(b), HandOf(b));
          break;
        case SessionEvent::Kind::kCall: {
          auto args = ArgsFromJson(ev.args);
          std::string reason;
          if (!args || !app->bindings.Call(ev.call, *args, &reason))
            err << "handspan-sim: events[" << ev.index << "].call: " << reason << "\n";
          break;
        }
        case SessionEvent::Kind::kHandTracking: headset.handTracking = ev.handTracking; break;
        case SessionEvent::Kind::kNetwork: dev.network = ev.network; break;
        case SessionEvent::Kind::kDump: dumpsDue.push_back(&ev); break;
        case SessionEvent::Kind::kClick:
        case SessionEvent::Kind::kSlide: {
          const std::string device = gestures.Start(ev, t);
          motions.erase(std::remove_if(motions.begin(), motions.end(),
                                       [&](const Motion& m) { return m.device == device; }),
                        motions.end());
          break;
        }
        case SessionEvent::Kind::kPick: {
          if (!PickAt(*app, ev.control, ev.color)) {
            err << "handspan-sim: events[" << ev.index << "].pick: " << ev.control
                << ": the colour picker is gone\n";
          }
          break;
        }
        case SessionEvent::Kind::kEnd:
          ended = true;
          crashed = ev.end == SessionEvent::End::kCrash;
          break;
      }
      if (ended) break;
    }
    engine.Store().ReleaseSaves();
    if (ended) {
      // The run stops before this frame's step; dumps asked for in it show the state as it is.
      takeDumps(dumpsDue);
      break;
    }
    gestures.BeforeStep(t);
    engine.Step(dt);
    gestures.AfterStep();
    takeDumps(dumpsDue);
    if (opt.realtime) {
      auto due = wallStart + std::chrono::duration<double>(t);
      std::this_thread::sleep_until(due);
    }
  }

  if (!ended && !stoppedBy && frames < scripted) {
    out << "Stopped at the frame limit (--max-frames " << opt.maxFrames << ").\n";
  }
  bool saved = true;
  if (!crashed) {
    // A normal end makes every write durable, as the platform does when the app quits.
    saved = engine.Store().Save();
    if (!saved) err << "handspan-sim: could not save the store: " << engine.Store().LastError() << "\n";
    if (!app->SaveMeasurements()) {
      err << "handspan-sim: could not keep the measurements: " << engine.Measurements().LastError()
          << "\n";
      saved = false;
    }
  }
  const std::string how = stoppedBy ? "stopped by " + SignalName(stoppedBy)
                         : crashed   ? "ended by a crash"
                                     : "ended normally";
  out << "Session " << how << " at " << Fixed(engine.Time().timeAsDouble) << " s after "
      << engine.Time().frameCount << " frames: " << reporter.Summary() << ".\n";
  reporter.ListRoom(out);
  if (report) exportMeasurements();

  if (report) {
    std::string error;
    const std::string label = crashed ? "crash" : "final";
    if (!report->Finish([&](ValueSink& sink) { WriteDump(*app, label, sink); },
                        engine.device().log.Lines(), &error)) {
      err << "handspan-sim: " << error << "\n";
      return kExitIncomplete;
    }
  }
  if (stoppedBy) return kExitSignalBase + stoppedBy;
  return saved && exported && !reportFull ? kExitDone : kExitIncomplete;
}

}  // namespace

int RunSession(const Session& session, const RunOptions& options) {
  return Run(session, nullptr, options);
}

int RunDemo(const Session& firstRun, const Session& laterRun, const RunOptions& options) {
  return Run(firstRun, &laterRun, options);
}

}  // namespace hs
