// The engine's frame, creation and destruction rules, paths, and the small services beside them
// (audio player, bindings, descriptions).
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/services/audio.h"
#include "platform/reflection/bindings.h"
#include "platform/reflection/describe.h"
#include "platform/reflection/fields.h"
#include "platform/engine_probe.h"
#include "platform/services/tracked_anchor.h"
#include "platform/drawing/visuals.h"

namespace hs {
namespace {

using test_support::EntriesOf;
using test_support::Idle;
using test_support::Journal;
using test_support::Probe;

// Runs `f` after every wait of the given kind, for ever.
Sequence EveryRun(std::function<void()> f, bool endOfFrame) {
  for (;;) {
    co_await (endOfFrame ? EndOfFrame() : NextFrame());
    f();
  }
}

// Notes `name` after every wait of the given kind, for ever.
Sequence Every(Journal* j, std::string name, bool endOfFrame) {
  return EveryRun([j, name = std::move(name)] { j->push_back(name); }, endOfFrame);
}

// --- the frame ---

TEST(EngineFrameTest, RunsEveryMomentInFrameOrder) {
  Engine e;
  Journal j;
  SceneObject* o = e.CreateObject("O");
  Probe* a = o->AddComponent<Probe>(&j, "A");
  e.CreateObject("P")->AddComponent<Probe>(&j, "B");
  a->StartSequence(Every(&j, "seq.next", false));
  a->StartSequence(Every(&j, "seq.eof", true));
  e.AddAnchorUpdater([&] { j.push_back("anchor"); });
  e.AddFrameListener([&] { j.push_back("publish"); });
  EXPECT_EQ(j, (Journal{"A.Awake", "B.Awake"}));

  // First frame: nothing has started before the physics steps, so none run.
  j.clear();
  e.Step(0.04);
  EXPECT_EQ(j, (Journal{"anchor", "A.Start", "B.Start", "A.Update", "B.Update", "seq.next",
                        "A.Late", "B.Late", "publish", "seq.eof"}));
  // 0.04 s of frame time is two fixed steps of 0.02 s.
  j.clear();
  e.Step(0.04);
  EXPECT_EQ(j, (Journal{"anchor", "A.Fixed", "B.Fixed", "A.Fixed", "B.Fixed", "A.Update",
                        "B.Update", "seq.next", "A.Late", "B.Late", "publish", "seq.eof"}));
}

TEST(EngineFrameTest, TimeIsTheSumOfFrameTimes) {
  Engine e;
  for (double dt : {0.1, 0.25, 0.05}) e.Step(dt);
  EXPECT_FLOAT_EQ(e.Time().time, 0.4f);
  EXPECT_FLOAT_EQ(e.Time().deltaTime, 0.05f);
  EXPECT_EQ(e.Time().frameCount, 3u);
}

TEST(EngineFrameTest, FixedStepsCatchUpWithFrameTime) {
  struct Case {
    double dt;
    std::vector<int> steps;  // fixed steps in frames 2, 3, ... (frame 1 starts the probe)
  };
  const Case cases[] = {
      {0.02, {1, 1, 1}},
      {0.05, {3, 2, 3, 2}},  // at 0.1, 0.15, 0.2, 0.25 s
      {0.01, {1, 0, 1, 0}},
      {0.1, {5, 5}},
      {1.0 / 60, {1, 1, 1, 1, 1, 0, 1}},  // at 2/60 .. 8/60 s
      {0.0, {0, 0}},
      {0.3, {15, 15}},
      // A long frame (a host that slept) catches up with a third of a second at most.
      {10.0, {17, 17}},
      {1e7, {17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    Engine e;
    Journal j;
    e.CreateObject("O")->AddComponent<Probe>(&j, "P");
    e.Step(c.dt);
    std::vector<int> steps;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      j.clear();
      e.Step(c.dt);
      steps.push_back(static_cast<int>(std::count(j.begin(), j.end(), "P.Fixed")));
    }
    EXPECT_EQ(steps, c.steps);
  }
}

// Wherever in a frame a component is created, it gets its Awake at once and its Start in the
// next frame, before any other call; physics steps of that next frame come before its Start.
TEST(EngineFrameTest, ComponentCreatedDuringAFrameStartsInTheNextFrame) {
  enum class At { Anchor, Fixed, Start, Update, Sequence, Late, Publish, EndOfFrame };
  const std::pair<const char*, At> cases[] = {
      {"anchor", At::Anchor},     {"fixed", At::Fixed}, {"start", At::Start},
      {"update", At::Update},     {"sequence", At::Sequence}, {"late", At::Late},
      {"publish", At::Publish},   {"end of frame", At::EndOfFrame},
  };
  for (const auto& [name, at] : cases) {
    SCOPED_TRACE(name);
    Engine e;
    Journal j;
    uint64_t createdIn = 0;
    auto spawn = [&] {
      if (createdIn) return;
      createdIn = e.Time().frameCount;
      e.CreateObject("N")->AddComponent<Probe>(&j, "N");
    };
    auto spawnHook = [&](Probe&) { spawn(); };
    Probe* s = e.CreateObject("S")->AddComponent<Probe>(&j, "S");
    switch (at) {
      case At::Anchor: e.AddAnchorUpdater([&] { if (e.Time().frameCount == 2) spawn(); }); break;
      case At::Fixed: s->onFixed = spawnHook; break;
      case At::Start: s->onStart = spawnHook; break;
      case At::Update: s->onUpdate = spawnHook; break;
      case At::Sequence: s->StartSequence(EveryRun(spawn, false)); break;
      case At::Late: s->onLate = spawnHook; break;
      case At::Publish: e.AddFrameListener(spawn); break;
      case At::EndOfFrame: s->StartSequence(EveryRun(spawn, true)); break;
    }
    std::map<uint64_t, Journal> byFrame;
    for (int f = 0; f < 5; ++f) {
      j.clear();
      e.Step(0.02);
      byFrame[e.Time().frameCount] = EntriesOf(j, "N");
    }
    ASSERT_NE(createdIn, 0u);
    for (const auto& [frame, calls] : byFrame) {
      SCOPED_TRACE(frame);
      Journal expect;
      if (frame == createdIn) expect = {"N.Awake"};
      if (frame == createdIn + 1) expect = {"N.Start", "N.Update", "N.Late"};
      if (frame == createdIn + 2) expect = {"N.Fixed", "N.Update", "N.Late"};
      if (frame <= createdIn + 2) {
        EXPECT_EQ(calls, expect);
      }
    }
  }
}

TEST(EngineFrameTest, ComponentStartsOnTheFirstFrameItIsEnabledOnAnActiveObject) {
  enum class Off { Component, Object, Parent };
  for (Off off : {Off::Component, Off::Object, Off::Parent}) {
    SCOPED_TRACE(static_cast<int>(off));
    Engine e;
    e.fixedDeltaTime = 0;
    Journal j;
    SceneObject* parent = e.CreateObject("Parent");
    SceneObject* o = e.CreateObject("O", parent);
    Probe* p = o->AddComponent<Probe>(&j, "P");
    auto set = [&](bool on) {
      switch (off) {
        case Off::Component: p->enabled = on; break;
        case Off::Object: o->SetActive(on); break;
        case Off::Parent: parent->SetActive(on); break;
      }
    };
    set(false);
    j.clear();
    e.Step(0.02);
    e.Step(0.02);
    EXPECT_TRUE(j.empty());
    set(true);
    e.Step(0.02);
    EXPECT_EQ(j, (Journal{"P.Start", "P.Update", "P.Late"}));
    // Off again after it started: no per-frame calls.
    set(false);
    j.clear();
    e.Step(0.02);
    EXPECT_TRUE(j.empty());
  }
}

struct UpdateOnly : Component {
  HS_COMPONENT_WITHOUT_FIELDS(UpdateOnly)
  void Update() override {}
};
struct InheritsUpdate : UpdateOnly {};
struct LateAndFixed : Component {
  HS_COMPONENT_WITHOUT_FIELDS(LateAndFixed)
  void FixedUpdate() override {}
  void LateUpdate() override {}
};

TEST(EngineFrameTest, OnlyDeclaredMomentsCountPerFrame) {
  EXPECT_EQ(MomentsOf<Idle>(), 0u);
  EXPECT_EQ(MomentsOf<UpdateOnly>(), unsigned{kMomentUpdate});
  EXPECT_EQ(MomentsOf<InheritsUpdate>(), unsigned{kMomentUpdate});
  EXPECT_EQ(MomentsOf<LateAndFixed>(), unsigned{kMomentFixed | kMomentLate});
  EXPECT_EQ(MomentsOf<Probe>(), unsigned{kMomentsPerFrame | kMomentStart | kMomentAwake});
  EXPECT_EQ(MomentsOf<TrackedAnchor>(), unsigned{kMomentAwake});
}

TEST(EngineFrameTest, ComponentsWithoutWorkAreNeverQueued) {
  Engine e;
  Journal j;
  SceneObject* o = e.CreateObject("O");
  for (int i = 0; i < 100; ++i) {
    o->AddComponent<Idle>();
    o->AddComponent<TextLabel>();
  }
  EXPECT_EQ(e.PendingStarts(), 0u);
  o->AddComponent<UpdateOnly>();
  o->AddComponent<Probe>(&j, "P");
  EXPECT_EQ(e.PendingStarts(), 2u);
  e.Step(0.02);
  EXPECT_EQ(e.PendingStarts(), 0u);
  EXPECT_EQ(j, (Journal{"P.Awake", "P.Start", "P.Update", "P.Late"}));
}

TEST(EngineFrameTest, ListenerAddedWhilePublishingJoinsFromTheNextFrame) {
  Engine e;
  int late = 0;
  e.AddFrameListener([&] {
    // Enough listeners to make the list grow while it is being walked.
    if (e.Time().frameCount == 1)
      for (int i = 0; i < 64; ++i) e.AddFrameListener([&] { ++late; });
  });
  e.Step(0.02);
  EXPECT_EQ(late, 0);
  e.Step(0.02);
  EXPECT_EQ(late, 64);
}

TEST(EngineFrameTest, TrackedAnchorTakesThisFramesPoseBeforeAnyUpdate) {
  Engine e;
  Journal j;
  SceneObject* head = e.CreateObject("Head");
  head->AddComponent<TrackedAnchor>(TrackedSource::Head);
  EXPECT_TRUE(head->Position().Identical(e.headset().head.position));  // follows from creation

  Probe* p = e.CreateObject("Reader")->AddComponent<Probe>(&j, "P");
  Vec3 seen;
  p->onUpdate = [&](Probe&) { seen = head->Position(); };
  JournalReader mirror(e.journal());
  e.Step(0.02);
  mirror.Take();
  e.headset().head.position = {1, 1.5f, 2};
  e.Step(0.02);
  EXPECT_TRUE(seen.Identical(Vec3(1, 1.5f, 2)));
  EXPECT_EQ(mirror.Take().moved, std::vector<ObjectId>{head->Id()});
  // A pose that did not move leaves the object unchanged for the mirror.
  e.Step(0.02);
  EXPECT_TRUE(mirror.Take().Empty());
}

// --- creation ---

// A template whose root probe is wired to its child's probe after both were added, and which
// builds a nested template under the child.
Template Wired(Journal* j, const Template* inner) {
  return {"Wired", [j, inner](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("Root", parent);
            Probe* r = root->AddComponent<Probe>(j, "R");
            SceneObject* child = e.CreateObject("Child", root);
            Probe* c = child->AddComponent<Probe>(j, "C");
            auto checkWired = [](Probe& p) { p.Note(p.peer ? "wired" : "unwired"); };
            r->onAwake = checkWired;
            c->onAwake = checkWired;
            r->peer = c;
            if (inner) e.Instantiate(*inner, child);
            c->peer = r;  // after the nested template is built
            return root;
          }};
}

// A seed gives the same values on every platform: the generator is the standard 32-bit Mersenne
// twister (its first draws from the seed 5489 are 3499211612, 581869302, 3890346734, ...) and a
// range takes the draw's remainder.
TEST(EngineRandomTest, ASeedGivesTheSameValuesEverywhere) {
  Engine e;
  EXPECT_EQ(e.randomSeed(), Engine::kDefaultSeed);
  e.SeedRandom(5489);
  EXPECT_EQ(e.randomSeed(), 5489u);
  EXPECT_EQ(e.RandomRange(0, 1000), 612);
  EXPECT_EQ(e.RandomRange(10, 13), 10 + 581869302 % 3);
  EXPECT_EQ(e.RandomRange(-5, 5), -5 + static_cast<int>(3890346734u % 10));
  EXPECT_EQ(e.RandomRange(4, 4), 4) << "an empty range";
}

TEST(EngineBuildTest, AwakeRunsInsideInstantiateOnceTheTreeIsWired) {
  Engine e;
  Journal j;
  Template inner{"Inner", [&](Engine& en, SceneObject* parent) {
                   SceneObject* o = en.CreateObject("Inner", parent);
                   Probe* i = o->AddComponent<Probe>(&j, "I");
                   i->onAwake = [&](Probe& p) {
                     // The outer template's wiring is done before any Awake of the group.
                     p.Note(p.object().Parent()->GetComponent<Probe>()->peer ? "outer wired"
                                                                              : "outer unwired");
                   };
                   return o;
                 }};
  Template outer = Wired(&j, &inner);
  SceneObject* made = e.Instantiate(outer, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(j, (Journal{"R.Awake", "R.wired", "C.Awake", "C.wired", "I.Awake", "I.outer wired"}));
  EXPECT_EQ(e.PathOf(made->Children()[0]->Children()[0].get()), "Root/Child/Inner");

  // Nothing else runs until the next frame.
  j.clear();
  e.Step(0.02);
  EXPECT_EQ(EntriesOf(j, "R").front(), "R.Start");
}

TEST(EngineBuildTest, InstantiateAtAPoseSetsThePoseBeforeAwake) {
  Engine e;
  Journal j;
  SceneObject* parent = e.CreateObject("Parent");
  parent->SetLocalPosition({10, 0, 0});
  Vec3 seen;
  Template t{"T", [&](Engine& en, SceneObject* p) {
               SceneObject* o = en.CreateObject("T", p);
               o->SetLocalPosition({5, 5, 5});  // the template's own placement
               o->AddComponent<Probe>(&j, "T")->onAwake = [&](Probe& pr) {
                 seen = pr.object().Position();
               };
               return o;
             }};
  SceneObject* o = e.Instantiate(t, {1, 2, 3}, Quat::Euler(0, 90, 0), parent);
  EXPECT_TRUE(seen == Vec3(1, 2, 3));
  EXPECT_TRUE(o->Position() == Vec3(1, 2, 3));
  EXPECT_TRUE(o->Forward() == Vec3(1, 0, 0));
  EXPECT_EQ(o->Parent(), parent);

  SceneObject* local = e.Instantiate(t, parent);
  EXPECT_TRUE(local->Position() == Vec3(15, 5, 5));
  EXPECT_EQ(e.Instantiate(Template{}, parent), nullptr);
}

// --- destruction ---

TEST(EngineDestroyTest, DestroyIsImmediateAndRefsReadNone) {
  Engine e;
  Journal j;
  SceneObject* root = e.CreateObject("Root");
  SceneObject* a = e.CreateObject("A", root);
  SceneObject* b = e.CreateObject("B", a);
  Probe* pa = a->AddComponent<Probe>(&j, "A");
  Probe* pb = b->AddComponent<Probe>(&j, "B");
  a->AddComponent<Idle>();
  Ref<SceneObject> ra(a), rb(b);
  Ref<Probe> rpa(pa), rpb(pb);
  Ref<Component> rIdle(a->GetComponent<Idle>());
  ASSERT_TRUE(ra && rb && rpa && rpb && rIdle);
  e.Step(0.02);

  j.clear();
  e.Destroy(a);
  EXPECT_EQ(j, (Journal{"A.OnDestroy", "B.OnDestroy"}));
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rpa);
  EXPECT_FALSE(rpb);
  EXPECT_FALSE(rIdle);
  EXPECT_TRUE(ra == nullptr);
  EXPECT_TRUE(ra.WasSet());
  EXPECT_TRUE(root->Children().empty());

  e.Destroy(ra);  // twice: nothing
  e.Destroy(nullptr);
  e.Step(0.02);
  EXPECT_EQ(j.size(), 2u);
}

// Three probes on three objects under one root, updated in that order; the middle one destroys
// something from its Update or LateUpdate.
TEST(EngineDestroyTest, DestroyingFromUpdateOrLateUpdateIsSafe) {
  struct Case {
    const char* name;
    bool fromLate;
    int target;  // 0, 1, 2: that probe's object; -1: the root
    Journal frame;
    Journal next;  // the frame after
  };
  const Case cases[] = {
      {"own object", false, 1,
       {"p0.Update", "p1.Update", "p1.OnDestroy", "p2.Update", "p0.Late", "p2.Late"},
       {"p0.Update", "p2.Update", "p0.Late", "p2.Late"}},
      {"later object", false, 2,
       {"p0.Update", "p1.Update", "p2.OnDestroy", "p0.Late", "p1.Late"},
       {"p0.Update", "p1.Update", "p0.Late", "p1.Late"}},
      {"earlier object", false, 0,
       {"p0.Update", "p1.Update", "p0.OnDestroy", "p2.Update", "p1.Late", "p2.Late"},
       {"p1.Update", "p2.Update", "p1.Late", "p2.Late"}},
      {"root of all", false, -1,
       {"p0.Update", "p1.Update", "p0.OnDestroy", "p1.OnDestroy", "p2.OnDestroy"},
       {}},
      {"own object, late", true, 1,
       {"p0.Update", "p1.Update", "p2.Update", "p0.Late", "p1.Late", "p1.OnDestroy", "p2.Late"},
       {"p0.Update", "p2.Update", "p0.Late", "p2.Late"}},
      {"root of all, late", true, -1,
       {"p0.Update", "p1.Update", "p2.Update", "p0.Late", "p1.Late", "p0.OnDestroy",
        "p1.OnDestroy", "p2.OnDestroy"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    e.fixedDeltaTime = 0;
    Journal j;
    SceneObject* root = e.CreateObject("Root");
    std::vector<SceneObject*> objs;
    std::vector<Probe*> probes;
    for (int i = 0; i < 3; ++i) {
      objs.push_back(e.CreateObject("X", root));
      probes.push_back(objs.back()->AddComponent<Probe>(&j, "p" + std::to_string(i)));
    }
    Ref<SceneObject> target = c.target < 0 ? root : objs[static_cast<size_t>(c.target)];
    auto destroy = [&](Probe&) {
      if (e.Time().frameCount == 2) e.Destroy(target);
    };
    (c.fromLate ? probes[1]->onLate : probes[1]->onUpdate) = destroy;
    e.Step(0.02);  // starts everything
    j.clear();
    e.Step(0.02);
    EXPECT_EQ(j, c.frame);
    EXPECT_FALSE(target);
    j.clear();
    e.Step(0.02);
    EXPECT_EQ(j, c.next);
  }
}

// P has children X (with child C) and S; U is another root. Destroy(X) is called, and the
// OnDestroy of X's or C's probe destroys something else.
TEST(EngineDestroyTest, DestroyingFromOnDestroyIsSafe) {
  struct Case {
    const char* name;
    const char* from;    // "x" or "c"
    const char* target;  // the object it destroys
    std::vector<std::string> alive;
  };
  const Case cases[] = {
      {"x destroys its parent", "x", "P", {"U"}},
      {"c destroys its grandparent", "c", "P", {"U"}},
      {"x destroys its sibling", "x", "S", {"P", "U"}},
      {"x destroys its child first", "x", "C", {"P", "S", "U"}},
      {"c destroys its dying parent", "c", "X", {"P", "S", "U"}},
      {"x destroys itself again", "x", "X", {"P", "S", "U"}},
      {"x destroys another root", "x", "U", {"P", "S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Journal j;
    std::map<std::string, SceneObject*> objs;
    objs["P"] = e.CreateObject("P");
    objs["X"] = e.CreateObject("X", objs["P"]);
    objs["C"] = e.CreateObject("C", objs["X"]);
    objs["S"] = e.CreateObject("S", objs["P"]);
    objs["U"] = e.CreateObject("U");
    std::map<std::string, Ref<SceneObject>> refs;
    std::map<std::string, Probe*> probes;
    for (auto& [name, o] : objs) {
      refs[name] = o;
      std::string tag(1, static_cast<char>(name[0] - 'A' + 'a'));
      probes[tag] = o->AddComponent<Probe>(&j, tag);
    }
    Ref<SceneObject> target = refs[c.target];
    probes[c.from]->onDestroy = [&](Probe&) { e.Destroy(target); };
    j.clear();
    e.Destroy(objs["X"]);

    std::vector<std::string> alive;
    for (auto& [name, r] : refs)
      if (r) alive.push_back(name);
    EXPECT_EQ(alive, c.alive);
    for (auto& [name, r] : refs) {
      std::string tag(1, static_cast<char>(name[0] - 'A' + 'a'));
      EXPECT_EQ(std::count(j.begin(), j.end(), tag + ".OnDestroy"), r ? 0 : 1) << name;
    }
    EXPECT_EQ(e.Roots().size(), static_cast<size_t>(bool(refs["P"]) + bool(refs["U"])));
    e.Step(0.02);  // the survivors still run
  }
}

// --- paths ---

TEST(EnginePathTest, SameNamedSiblingsAreNumberedByArrivalAndNumbersAreNeverReused) {
  Engine e;
  SceneObject* r = e.CreateObject("R");
  SceneObject* a0 = e.CreateObject("A", r);
  SceneObject* a1 = e.CreateObject("A", r);
  SceneObject* b = e.CreateObject("B", r);
  SceneObject* a2 = e.CreateObject("A", r);
  SceneObject* r1 = e.CreateObject("R");
  std::vector<std::pair<SceneObject*, std::string>> expect = {
      {r, "R"}, {a0, "R/A"}, {a1, "R/A[1]"}, {b, "R/B"}, {a2, "R/A[2]"}, {r1, "R[1]"}};

  e.Destroy(a1);
  e.Destroy(r1);
  SceneObject* a3 = e.CreateObject("A", r);
  SceneObject* r2 = e.CreateObject("R");
  expect.erase(expect.begin() + 5);
  expect.erase(expect.begin() + 2);
  expect.push_back({a3, "R/A[3]"});
  expect.push_back({r2, "R[2]"});
  for (const auto& [o, path] : expect) {
    EXPECT_EQ(e.PathOf(o), path);
    EXPECT_EQ(e.FindByPath(path), o) << path;
  }

  // Moving or renaming is an arrival among the new siblings.
  a2->SetParent(r2);
  a0->SetParent(r2);
  b->SetName("A");
  EXPECT_EQ(e.PathOf(a2), "R[2]/A");
  EXPECT_EQ(e.PathOf(a0), "R[2]/A[1]");
  EXPECT_EQ(e.PathOf(b), "R/A[4]");
  EXPECT_EQ(e.FindByPath("R[2]/A[1]"), a0);

  for (const char* gone : {"R/A[1]", "R[1]", "R/C", "Q", ""})
    EXPECT_EQ(e.FindByPath(gone), nullptr) << gone;
  EXPECT_EQ(e.RefValue(a0).AsString(), "R[2]/A[1]");
  EXPECT_EQ(e.RefValue(Ref<SceneObject>()).kind(), Value::Kind::Null);
}

// --- services ---

TEST(EngineAudioPlayerTest, PlaysUntilTheClipLengthHasPassedUnlessLooping) {
  struct Case {
    float length;
    bool loop;
    double dt;
    std::vector<bool> playing;  // after frames 1, 2, ...
    std::vector<float> times;
  };
  const Case cases[] = {
      {0.3f, false, 0.1, {true, true, false, false}, {0.1f, 0.2f, 0, 0}},
      {0.25f, false, 0.1, {true, true, false}, {0.1f, 0.2f, 0}},
      {0.3f, true, 0.1, {true, true, true, true}, {0.1f, 0.2f, 0, 0.1f}},
      {1.2f, false, 1.0 / 60, std::vector<bool>(71, true), {}},
      {0.0f, false, 0.1, {false}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Engine e;
    auto* p = e.CreateObject("Speaker")->AddComponent<AudioPlayer>();
    p->SetClip(std::make_shared<AudioClip>(AudioClip{"beep", c.length}));
    p->SetLoop(c.loop);
    p->Play();
    EXPECT_EQ(p->IsPlaying(), c.length > 0);
    for (size_t i = 0; i < c.playing.size(); ++i) {
      e.Step(c.dt);
      EXPECT_EQ(p->IsPlaying(), c.playing[i]) << "frame " << i + 1;
      if (i < c.times.size()) {
        EXPECT_NEAR(p->Time(), c.times[i], 1e-5) << "frame " << i + 1;
      }
    }
    if (c.length == 1.2f) {  // the 72nd frame of 1/60 s is at 1.2 s: done
      e.Step(c.dt);
      EXPECT_FALSE(p->IsPlaying());
    }
  }
}

// A host that plays the sound itself: the position is what it heard, whatever engine time did
// (a page whose sound started late, a hitch), until the clip is started again.
TEST(EngineAudioPlayerTest, APlayerFollowsTheHostsPlayback) {
  Engine e;
  auto* p = e.CreateObject("Speaker")->AddComponent<AudioPlayer>();
  p->SetClip(std::make_shared<AudioClip>(AudioClip{"voice", 2.0f}));
  p->FollowHost(1.0f);  // not started: ignored
  p->Play();
  e.Step(0.5);
  p->FollowHost(0.1f);  // the sound started late
  e.Step(0.5);
  EXPECT_FLOAT_EQ(p->Time(), 0.1f);
  EXPECT_TRUE(p->IsPlaying());
  p->FollowHost(1.5f);
  p->Pause();
  e.Step(1.0);
  EXPECT_FLOAT_EQ(p->Time(), 1.5f);
  p->FollowHost(1.9f);  // paused: the host has nothing to report
  EXPECT_FLOAT_EQ(p->Time(), 1.5f);
  p->UnPause();
  EXPECT_FLOAT_EQ(p->Time(), 1.5f);  // resumes where it was, until the host reports
  p->FollowHost(2.0f);  // the host's playback reached the end
  EXPECT_FALSE(p->IsPlaying());
  p->FollowHost(-1.0f);  // nonsense is ignored
  p->Play();  // a new start follows engine time until the host reports again
  e.Step(0.25);
  EXPECT_FLOAT_EQ(p->Time(), 0.25f);
}

TEST(EngineAudioPlayerTest, PauseHoldsThePositionAndPlaysAreCounted) {
  Engine e;
  auto* p = e.CreateObject("Speaker")->AddComponent<AudioPlayer>();
  p->Play();  // no clip: nothing
  EXPECT_EQ(p->Plays(), 0);
  p->SetClip(std::make_shared<AudioClip>(AudioClip{"tone", 1.0f}));
  p->Play();
  e.Step(0.25);
  p->Pause();
  EXPECT_FALSE(p->IsPlaying());
  e.Step(0.25);
  e.Step(0.25);
  EXPECT_FLOAT_EQ(p->Time(), 0.25f);
  p->UnPause();
  e.Step(0.25);
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_FLOAT_EQ(p->Time(), 0.5f);
  p->Play();  // from the start again
  EXPECT_FLOAT_EQ(p->Time(), 0.0f);
  e.Step(0.25);
  p->Stop();
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_FLOAT_EQ(p->Time(), 0.0f);
  p->UnPause();  // not paused: stays stopped
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(p->Plays(), 2);
}

TEST(EngineBindingsTest, CallChecksArgumentsAndWidensWholeNumbersForFloats) {
  Bindings b;
  std::vector<Arg> got;
  auto keep = [&](const std::vector<Arg>& a) { got = a; };
  b.Add("T.Flag", {ArgType::Bool}, keep);
  b.Add("T.Count", {ArgType::Int}, keep);
  b.Add("T.Size", {ArgType::Float}, keep);
  b.Add("T.Name", {ArgType::Text}, keep);
  b.Add("T.Pair", {ArgType::Int, ArgType::Float}, keep);
  b.Add("T.None", {}, keep);
  struct Case {
    const char* name;
    std::vector<Arg> args;
    std::vector<Arg> received;  // empty with a reason: refused
    const char* reason;
  };
  const Case cases[] = {
      {"T.Flag", {true}, {true}, ""},
      {"T.Flag", {1}, {}, "argument 1 of T.Flag(bool) must be bool"},
      {"T.Count", {7}, {7}, ""},
      {"T.Count", {7.0f}, {}, "argument 1 of T.Count(int) must be int"},
      {"T.Size", {2}, {2.0f}, ""},
      {"T.Size", {2.5f}, {2.5f}, ""},
      {"T.Size", {std::string("2")}, {}, "argument 1 of T.Size(float) must be float"},
      {"T.Name", {"metres"}, {std::string("metres")}, ""},
      {"T.Pair", {1, 3}, {1, 3.0f}, ""},
      {"T.Pair", {1}, {}, "T.Pair(int, float) takes 2 argument(s), got 1"},
      {"T.Pair", {1.0f, 3}, {}, "argument 1 of T.Pair(int, float) must be int"},
      {"T.None", {}, {}, ""},
      {"T.Missing", {}, {}, "unknown binding \"T.Missing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    got = {Arg(std::string("untouched"))};
    std::string reason;
    bool ok = b.Call(c.name, c.args, &reason);
    EXPECT_EQ(ok, std::string(c.reason).empty());
    EXPECT_EQ(reason, c.reason);
    const std::vector<Arg> untouched = {Arg(std::string("untouched"))};
    EXPECT_EQ(got, ok ? c.received : untouched);
  }
  EXPECT_EQ(Bindings::Signature(*b.Find("T.Pair")), "T.Pair(int, float)");
}

// A class's declarations: a setter names the field it sets, a field declared again by a subclass
// takes the first one's place, and HS_COMPONENT leaves the access as it found it.
class Declared : public Component {
  HS_COMPONENT(Declared)
  int hidden_ = 7;  // private, as a class's first members are

 public:
  float size = 1;
  int Hidden() const { return hidden_; }
  void SetSize(float s) { size = s; }
  void Reset() { size = 1; }
};
HS_DEFINE_COMPONENT(Declared)
void Declared::Declare(ClassBuilder<Declared>& c) { c.HS_FIELD(size).HS_SETTER(SetSize).HS_OP(Reset); }

class Redeclared : public Declared {
  HS_COMPONENT(Redeclared)

 public:
  float Doubled() const { return size * 2; }
};
HS_DEFINE_COMPONENT(Redeclared)
void Redeclared::Declare(ClassBuilder<Redeclared>& c) {
  c.Inherit<Declared>().HS_FIELD(enabled).Field("size", &Self::Doubled);
}

struct Open : Component {
  HS_COMPONENT_WITHOUT_FIELDS(Open)
  int shown = 0;  // public, as a struct's members are
};

template <class T>
concept HiddenIsReachable = requires(T t) { t.hidden_; };
template <class T>
concept ShownIsReachable = requires(T t) { t.shown; };
static_assert(!HiddenIsReachable<Declared>);
static_assert(ShownIsReachable<Open>);

TEST(ClassDeclarationTest, SettersNameTheirFieldsAndARedeclaredFieldKeepsItsPlace) {
  Engine e;
  Redeclared* r = e.CreateObject("O")->AddComponent<Redeclared>();
  const ClassInfo& info = static_cast<const Component*>(r)->Class();
  ASSERT_EQ(info.operations.size(), 2u);
  EXPECT_STREQ(info.operations[0].name, "SetSize");
  EXPECT_STREQ(info.operations[0].sets, "size");
  EXPECT_EQ(info.operations[1].sets, nullptr);
  r->SetSize(3);
  const Value fields = DescribeFields(*r);
  ASSERT_EQ(fields.Members().size(), 2u);
  EXPECT_EQ(fields.Members()[0].first, "size");
  EXPECT_EQ(fields.Members()[0].second.AsNumber(), 6);
  EXPECT_EQ(fields.Members()[1].first, "enabled");
  EXPECT_EQ(r->Hidden(), 7);
}

TEST(EngineDescribeTest, ObjectShowsPathWorldPoseAndWhatItsPlatformComponentsShow) {
  Engine e;
  Journal j;
  SceneObject* root = e.CreateObject("Root");
  root->SetLocalPosition({0.1f, 0, 0});
  SceneObject* label = e.CreateObject("Label", root);
  label->SetLocalPosition({0, 0.2f, 0.3f});
  label->AddComponent<TextLabel>()->SetText("1.5 m");
  Probe* p = label->AddComponent<Probe>(&j, "P");

  Value v = DescribeObject(*label);
  EXPECT_EQ(v.Find("path")->AsString(), "Root/Label");
  ASSERT_EQ(v.Find("position")->Items().size(), 3u);
  // Floats show as the shortest decimal that reads back to them.
  EXPECT_EQ(v.Find("position")->Items()[0].AsNumber(), 0.1);
  EXPECT_EQ(v.Find("position")->Items()[1].AsNumber(), 0.2);
  EXPECT_EQ(v.Find("label")->Find("text")->AsString(), "1.5 m");
  EXPECT_EQ(v.Find("tag"), nullptr);  // a system component is described on its own

  Value c = DescribeComponent(*p);
  EXPECT_EQ(c.Find("type")->AsString(), "Probe");
  EXPECT_EQ(c.Find("object")->AsString(), "Root/Label");
  EXPECT_EQ(c.Find("fields")->Find("tag")->AsString(), "P");

  std::vector<std::string> order;
  e.CreateObject("Other");
  ForEachObject(e, [&](const SceneObject& o) { order.push_back(e.PathOf(&o)); });
  EXPECT_EQ(order, (std::vector<std::string>{"Root", "Root/Label", "Other"}));
}

}  // namespace
}  // namespace hs
