// Timed sequences: when each kind of wait resumes, and how sequences end (finished, stopped,
// owner destroyed, engine gone) without leaking or touching a freed owner.
#include "platform/core/sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/engine_probe.h"

namespace hs {
namespace {

using test_support::Idle;
using test_support::Journal;
using test_support::Probe;

// Lives as long as the coroutine frame that holds it: counts frames freed.
struct FrameGuard {
  int* freed;
  ~FrameGuard() { ++*freed; }
};

// Goes through `waits`, noting "<name>.<i>" after the i-th.
Sequence Waits(Journal* j, std::string name, std::vector<WaitAwaiter> waits, int* freed) {
  FrameGuard g{freed};
  j->push_back(name + ".0");
  for (size_t i = 0; i < waits.size(); ++i) {
    co_await waits[i];
    j->push_back(name + "." + std::to_string(i + 1));
  }
}

Sequence NoteAfter(Engine* e, Journal* j, double seconds) {
  co_await WaitSeconds(seconds);
  j->push_back("seq@" + std::to_string(e->Time().frameCount));
}

TEST(SequenceTest, RunsAtOnceUpToItsFirstWait) {
  Engine e;
  Journal j;
  int freed = 0;
  Idle* owner = e.CreateObject("Owner")->AddComponent<Idle>();
  SequenceHandle h = owner->StartSequence(Waits(&j, "s", {NextFrame()}, &freed));
  EXPECT_TRUE(h);
  EXPECT_EQ(j, (Journal{"s.0"}));
  EXPECT_EQ(e.RunningSequences(), 1u);
  e.Step(0.02);
  EXPECT_EQ(j, (Journal{"s.0", "s.1"}));
  EXPECT_EQ(e.RunningSequences(), 0u);
  EXPECT_EQ(freed, 1);

  // A body without a wait is over when StartSequence returns.
  owner->StartSequence(Waits(&j, "n", {}, &freed));
  EXPECT_EQ(j.back(), "n.0");
  EXPECT_EQ(e.RunningSequences(), 0u);
  EXPECT_EQ(freed, 2);
}

// The sequence starts in the Update of frame `startIn` (0: before the first frame) and must
// resume in the sequence step (after Update, before LateUpdate) of frame `resumesIn`.
TEST(SequenceTest, WaitSecondsResumesInTheFirstFrameAtOrPastItsTime) {
  struct Case {
    double dt;
    double seconds;
    uint64_t startIn;
    uint64_t resumesIn;
  };
  const Case cases[] = {
      {0.1, 0.3, 0, 3},   // 0.1 + 0.1 + 0.1 is a hair above 0.3
      {0.1, 0.8, 0, 8},   // ... and 8 of them a hair below 0.8
      {0.1, 0.3f, 0, 3},  // a float field passed as the wait
      {1.0 / 60, 0.1f, 0, 6},
      {1.0 / 60, 8.0f, 0, 480},
      {0.1, 0.25, 0, 3},
      {0.1, 1.0, 0, 10},
      {0.1, 0.3, 2, 5},
      {0.1, 0.05, 2, 3},
      {0.1, 0.0, 0, 1},
      {0.1, 0.0, 2, 2},
      {0.1, -1.0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << ", " << c.seconds << " s from frame "
                                    << c.startIn);
    Engine e;
    e.fixedDeltaTime = 0;
    Journal j;
    Probe* p = e.CreateObject("O")->AddComponent<Probe>(&j, "P");
    auto start = [&] { p->StartSequence(NoteAfter(&e, &j, c.seconds)); };
    if (c.startIn == 0) start();
    p->onUpdate = [&](Probe&) {
      if (e.Time().frameCount == c.startIn) start();
    };
    const std::string resumed = "seq@" + std::to_string(c.resumesIn);
    for (uint64_t f = 1; f <= c.resumesIn + 1; ++f) {
      j.clear();
      e.Step(c.dt);
      auto at = std::find(j.begin(), j.end(), resumed);
      if (f != c.resumesIn) {
        EXPECT_EQ(at, j.end()) << "frame " << f;
        continue;
      }
      ASSERT_NE(at, j.end()) << "did not resume in frame " << f;
      EXPECT_TRUE(std::find(j.begin(), at, "P.Update") != at);
      EXPECT_TRUE(std::find(at, j.end(), "P.Late") != j.end());
    }
    EXPECT_EQ(e.RunningSequences(), 0u);
  }
}

TEST(SequenceTest, NextFrameAndEndOfFrameResumeInTheirSteps) {
  Engine e;
  e.fixedDeltaTime = 0;
  Journal j;
  int freed = 0;
  Probe* p = e.CreateObject("O")->AddComponent<Probe>(&j, "P");
  p->onUpdate = [&](Probe& self) {
    if (e.Time().frameCount != 1) return;
    self.StartSequence(Waits(&j, "next", {NextFrame(), NextFrame()}, &freed));
    self.StartSequence(Waits(&j, "eof", {EndOfFrame(), EndOfFrame()}, &freed));
    self.StartSequence(Waits(&j, "mixed", {EndOfFrame(), NextFrame(), EndOfFrame()}, &freed));
  };
  e.AddFrameListener([&] { j.push_back("publish"); });
  std::vector<Journal> frames;
  for (int f = 0; f < 3; ++f) {
    j.clear();
    e.Step(0.02);
    frames.push_back(j);
  }
  EXPECT_EQ(frames[0], (Journal{"P.Start", "P.Update", "next.0", "eof.0", "mixed.0", "P.Late",
                                "publish", "eof.1", "mixed.1"}));
  EXPECT_EQ(frames[1], (Journal{"P.Update", "next.1", "mixed.2", "P.Late", "publish", "eof.2",
                                "mixed.3"}));
  EXPECT_EQ(frames[2], (Journal{"P.Update", "next.2", "P.Late", "publish"}));
  EXPECT_EQ(freed, 3);
}

Sequence StopsItself(Component* c, const SequenceHandle* self, Journal* j, int* freed) {
  FrameGuard g{freed};
  co_await NextFrame();
  c->StopSequence(*self);
  j->push_back("victim.stopped");  // the body runs on to its next wait
  co_await NextFrame();
  j->push_back("victim.after");
}

Sequence Stops(Component* c, const SequenceHandle* target) {
  c->StopSequence(*target);
  co_return;
}

Sequence StartsAStopper(Component* c, const SequenceHandle* self, Journal* j, int* freed) {
  FrameGuard g{freed};
  co_await NextFrame();
  c->StartSequence(Stops(c, self));
  j->push_back("victim.stopped");
  co_await NextFrame();
  j->push_back("victim.after");
}

Sequence StopsLater(Component* c, const SequenceHandle* target) {
  co_await NextFrame();
  c->StopSequence(*target);
}

// A victim sequence is stopped in frame 1 in several ways; a bystander on the same owner
// carries on; the victim's frame is freed once.
TEST(SequenceTest, StopEndsOneSequenceFromAnywhere) {
  enum class From { Outside, Itself, SequenceItStarted, OtherSequenceSamePass };
  struct Case {
    From from;
    size_t runningBeforeFirstFrame;
  };
  const Case cases[] = {
      {From::Outside, 1}, {From::Itself, 2}, {From::SequenceItStarted, 2},
      {From::OtherSequenceSamePass, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    Engine e;
    Journal j;
    int freed = 0, bystanderFreed = 0;
    Idle* owner = e.CreateObject("Owner")->AddComponent<Idle>();
    SequenceHandle victim;
    owner->StartSequence(
        Waits(&j, "bystander", {NextFrame(), NextFrame(), NextFrame()}, &bystanderFreed));
    switch (c.from) {
      case From::Outside:
        victim = owner->StartSequence(
            Waits(&j, "victim", {NextFrame(), NextFrame(), NextFrame()}, &freed));
        owner->StopSequence(victim);
        break;
      case From::Itself:
        victim = owner->StartSequence(StopsItself(owner, &victim, &j, &freed));
        break;
      case From::SequenceItStarted:
        victim = owner->StartSequence(StartsAStopper(owner, &victim, &j, &freed));
        break;
      case From::OtherSequenceSamePass:
        // Started first, so it runs first in the pass in which the victim is due too.
        owner->StartSequence(StopsLater(owner, &victim));
        victim = owner->StartSequence(
            Waits(&j, "victim", {NextFrame(), NextFrame(), NextFrame()}, &freed));
        break;
    }
    EXPECT_EQ(e.RunningSequences(), c.runningBeforeFirstFrame);
    for (int f = 0; f < 3; ++f) e.Step(0.02);
    for (const auto& line : j)
      EXPECT_TRUE(line == "victim.0" || line == "victim.stopped" ||
                  line.rfind("bystander.", 0) == 0)
          << line;
    EXPECT_EQ(std::count(j.begin(), j.end(), "bystander.3"), 1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(e.RunningSequences(), 0u);
    owner->StopSequence(victim);  // stale: nothing
    owner->StopSequence({});
  }
}

// Runs `act` in the first frame, between notes, then waits twice more.
Sequence Act(Journal* j, std::string name, std::function<void()> act, int* freed) {
  FrameGuard g{freed};
  co_await NextFrame();
  j->push_back(name + ".1");
  if (act) act();
  j->push_back(name + ".2");
  co_await NextFrame();
  j->push_back(name + ".3");
  co_await WaitSeconds(10);
  j->push_back(name + ".4");
}

Sequence RunNow(std::function<void()> act) {
  act();
  co_return;
}

// The owner O (a child of G) has sequences V (NextFrame, then more waits) and W (end of every
// frame); O is destroyed in frame 1 in several ways. Its sequences end at once, and each
// sequence frame is freed exactly once, before the engine goes.
TEST(SequenceTest, DestroyingTheOwnerEndsItsSequencesFromAnywhere) {
  enum class From {
    Outside, OwnSequence, SequenceItStarted, OtherOwnersSequence, OwnUpdate,
    ParentFromOwnSequence, OwnOnDestroy,
  };
  struct Case {
    From from;
    Journal expect;
  };
  const Case cases[] = {
      {From::Outside, {"V.1", "V.2"}},
      {From::OwnSequence, {"V.1", "V.2"}},
      {From::SequenceItStarted, {"V.1", "V.2"}},
      {From::OtherOwnersSequence, {"X.1", "X.2", "X.3"}},  // X runs on
      {From::OwnUpdate, {}},
      {From::ParentFromOwnSequence, {"V.1", "V.2"}},
      {From::OwnOnDestroy, {"V.1", "V.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    int freed = 0, started = 0;
    {
      Engine e;
      Journal j;
      SceneObject* g = e.CreateObject("G");
      SceneObject* o = e.CreateObject("O", g);
      Probe* p = o->AddComponent<Probe>(&j, "P");
      Ref<SceneObject> ro(o);
      auto destroyO = [&] { e.Destroy(ro); };
      std::function<void()> act;
      switch (c.from) {
        case From::OwnSequence: act = destroyO; break;
        case From::SequenceItStarted: act = [&] { p->StartSequence(RunNow(destroyO)); }; break;
        case From::ParentFromOwnSequence: act = [&] { e.Destroy(g); }; break;
        case From::OwnOnDestroy:
          act = destroyO;
          p->onDestroy = [&](Probe& self) {
            ++started;
            self.StartSequence(Act(&j, "D", nullptr, &freed));
          };
          break;
        case From::OwnUpdate:
          p->onUpdate = [&](Probe&) {
            if (e.Time().frameCount == 1) destroyO();
          };
          break;
        case From::OtherOwnersSequence: {
          // Started first, so it runs first in the pass in which V is due too.
          Idle* other = e.CreateObject("Other")->AddComponent<Idle>();
          other->StartSequence(Act(&j, "X", destroyO, &freed));
          ++started;
          break;
        }
        case From::Outside: break;
      }
      p->StartSequence(Act(&j, "V", act, &freed));
      p->StartSequence(Waits(&j, "W", {EndOfFrame(), EndOfFrame(), EndOfFrame()}, &freed));
      started += 2;
      j.clear();
      e.Step(0.02);
      if (c.from == From::Outside) destroyO();
      EXPECT_FALSE(ro);
      const size_t othersLeft = c.from == From::OtherOwnersSequence ? 1 : 0;
      EXPECT_EQ(e.RunningSequences(), othersLeft);
      for (int f = 0; f < 3; ++f) e.Step(0.02);
      Journal seen;
      for (const auto& line : j)
        if (line[0] == 'V' || line[0] == 'X' || line[0] == 'D') seen.push_back(line);
      EXPECT_EQ(seen, c.expect);
      EXPECT_EQ(freed, started - static_cast<int>(othersLeft));
    }
    EXPECT_EQ(freed, started);
  }
}

}  // namespace
}  // namespace hs
