// The session player with a host's input latency: on a headset whose input reaches the app a
// step after it is set, as the page's emulated one does, and in frames that are not the script's,
// every script of tests/data measures what the simulator measures and warns as it warns.
#include "common/player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/json_value.h"
#include "common/session_checks.h"
#include "platform/core/engine.h"
#include "platform/reflection/json_writer.h"
#include "sim/runner.h"

namespace hs {
namespace {

using nlohmann::json;

// A headset as the page drives it: what is set reaches the app when the shell next reads the
// input, before the following step; a button set down stays down until it is set up.
class LaggedHeadset : public PlayedHeadset {
 public:
  explicit LaggedHeadset(Headset& h) : h_(h), poses_(PosesOf(h)) {}
  // The shell reads a frame's input, before the player is asked for that frame.
  void Read() {
    for (size_t i = 0; i < poses_.size(); ++i) PoseOf(h_, static_cast<PoseDevice>(i)) = poses_[i];
    for (int i = 0; i < 2; ++i) {
      ControllerState& c = h_.controllers[i];
      c.down |= held_[i] & ~c.held;
      c.held = held_[i];
    }
    h_.handTracking = handTracking_;
  }
  void Put(PoseDevice device, const Pose& pose) override { poses_[static_cast<size_t>(device)] = pose; }
  void Press(Hand hand, uint32_t button) override { held_[static_cast<int>(hand)] |= button; }
  void Hold(Hand hand, uint32_t button) override { held_[static_cast<int>(hand)] |= button; }
  void Release(Hand hand, uint32_t button) override { held_[static_cast<int>(hand)] &= ~button; }
  void SetHandTracking(bool on) override { handTracking_ = on; }
  bool SeenDown(Hand hand, uint32_t button) const override {
    return (h_.Controller(hand).held & button) != 0;
  }

 private:
  Headset& h_;
  DevicePoses poses_;
  uint32_t held_[2] = {};
  bool handTracking_ = false;
};

class Dumps : public DumpSink {
 public:
  bool AddDump(const std::function<void(ValueSink&)>& write) override {
    std::string text;
    JsonWriter w(text);
    write(w);
    dumps.push_back(json::parse(text));
    return true;
  }
  size_t MaxDumpBytes() const override { return kMaxReportBytes; }
  std::vector<json> dumps;
};

// What a dump measured, positions to a tenth of a millimetre, and which tools were on.
json Measured(const json& dump) {
  std::function<json(const json&)> round = [&](const json& v) -> json {
    if (v.is_number_float()) return std::round(v.get<double>() * 1e4) / 1e4 + 0.0;
    if (!v.is_structured()) return v;
    json out = v;
    for (auto& x : out) x = round(x);
    return out;
  };
  json tools = json::object();
  for (const json& c : dump["components"]) {
    const std::string type = c["type"];
    if (type == "OneDimension" || type == "TwoDimension" || type == "AngleMeasure")
      tools[type] = c["fields"]["enable"];
  }
  return {{"label", dump["label"]}, {"tools", tools}, {"measurements", round(dump["measurements"])}};
}

struct Played {
  std::vector<json> dumps;  // the last one is the final dump
  std::vector<std::string> warnings;
};

// The simulator's run of a script: its report's dumps and its warnings; the seed it drew.
Played Simulate(const Session& s, uint32_t* seed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("handspan_player_test_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::ostringstream out, err;
  RunOptions opt;
  opt.outDir = dir.string();
  opt.out = &out;
  opt.err = &err;
  EXPECT_EQ(RunSession(s, opt), kExitDone) << err.str();
  std::ifstream in(dir / "report.json");
  const json report = json::parse(in);
  std::filesystem::remove_all(dir);
  Played p;
  for (const json& d : report["dumps"]) p.dumps.push_back(Measured(d));
  p.dumps.push_back(Measured(report["final"]));
  *seed = report["final"]["seed"];
  std::string line;
  const std::string prefix = "handspan-sim: ";
  for (std::istringstream lines(err.str()); std::getline(lines, line);)
    if (line.rfind(prefix + "events[", 0) == 0) p.warnings.push_back(line.substr(prefix.size()));
  return p;
}

// The script played as the page plays it: one step of latency, frames of `lengths` script frames
// in turn, the step after the end event run as the page's frame runs it.
Played PlayLagged(const Session& session, uint32_t seed, const std::vector<double>& lengths) {
  const Session* s = &session;
  auto store = std::make_unique<MemoryPrefStore>();
  for (const auto& [key, value] : s->prefs) store->Set(key, value);
  Engine engine(std::move(store));
  ApplyDeviceFacts(s->device, engine);
  if (s->room) engine.room().Replace(*s->room);
  engine.SeedRandom(seed);
  std::unique_ptr<App> app = BuildApp(engine);
  LaggedHeadset headset(engine.headset());
  Dumps dumps;
  Played p;
  Player player(*app, *s, headset, /*latency=*/1, RestingPoses(), &dumps,
                [&p](const std::string& line) { p.warnings.push_back(line); });
  for (size_t n = 0; n < 100000; ++n) {
    const double frames = lengths[n % lengths.size()];
    headset.Read();
    player.Before(frames);
    engine.Step(frames / s->frameRate);
    player.After();
    if (player.Ended() || player.Done()) break;
  }
  EXPECT_TRUE(player.Ended() || player.Done()) << "the script did not play out";
  player.TakeDumps(/*all=*/true);
  for (const json& d : dumps.dumps) p.dumps.push_back(Measured(d));
  const bool crash = player.Ended() == SessionEvent::End::kCrash;
  std::string text;
  JsonWriter w(text);
  WriteDump(*app, crash ? "crash" : "final", w);
  p.dumps.push_back(Measured(json::parse(text)));
  return p;
}

// The page's frames: as long as the script's; a display at 60 Hz under a script at 72; slow
// and fast frames by turns.
const std::vector<std::vector<double>> kFramePatterns = {{1}, {1.2}, {1, 2.5, 0.5, 1, 3}, {15}, {1, 1, 1, 14}, {7, 1}};

void ExpectPlaysAsSimulated(const Session& s) {
  uint32_t seed = 0;
  const Played sim = Simulate(s, &seed);
  for (const auto& lengths : kFramePatterns) {
    SCOPED_TRACE("in frames of " + json(lengths).dump());
    const Played page = PlayLagged(s, seed, lengths);
    ASSERT_EQ(page.dumps.size(), sim.dumps.size());
    for (size_t i = 0; i < sim.dumps.size(); ++i) EXPECT_EQ(page.dumps[i], sim.dumps[i]) << i;
    EXPECT_EQ(page.warnings, sim.warnings);
  }
}

TEST(PlayerTest, WithTheInputLatencyOfThePageEveryScriptPlaysAsInTheSimulator) {
  for (const auto& entry : std::filesystem::directory_iterator(HANDSPAN_TEST_DATA)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    SessionError error;
    const std::optional<Session> s =
        LoadSession(entry.path().string(), RegistryCheck(), &error, ControlsCheck());
    if (s) ExpectPlaysAsSimulated(*s);  // (a script refused is refused in both)
  }
}

// Events a frame apart, or at one instant: every press after its pose, a dump after the press
// of its instant, a glide's end before what follows it, a click aimed from the scene after the
// events before it, and what follows the click after its release.
TEST(PlayerTest, EventsPackedIntoConsecutiveFramesKeepTheirOrderWithLatency) {
  const double f = 1.0 / 72;
  auto at = [f](int frame) { return (frame - 1) * f + f / 2; };  // inside script frame `frame`
  json events = json::array();
  auto add = [&](int frame, json ev) {
    ev["at"] = frame == 0 ? 0.0 : at(frame);
    events.push_back(std::move(ev));
  };
  add(0, {{"call", "OneDimension.EnableMeasuring"}, {"args", {false}}});
  add(0, {{"call", "TwoDimension.EnableMeasuring"}, {"args", {true}}});
  add(0, {{"pose", {{"right", {{"position", {0, 0, 0}}}}}}});
  add(2, {{"press", {"right.trigger"}}});
  add(3, {{"pose", {{"right", {{"position", {1, 0, 0}}}}}}, {"over", 0.1}});
  add(10, {{"press", {"right.grip"}}});
  add(10, {{"dump", "second-point"}});
  add(11, {{"pose", {{"right", {{"position", {0, 0, 2}}}}}}});
  add(11, {{"press", {"right.grip"}}});
  add(13, {{"press", {"left.trigger"}}});
  add(13, {{"dump", "area"}});
  add(14, {{"call", "TwoDimension.EnableMeasuring"}, {"args", {false}}});
  add(14, {{"call", "AngleMeasure.EnableMeasuring"}, {"args", {true}}});
  add(14, {{"pose", {{"right", {{"position", {1, 0, 0}}}}}}});
  add(15, {{"press", {"right.trigger"}}});
  add(16, {{"pose", {{"right", {{"position", {0, 0, 0}}}}}}});
  add(17, {{"press", {"right.trigger"}}});
  add(18, {{"pose", {{"right", {{"position", {0, 0, 1}}}}}}});
  add(19, {{"press", {"right.trigger"}}});
  add(19, {{"dump", "angle"}});
  // The menu, shown on the left hand, switched back to the tape by a click; a tape measured
  // from the frame after the click's release on.
  add(20, {{"pose", {{"left", {{"position", {-0.2, 1.2, 0.3}}, {"euler", {0, 0, 120}}}}}}});
  add(130, {{"click", "HandMenu/Canvas/Measure/Length"}});
  add(145, {{"pose", {{"right", {{"position", {0, 1, 0.5}}}}}}});
  add(146, {{"press", {"right.trigger"}}});
  add(147, {{"pose", {{"right", {{"position", {1.5, 1, 0.5}}}}}}});
  add(148, {{"press", {"right.trigger"}}});
  add(148, {{"dump", "tape"}});
  const json script = {{"prefs", {{"tutorialComplete", {{"type", "int"}, {"value", 1}}}}},
                       {"until", 2.5},
                       {"events", events}};
  SessionError error;
  const std::optional<Session> s = ParseSession(script, "", RegistryCheck(), &error, ControlsCheck());
  ASSERT_TRUE(s) << error.Message();
  ExpectPlaysAsSimulated(*s);
}

}  // namespace
}  // namespace hs
