#include "sim/runner.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "platform/core/engine.h"
#include "common/player.h"
#include "common/session_checks.h"
#include "sim/file_store.h"
#include "sim/report_file.h"
#include "sim/reporter.h"

namespace hs {

namespace {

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

int Refuse(std::ostream& err, const std::string& why) {
  err << "handspan-sim: " << why << "\n";
  return kExitRefused;
}

// The simulator's headset: what the player sets before a step is what that step reads.
class SimHeadset : public PlayedHeadset {
 public:
  explicit SimHeadset(Headset& h) : h_(h) {}
  void Put(PoseDevice device, const Pose& pose) override { PoseOf(h_, device) = pose; }
  void Press(Hand hand, uint32_t button) override { h_.Press(button, hand); }
  void Hold(Hand hand, uint32_t button) override { h_.Hold(button, hand); }
  void Release(Hand hand, uint32_t button) override { h_.Release(button, hand); }
  void SetHandTracking(bool on) override { h_.handTracking = on; }
  // Every step sees what was set before it.
  bool SeenDown(Hand, uint32_t) const override { return true; }

 private:
  Headset& h_;
};

// The store a run keeps: the file named (locked while the run uses it), else memory; null with
// the reason when the file cannot be had. A file that could not be read leaves a warning.
std::unique_ptr<PrefStore> OpenStore(const std::string& path, std::string* warning,
                                     std::string* error) {
  if (path.empty()) return std::make_unique<MemoryPrefStore>();
  std::unique_ptr<FileStore> fs = FileStore::Open(path, error);
  if (fs) *warning = fs->OpenWarning();
  return fs;
}

// The device and the room the script states, the store's warning in the log, and the
// measurements kept across runs beside the store file (in memory without one).
void SetUpDevice(Engine& engine, const Session& s, const std::string& storePath,
                 const std::string& storeWarning, std::ostream& err) {
  Device& dev = engine.device();
  if (!storeWarning.empty()) {
    err << "handspan-sim: " << storeWarning << "\n";
    dev.log.Write(storeWarning);
  }
  if (!storePath.empty())
    engine.SetMeasurementStore(std::make_unique<FileMeasurementStore>(
        storePath + ".measurements", [&err, &dev](const std::string& line) {
          err << "handspan-sim: " << line << "\n";
          dev.log.Write(line);
        }));
  ApplyDeviceFacts(s.device, engine);
  if (s.room) engine.room().Replace(*s.room);
}

// The measurements as files in the report's directory, on every "Export" and at the end of a
// run with a report.
struct MeasurementsExport {
  const App& app;
  const std::string& dir;
  std::ostream& err;
  bool written = true;  // false once a write failed

  void operator()() {
    std::string error;
    if (dir.empty()) {
      err << "handspan-sim: export: no report directory (--out) to write the measurements to\n";
    } else if (!WriteFileAtomically(dir + "/measurements.csv", MeasurementsCsv(app), &error) ||
               !WriteFileAtomically(dir + "/measurements.json", MeasurementsJson(app), &error)) {
      err << "handspan-sim: " << error << "\n";
      written = false;
    }
  }
};

// How the frames of a run went.
struct Outcome {
  bool ended = false;    // by an end event
  bool crashed = false;  // by a crash: writes since the last save are lost
  int stoppedBy = 0;     // the signal that stopped the run
};

// Plays the script for at most `frames` frames.
Outcome PlayFrames(Engine& engine, Player& player, const Session& s, const RunOptions& opt,
                   int64_t frames, std::ostream& err) {
  Outcome o;
  const double dt = 1.0 / s.frameRate;
  const auto wallStart = std::chrono::steady_clock::now();
  for (int64_t n = 1; n <= frames; ++n) {
    if (opt.stop && *opt.stop != 0) {
      o.stoppedBy = *opt.stop;
      o.crashed = true;
      err << "handspan-sim: stopped by " << SignalName(o.stoppedBy) << " at "
          << Fixed(engine.Time().timeAsDouble)
          << " s; as in a crash, writes since the last save are lost\n";
      break;
    }
    player.Before(1);
    if (std::optional<SessionEvent::End> end = player.Ended()) {
      // The run stops before this frame's step; dumps asked for in it show the state as it is.
      o.ended = true;
      o.crashed = *end == SessionEvent::End::kCrash;
      player.TakeDumps();
      break;
    }
    engine.Step(dt);
    player.After();
    if (opt.realtime) {
      const double t = static_cast<double>(n) / s.frameRate;
      std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(t));
    }
  }
  return o;
}

// The end of a run: the store and the kept measurements made durable (unless it crashed), the
// summary, the measurements' files and the report's last part; the exit status.
int Finish(Engine& engine, App& app, const Reporter& reporter, ReportFile* report,
           MeasurementsExport& exports, const Outcome& o, bool reportFull, std::ostream& out,
           std::ostream& err) {
  bool saved = true;
  if (!o.crashed) {
    // A normal end makes every write durable, as the platform does when the app quits.
    saved = engine.Store().Save();
    if (!saved) err << "handspan-sim: could not save the store: " << engine.Store().LastError() << "\n";
    if (!app.SaveMeasurements()) {
      err << "handspan-sim: could not keep the measurements: " << engine.Measurements().LastError()
          << "\n";
      saved = false;
    }
  }
  const std::string how = o.stoppedBy ? "stopped by " + SignalName(o.stoppedBy)
                          : o.crashed ? "ended by a crash"
                                      : "ended normally";
  out << "Session " << how << " at " << Fixed(engine.Time().timeAsDouble) << " s after "
      << engine.Time().frameCount << " frames: " << reporter.Summary() << ".\n";
  reporter.ListRoom(out);
  if (report) exports();

  if (report) {
    std::string error;
    const std::string label = o.crashed ? "crash" : "final";
    if (!report->Finish([&](ValueSink& sink) { WriteDump(app, label, sink); },
                        engine.device().log.Lines(), &error)) {
      err << "handspan-sim: " << error << "\n";
      return kExitIncomplete;
    }
  }
  if (o.stoppedBy) return kExitSignalBase + o.stoppedBy;
  return saved && exports.written && !reportFull ? kExitDone : kExitIncomplete;
}

// Runs `first`, or `later` (when given) on a store in which a tutorial has been done.
int Run(const Session& first, const Session* later, const RunOptions& opt) {
  std::ostream& out = opt.out ? *opt.out : std::cout;
  std::ostream& err = opt.err ? *opt.err : std::cerr;
  for (const Session* session : {&first, later})
    if (session)
      if (std::optional<SessionError> fault = CheckLimits(*session)) return Refuse(err, fault->Message());

  std::string storeWarning, error;
  const std::string storePath = !opt.storePath.empty() ? opt.storePath : first.storePath.value_or("");
  std::unique_ptr<PrefStore> store = OpenStore(storePath, &storeWarning, &error);
  if (!store) return Refuse(err, error);
  const Session& s = later && store->HasKey("tutorialComplete") ? *later : first;
  for (const auto& [key, value] : s.prefs) store->Set(key, value);
  Engine engine(std::move(store));
  SetUpDevice(engine, s, storePath, storeWarning, err);

  // The report file is made before the run, so that a report that cannot be written is known
  // before any time is spent; without one no dump is built at all.
  std::unique_ptr<ReportFile> report;
  if (!opt.outDir.empty()) {
    report = ReportFile::Create(opt.outDir, &error, opt.maxReportBytes);
    if (!report) return Refuse(err, error);
  }

  // The script's seed, or one of the machine's randomness; every dump names it, so that the run
  // can be replayed with "seed".
  engine.SeedRandom(s.seed ? *s.seed : std::random_device{}());
  std::unique_ptr<App> app = BuildApp(engine);
  // A script whose dumps would pass the report's cap is refused before the first frame; the
  // least a dump takes is a dump of the scene as it is built.
  if (report) {
    const size_t dumpBytes = ReportFile::BytesOf([&](ValueSink& sink) { WriteDump(*app, "", sink); });
    if (std::optional<SessionError> fault = CheckReportSize(s, dumpBytes, opt.maxReportBytes))
      return Refuse(err, fault->Message());
  }
  // One line per measurement fixed, finished or discarded, and per step of the start-up, the
  // tutorial and the music; the start-up's first lines come with the first frame.
  Reporter reporter(*app, out);
  MeasurementsExport exports{*app, opt.outDir, err};
  app->OnExport([&exports] { exports(); });
  SimHeadset headset(engine.headset());
  Player player(*app, s, headset, /*latency=*/0, PosesOf(engine.headset()), report.get(),
                [&err](const std::string& line) { err << "handspan-sim: " << line << "\n"; });

  const int64_t scripted = s.Frames();
  const int64_t frames = opt.maxFrames > 0 ? std::min(scripted, opt.maxFrames) : scripted;
  const Outcome o = PlayFrames(engine, player, s, opt, frames, err);
  if (!o.ended && !o.stoppedBy && frames < scripted)
    out << "Stopped at the frame limit (--max-frames " << opt.maxFrames << ").\n";
  return Finish(engine, *app, reporter, report.get(), exports, o, player.ReportFull(), out, err);
}

}  // namespace

int RunSession(const Session& session, const RunOptions& options) {
  return Run(session, nullptr, options);
}

int RunDemo(const Session& firstRun, const Session& laterRun, const RunOptions& options) {
  return Run(firstRun, &laterRun, options);
}

}  // namespace hs
