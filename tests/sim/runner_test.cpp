#include "sim/runner.h"
#include "common/session_checks.h"

#include <gtest/gtest.h>


#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "app/app.h"
#include "later_run.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/reflection/json_writer.h"
#include "scenario/scenario_support.h"
#include "settings/settings.h"
#include "sim/report_file.h"

namespace hs {
namespace {

using nlohmann::json;

TEST(RegistryCheckTest, NumbersMustFitTheParameterType) {
  const BindingCheck check = RegistryCheck();
  struct Case {
    const char* binding;
    json arg;
    bool fits;
    const char* reasonPart;
  };
  const Case cases[] = {
      {"Settings.SetSnapGridDistance", 0.25, true, ""},
      {"Settings.SetSnapGridDistance", 3.4e38, true, ""},
      {"Settings.SetSnapGridDistance", 2, true, ""},
      {"Settings.SetSnapGridDistance", 1e39, false, "32-bit float range"},
      {"Settings.SetSnapGridDistance", -1e300, false, "32-bit float range"},
      {"Settings.SetSnapAngle", 45, true, ""},
      {"Settings.SetSnapAngle", std::numeric_limits<int32_t>::max(), true, ""},
      {"Settings.SetSnapAngle", std::numeric_limits<int32_t>::min(), true, ""},
      {"Settings.SetSnapAngle", int64_t{1} << 31, false, "outside 32 bits"},
      {"Settings.SetSnapAngle", -(int64_t{1} << 31) - 1, false, "outside 32 bits"},
      {"Settings.SetSnapAngle", std::numeric_limits<uint64_t>::max(), false, "outside 32 bits"},
      {"Settings.SetSnapAngle", 1e39, false, "must be int"},
      {"Settings.SetSnapAngle", 4.5, false, "must be int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.binding) + "(" + c.arg.dump() + ")");
    std::string reason;
    EXPECT_EQ(check(c.binding, {c.arg}, &reason), c.fits) << reason;
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
  }
}

TEST(RegistryCheckTest, UnknownBindingNamesAreEscapedAndShortened) {
  std::string reason;
  EXPECT_FALSE(RegistryCheck()("No\x1b[2J" + std::string(1000, 'x'), {}, &reason));
  EXPECT_EQ(reason.find('\x1b'), std::string::npos) << reason;
  EXPECT_NE(reason.find("No\\u001b[2J"), std::string::npos) << reason;
  EXPECT_LT(reason.size(), 120u) << reason;
}

// The dump's store used to be built with a linear search per key: 80,000 keys took 5 s.
// (How the dump's cost grows with the keys is measured by BM_DumpStoreOfManyKeys.)
TEST(DumpTest, StoreOfManyKeysIsDumpedInOrder) {
  Engine engine(std::make_unique<MemoryPrefStore>());
  std::unique_ptr<App> app = BuildApp(engine);
  constexpr int kKeys = 20000;
  for (int i = 0; i < kKeys; ++i) engine.Store().SetInt("key" + std::to_string(i), i);
  const size_t total = engine.Store().Values().size();

  std::string text;
  JsonWriter w(text);
  WriteDump(*app, "many", w);
  const nlohmann::ordered_json dump = nlohmann::ordered_json::parse(text);

  const nlohmann::ordered_json& store = dump["store"];
  ASSERT_EQ(store.size(), total);
  auto it = engine.Store().Values().begin();
  for (const auto& [key, entry] : store.items()) {
    ASSERT_EQ(key, it->first);
    ++it;
  }
  EXPECT_EQ(store["key123"]["type"], "int");
  EXPECT_EQ(store["key123"]["value"], 123);
}

// A session built in code skips the parser; the runner still refuses what it cannot run.
TEST(RunSessionTest, RefusesASessionBeyondTheLimits) {
  struct Case {
    const char* name;
    void (*spoil)(Session&);
    const char* field;
  };
  const Case cases[] = {
      {"until too large for a frame count", [](Session& s) { s.until = 1e308; }, "until"},
      {"until not a number", [](Session& s) { s.until = std::nan(""); }, "until"},
      {"no frame rate", [](Session& s) { s.frameRate = 0; }, "frameRate"},
      {"infinite frame rate",
       [](Session& s) { s.frameRate = std::numeric_limits<double>::infinity(); }, "frameRate"},
      {"glide too long for a step count", [](Session& s) { s.events[0].over = 1e300; },
       "events[0].over"},
      {"position too far",
       [](Session& s) {
         s.events[0].poses["right"].position = Vec3{0, 3e38f, 0};
       },
       "events[0].pose.right.position[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.until = 1;
    SessionEvent glide;
    glide.poses["right"].position = Vec3{1, 1, 1};
    glide.over = 0.5;
    s.events.push_back(glide);
    c.spoil(s);
    const SimRun r = Play(s, RunOptions());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.field), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "nothing runs";
  }
}

// Dumps that would take the report past its cap are left out, each later one too, in one line,
// and the run says it is incomplete; the dumps before and the final state are written.
TEST(RunSessionTest, DumpsPastTheReportsCapAreLeftOut) {
  namespace fs = std::filesystem;
  const ScratchDir scratch("report-cap");
  const fs::path& dir = scratch.path();
  // What a dump of the scene takes as the run builds it.
  Engine engine(LaterRunStore());
  std::unique_ptr<App> app = BuildApp(engine);
  const size_t bytes = ReportFile::BytesOf([&](ValueSink& sink) { WriteDump(*app, "", sink); });
  // Room for four dumps of that scene: the script's three pass the check before the run, but a
  // tape of 1000 marks makes the second far larger.
  SessionError error;
  std::optional<Session> s = ParseSession(json::parse(R"({
    "prefs": {"tutorialComplete": {"type": "int", "value": 1}},
    "events": [
      {"at": 0.1, "dump": "small"},
      {"at": 0.2, "call": "Settings.SetDistanceBetweenMeasurementPoints", "args": [0.01]},
      {"at": 0.3, "pose": {"right": {"position": [0, 1, 0]}}},
      {"at": 0.4, "press": ["right.trigger"]},
      {"at": 0.5, "pose": {"right": {"position": [0, 1, 10.005]}}},
      {"at": 0.6, "dump": "large"},
      {"at": 0.7, "dump": "after"}]})"), "", nullptr, &error);
  ASSERT_TRUE(s) << error.Message();
  RunOptions options;
  options.outDir = dir.string();
  options.maxReportBytes = 4 * bytes;
  const SimRun capped = Play(*s, options);
  EXPECT_EQ(capped.status, kExitIncomplete);
  EXPECT_EQ(capped.err, "handspan-sim: events[5].dump: left out with every later dump: the "
                        "report's dumps may take at most " + SizeText(4 * bytes) + "\n");
  const json& report = capped.report;
  ASSERT_EQ(report["dumps"].size(), 1u);
  EXPECT_EQ(report["dumps"][0]["label"], "small");
  EXPECT_EQ(report["final"]["measurements"]["tapes"][0]["marks"].size(), 1001u);  // 0cm and 1000
  fs::remove_all(dir);

  // With room for fewer dumps than the script takes, the script is refused before the run.
  options.maxReportBytes = 2 * bytes;
  const SimRun refused = Play(*s, options);
  EXPECT_EQ(refused.status, kExitRefused);
  EXPECT_NE(refused.err.find("events[5].dump: is dump 2 of the script"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(dir / "report.json"));
}

}  // namespace
// A host that checks against its live scene (the browser's page) leaves that scene's options hub
// and log in place; a scene built for the checks after it would take them over, and the live
// tools would then read another scene's options.
TEST(RegistryCheckTest, ChecksAgainstTheLiveSceneLeaveItsHubInPlace) {
  Engine e(LaterRunStore());
  auto app = BuildApp(e);
  Settings* hub = Settings::Instance.get();
  ASSERT_NE(hub, nullptr);
  const BindingCheck bindings = RegistryCheck([&]() -> const Bindings* { return &app->bindings; });
  const ControlCheck controls = ControlsCheck([&]() -> const Engine* { return &e; });
  std::string reason;
  EXPECT_TRUE(bindings("Settings.SetDominantHand", {false}, &reason)) << reason;
  EXPECT_FALSE(bindings("Settings.NoSuchThing", {}, &reason));
  EXPECT_TRUE(controls("HandMenu/Canvas/Measure/Area").has_value());
  EXPECT_FALSE(controls("HandMenu/Nothing").has_value());
  EXPECT_EQ(Settings::Instance.get(), hub);
  Log("still the live scene's log");
  EXPECT_EQ(e.device().log.Lines().back(), "still the live scene's log");
}

}  // namespace hs
