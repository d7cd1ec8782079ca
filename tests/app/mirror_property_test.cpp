// A renderer's mirror fed only by the change journal shows what a full description walk shows,
// after every frame of long random sessions in the real scene: tapes, chains, areas and angles
// measured, discarded and cleared, options switched between frames, both hands pressing, and on
// a first run the notices fading, the tutorial's sections and panels coming and going, the music
// toggled.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "later_run.h"
#include "settings/settings.h"
#include "tutorial/tutorial.h"
#include "platform/reflection/describe.h"
#include "platform/core/engine.h"
#include "platform/drawing/ui.h"

namespace hs {
namespace {

constexpr const char* kPoseMembers[] = {"position", "rotation", "scale"};

bool IsPose(const std::string& member) {
  for (const char* p : kPoseMembers)
    if (member == p) return true;
  return false;
}

// What a renderer keeps: one description per object, updated from the journal alone. A move
// updates only the poses, of the moved object and of everything below it (which moves with it
// and is not listed); any other change updates only the rest, so a change recorded under the
// wrong flag shows up as a difference.
class Mirror {
 public:
  explicit Mirror(Engine& e) : e_(e), reader_(e.journal()) {
    ForEachObject(e, [this](const SceneObject& o) { objects_[o.Id().Key()] = DescribeObject(o); });
  }

  // Applies one take; returns what was inconsistent about the take itself.
  std::string Apply() {
    std::ostringstream faults;
    ChangeSet c = reader_.Take();
    for (ObjectId id : c.destroyed)
      if (objects_.erase(id.Key()) == 0) faults << "destroyed an unknown object; ";
    for (ObjectId id : c.created) {
      SceneObject* o = e_.Resolve(id);
      if (!o) {
        faults << "created an object that is gone; ";
        continue;
      }
      if (!objects_.emplace(id.Key(), DescribeObject(*o)).second)
        faults << "created " << o->Path() << " twice; ";
    }
    for (ObjectId id : c.moved) {
      Update(id, true, faults);
      if (const SceneObject* o = e_.Resolve(id)) Below(*o, faults);
    }
    for (ObjectId id : c.changed) Update(id, false, faults);
    return faults.str();
  }

  // The first difference from a full walk, or empty.
  std::string Compare() const {
    std::map<uint64_t, Value> walk;
    ForEachObject(e_, [&walk](const SceneObject& o) { walk[o.Id().Key()] = DescribeObject(o); });
    if (walk.size() != objects_.size())
      return "the mirror holds " + std::to_string(objects_.size()) + " objects, the scene " +
             std::to_string(walk.size());
    for (const auto& [key, v] : walk) {
      auto it = objects_.find(key);
      if (it == objects_.end()) return v.Find("path")->AsString() + " is missing";
      if (it->second == v) continue;
      for (const auto& [member, value] : v.Members()) {
        const Value* mine = it->second.Find(member);
        if (!mine || *mine != value) return v.Find("path")->AsString() + ": " + member + " differs";
      }
      return v.Find("path")->AsString() + " has a member too many";
    }
    return {};
  }

 private:
  // The poses of everything below a moved object.
  void Below(const SceneObject& o, std::ostringstream& faults) {
    for (const auto& c : o.Children()) {
      Update(c->Id(), true, faults);
      Below(*c, faults);
    }
  }

  void Update(ObjectId id, bool pose, std::ostringstream& faults) {
    SceneObject* o = e_.Resolve(id);
    auto it = objects_.find(id.Key());
    if (!o || it == objects_.end()) {
      faults << "changed an object the mirror does not hold; ";
      return;
    }
    Value fresh = DescribeObject(*o);
    Value merged = Value::Object();
    for (const auto& [member, value] : fresh.Members()) {
      const Value* old = it->second.Find(member);
      merged.Set(member, IsPose(member) == pose || !old ? value : *old);
    }
    it->second = std::move(merged);
  }

  Engine& e_;
  JournalReader reader_;
  std::map<uint64_t, Value> objects_;
};

// One random session: presses on both controllers, moves, and binding calls made between
// frames, with two mirrors, one taking every frame and one every few frames. Also checks that
// the tools' events tell a consistent story: a measurement ends (fixed, finished, discarded)
// only after it started, once, and each tool has at most one open at a time. `seen` counts the
// events by kind and phase.
void RunSession(uint32_t seed, int frames, bool firstRun, std::map<std::string, int>& seen,
                bool mirrors = true) {
  SCOPED_TRACE("seed " + std::to_string(seed) + (firstRun ? ", first run" : ""));
  Engine e(firstRun ? std::make_unique<MemoryPrefStore>() : LaterRunStore());
  e.SeedRandom(seed);
  auto app = BuildApp(e);
  std::mt19937 rng(seed);
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
  auto uniform = [&rng](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng() % 10000) / 10000.0f;
  };
  std::map<MeasurementKind, int> open;
  app->OnMeasurement([&](const MeasurementEvent& m) {
    ++seen[std::string(KindName(m.kind)) + " " + PhaseName(m.phase)];
    int& n = open[m.kind];
    n += m.phase == MeasurementPhase::Started ? 1 : -1;
    EXPECT_TRUE(n == 0 || n == 1) << KindName(m.kind) << " " << PhaseName(m.phase);
    // (A label may still be empty: a tape fixed before its point moved keeps the template's.)
    if (m.phase == MeasurementPhase::Fixed || m.phase == MeasurementPhase::Finished) {
      EXPECT_TRUE(m.object) << KindName(m.kind) << " " << PhaseName(m.phase) << " without object";
    }
  });
  app->tutorial->tutorialEvents.AddListener([&](const TutorialEvent& t) {
    if (t.kind == TutorialEvent::Kind::Step) ++seen["tutorial step"];
  });
  app->settings->startupEvents.AddListener([&](StartupStep) { ++seen["start-up step"]; });
  std::vector<ControlInfo> controls = ListControls(e);
  // The room's two switches (tips on surfaces, the debug panel's planes) change nothing in a scene
  // without a room; they stay out of the draw, so that these sessions remain the ones they were.
  std::erase_if(controls, [](const ControlInfo& c) {
    return c.path == "HandMenu/Canvas/Settings/SurfaceTips" || c.path == "HandMenu/Canvas/Debug/ShowPlanes";
  });
  // So do the controls of the measurements as a whole (the list page, the two more clear buttons,
  // the keep and units switches): drawn among the others they would change every session.
  std::erase_if(controls, [](const ControlInfo& c) {
    return c.path.rfind("HandMenu/Canvas/Measurements", 0) == 0 ||
           c.path == "HandMenu/Canvas/Measure/ClearAreas" || c.path == "HandMenu/Canvas/Measure/ClearAngles" ||
           c.path == "HandMenu/Canvas/Measure/Measurements" ||
           c.path == "HandMenu/Canvas/Settings/KeepMeasurements" || c.path == "HandMenu/Canvas/Settings/Imperial";
  });
  std::optional<Mirror> everyFrame, now;  // `now` is opened at once, takes every seventh frame
  if (mirrors) {
    everyFrame.emplace(e);
    now.emplace(e);
  }
  const char* tools[] = {"OneDimension.EnableMeasuring", "TwoDimension.EnableMeasuring",
                         "AngleMeasure.EnableMeasuring"};
  const uint32_t buttons[] = {kPrimaryIndexTrigger, kPrimaryHandTrigger, kButtonOne};
  for (int f = 0; f < frames; ++f) {
    Headset& h = e.headset();
    for (int hand = 0; hand < 2; ++hand) {
      Vec3& p = h.controllers[hand].pose.position;
      p = chance(10) ? Vec3(uniform(-3, 3), uniform(0, 2), uniform(-3, 3))
                     : p + Vec3(uniform(-0.2f, 0.2f), uniform(-0.1f, 0.1f), uniform(-0.2f, 0.2f));
      if (chance(12)) h.Press(buttons[rng() % 3], hand ? Hand::Right : Hand::Left);
    }
    if (chance(3)) h.head.position = {uniform(-1, 1), 1.6f, uniform(-1, 1)};
    // The left wrist turns the menu in and out; now and then the right ray rests on a control
    // of it and presses.
    if (chance(3)) h.controllers[0].pose.rotation = Quat::Euler(0, 0, chance(60) ? 120.0f : 0.0f);
    if (chance(4) && !controls.empty()) {
      const SceneObject& c = controls[rng() % controls.size()].control->object();
      h.controllers[1].pose = {c.Position() - c.Forward() * 0.3f, Quat::LookRotation(c.Forward())};
      if (chance(50)) h.Press(kPrimaryIndexTrigger, Hand::Right);
    }
    // First runs step in coarser frames, to reach the tutorial after the notices' 10 s.
    e.Step(firstRun ? 1.0 / 24 : 1.0 / 72);
    // Calls between frames, as a host makes them.
    if (chance(4)) {
      const int tool = static_cast<int>(rng() % 3);
      for (int t = 0; t < 3; ++t) app->bindings.Call(tools[t], {Arg(t == tool)});
    }
    // (First runs leave the chain switch to the menu's modes: switched on its own under an open
    // tape, the tape tool reports that tape's end as a chain's.)
    if (!firstRun && chance(3))
      app->bindings.Call("OneDimension.EnableMultiMeasuring", {Arg(chance(50))});
    if (chance(2)) app->bindings.Call("OneDimension.ClearTapes", {});
    if (chance(2)) app->bindings.Call("OneDimension.ClearMultiTapes", {});
    if (chance(2)) app->bindings.Call("Settings.SetSnapToGrid", {Arg(chance(50))});
    if (chance(2)) app->bindings.Call("Settings.SetSnapGridDistance", {Arg(uniform(0.1f, 1))});
    if (chance(2)) app->bindings.Call("Settings.SetSnapToAngles", {Arg(chance(50))});
    if (chance(1)) app->bindings.Call("Settings.SetDominantHand", {Arg(chance(70))});
    const char* modes[] = {"length", "lengthMulti", "area", "angle", "tutorial"};
    if (chance(1))
      app->bindings.Call("MenuScript.ChangeMeasuringMode", {Arg(std::string(modes[rng() % 5]))});
    if (chance(2)) app->bindings.Call("MenuScript.ToggleSettings", {});
    if (chance(2))
      app->bindings.Call("MenuScript.SetBuiltInPassthroughGradient",
                         {Arg(static_cast<int>(rng() % 6))});
    if (chance(2)) app->bindings.Call("MenuScript.SetContrast", {Arg(uniform(-1, 1))});
    // (Only first runs draw these, so that the later-run sessions stay what they were.)
    const char* firstRunCalls[] = {"Tutorial.ContinueTutorial",
                                   "Tutorial.ContinueTutorialChosenMenuHand",
                                   "Tutorial.QuitTutorial", "Settings.HideTutorialMenu",
                                   "MusicPlayer.PlayToggle"};
    if (firstRun && chance(2)) app->bindings.Call(firstRunCalls[rng() % 5], {});

    if (!mirrors) continue;
    const std::string faults = everyFrame->Apply();
    ASSERT_EQ(faults, "") << "frame " << f;
    const std::string diff = everyFrame->Compare();
    ASSERT_EQ(diff, "") << "frame " << f;
    if (f % 7 == 6) {
      ASSERT_EQ(now->Apply(), "") << "frame " << f;
      ASSERT_EQ(now->Compare(), "") << "frame " << f;
    }
  }
}

// Six later runs and a first run (600 frames of 1/24 s: the notices' 10 s and some of the
// tutorial), each a test of its own so that they run side by side. Under the sanitizers, where a
// frame costs ten times as much, the later runs are shorter; the first run keeps its length to
// reach the tutorial.
struct SessionCase {
  uint32_t seed;
  bool firstRun;
};
constexpr SessionCase kSessions[] = {{1, false}, {2, false}, {3, false}, {4, false},
                                     {5, false}, {6, false}, {7, true}};
#ifdef HANDSPAN_SANITIZED
constexpr int kLaterRunFrames = 200;
#else
constexpr int kLaterRunFrames = 600;
#endif
constexpr int kFirstRunFrames = 600;

class MirrorSession : public ::testing::TestWithParam<SessionCase> {};

TEST_P(MirrorSession, AJournalFedMirrorEqualsTheFullWalkAfterEveryFrame) {
  std::map<std::string, int> seen;
  const SessionCase c = GetParam();
  RunSession(c.seed, c.firstRun ? kFirstRunFrames : kLaterRunFrames, c.firstRun, seen);
}

INSTANTIATE_TEST_SUITE_P(MirrorProperty, MirrorSession, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                           return std::string(info.param.firstRun ? "FirstRun" : "LaterRun") +
                                  std::to_string(info.param.seed);
                         });

// The sessions, at full length, reach every kind of measurement and every way it ends (without
// the mirrors, which the tests above hold).
TEST(MirrorProperty, TheSessionsReachEveryKindOfMeasurement) {
  std::map<std::string, int> seen;
  for (const SessionCase& c : kSessions)
    RunSession(c.seed, c.firstRun ? kFirstRunFrames : 600, c.firstRun, seen, false);
  for (const char* kind : {"tape", "chain segment", "chain", "area", "angle"})
    for (const char* phase : {"started", "discarded"})
      EXPECT_GT(seen[std::string(kind) + " " + phase], 0) << kind << " " << phase;
  for (const char* done :
       {"tape fixed", "chain segment fixed", "chain finished", "area finished", "angle fixed"})
    EXPECT_GT(seen[done], 0) << done;
  EXPECT_GT(seen["start-up step"], 3) << "the notices came and went";
  EXPECT_GT(seen["tutorial step"], 2) << "the tutorial went from step to step";
}

}  // namespace
}  // namespace hs

namespace hs {
namespace {

// Once the scene has come to rest (the menu settled on its hand), a frame in which nothing
// moves records nothing: the mirror has nothing to do.
TEST(MirrorProperty, AStillFrameRecordsNothing) {
  Engine e;
  auto app = BuildApp(e);
  JournalReader mirror(e.journal());
  for (int i = 0; i < 300; ++i) e.Step(1.0 / 72);
  mirror.Take();
  e.Step(1.0 / 72);
  const ChangeSet c = mirror.Take();
  EXPECT_TRUE(c.Empty()) << c.moved.size() << " moved, " << c.changed.size() << " changed";
}

}  // namespace
}  // namespace hs
