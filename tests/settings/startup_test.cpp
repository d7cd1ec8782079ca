// The start-up of the options hub in the real scene: the first run's notices and their times,
// with and without a network connection, the later run's release, the tutorial panel's hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "first_run_scene.h"
#include "later_run.h"
#include "platform/drawing/pointer.h"
#include "platform/engine_probe.h"
#include "ui/canvas_fader_script.h"

namespace hs {
namespace {

// The start-up begins in the first frame and not at zero, so the expected times below are written
// as offsets from this.
constexpr double kFirst = FirstRunScene::kFrame;  // the time of the first frame

std::unique_ptr<MemoryPrefStore> StoreWith(const std::string& key, const PrefValue& v) {
  auto store = std::make_unique<MemoryPrefStore>();
  store->Set(key, v);
  return store;
}

// --- a first run ---

struct NetworkCase {
  const char* name;
  NetworkReachability atStart;
  double changeAt;  // seconds from the start; 0: no change
  NetworkReachability changeTo;
  bool warning;  // whether the connection warning shows
};

class StartupFirstRunTest : public ::testing::TestWithParam<NetworkCase> {};

// Without a warning the disclaimer shows at 0 s, goes at 8 s and the tutorial starts at 10 s,
// counted from the first frame. With one, the warning shows at 10 s and goes at 18 s, which moves
// the tutorial to 20 s.
TEST_P(StartupFirstRunTest, NoticesFadeAtTheirTimesThenTheTutorialStarts) {
  const NetworkCase& c = GetParam();
  FirstRunScene s;
  s.e.device().network = c.atStart;
  const double tutorialAt = kFirst + (c.warning ? 20 : 10);
  // The small margin keeps a rounding error in the summed frame times from adding one more frame.
  while (s.Now() < tutorialAt - 1e-9) {
    // Set before the frame runs, so the first frame that begins at or after changeAt already sees
    // the new state.
    if (c.changeAt > 0 && s.Now() >= c.changeAt) s.e.device().network = c.changeTo;
    s.Frame();
    // The last frame is left out, because in it the notices end and the first tutorial step
    // begins.
    if (s.Now() < tutorialAt - 1e-9) {
      ASSERT_TRUE(s.ToolsLocked()) << "at " << s.Now();
      ASSERT_FALSE(s.MenuShown()) << "at " << s.Now();
      ASSERT_EQ(s.Count("tutorial step"), 0) << "at " << s.Now();
    }
    // True only in a frame whose time is exactly this sum, so the check depends on the frame
    // length reaching it. By then the 2 s fade that began at 0 s has been over for half a second.
    if (s.Now() == kFirst + 2.5) {
      EXPECT_GE(s.Opacity(s.app->notices.disclaimer), 1.0f) << "faded in over 2 s";
    }
    if (s.Now() == kFirst + 10.5) {
      EXPECT_LE(s.Opacity(s.app->notices.disclaimer), 0.0f) << "faded out over 2 s";
    }
    if (c.warning && s.Now() == kFirst + 12.5) {
      EXPECT_GE(s.Opacity(s.app->notices.connectionWarning), 1.0f);
    }
  }
  EXPECT_EQ(s.TimeOf("disclaimer shown"), kFirst) << s.Story();
  EXPECT_EQ(s.TimeOf("disclaimer hidden"), kFirst + 8);
  EXPECT_EQ(s.TimeOf("first-run notices over"), tutorialAt);
  EXPECT_EQ(s.TimeOf("tutorial step 0"), tutorialAt);
  EXPECT_EQ(s.tutorial().currentTutorialStep, 0);
  // TimeOf gives -1 for a line that is not in the story, so the same comparison covers the runs
  // without a warning.
  EXPECT_EQ(s.TimeOf("connection warning shown"), c.warning ? kFirst + 10 : -1);
  EXPECT_EQ(s.TimeOf("connection warning hidden"), c.warning ? kFirst + 18 : -1);
  EXPECT_EQ(s.Opacity(s.app->notices.connectionWarning), 0.0f);
  EXPECT_EQ(s.Count("tools released"), 0) << "the tutorial releases the tools on a first run";
  EXPECT_EQ(s.Opacity(s.app->notices.headset), 1.0f) << "shown until the tour begins";
}

// Reachability is read once, when the disclaimer fades out at 8 s.
INSTANTIATE_TEST_SUITE_P(
    Startup, StartupFirstRunTest,
    ::testing::Values(
        NetworkCase{"Online", NetworkReachability::ViaLocalAreaNetwork, 0, {}, false},
        NetworkCase{"OnACarrierNetwork", NetworkReachability::ViaCarrier, 0, {}, false},
        NetworkCase{"Offline", NetworkReachability::NotReachable, 0, {}, true},
        NetworkCase{"LostBeforeTheDisclaimerEnds", NetworkReachability::ViaLocalAreaNetwork, 5,
                    NetworkReachability::NotReachable, true},
        NetworkCase{"LostAfterItWasRead", NetworkReachability::ViaLocalAreaNetwork, 9,
                    NetworkReachability::NotReachable, false},
        NetworkCase{"BackAfterItWasRead", NetworkReachability::NotReachable, 9,
                    NetworkReachability::ViaLocalAreaNetwork, true}),
    [](const ::testing::TestParamInfo<NetworkCase>& i) { return std::string(i.param.name); });

// Every notice the start-up and the tutorial fade, in and out, fades over 2 s: offline, the
// disclaimer and the connection warning, the offer of the tour, then the headset panel and the
// offer going as the tour begins, and the tutorial panel when it is closed. A later run offline
// fades the warning and the headset panel alike.
TEST(StartupFadesTest, EveryNoticeFadesOverTwoSeconds) {
  for (const bool firstRun : {true, false}) {
    SCOPED_TRACE(firstRun ? "first run" : "later run");
    // An empty store makes a first run; LaterRunStore makes the start-up take the other path,
    // which has no disclaimer and no tour.
    FirstRunScene s(firstRun ? std::make_unique<MemoryPrefStore>() : LaterRunStore());
    s.e.device().network = NetworkReachability::NotReachable;
    const App::Notices& n = s.app->notices;
    std::vector<CanvasFaderScript*> faders;
    for (const Ref<PanelGroup>* g : {&n.headset, &n.disclaimer, &n.connectionWarning, &n.tutorial,
                                     &n.playTutorial})
      faders.push_back((*g)->object().GetComponent<CanvasFaderScript>());
    int fades = 0;  // frames in which some notice fades
    auto runFor = [&](double seconds) {
      const double until = s.Now() + seconds;
      while (s.Now() < until - 1e-9) {
        s.Frame();
        for (const CanvasFaderScript* f : faders) {
          if (!f->_isFading) continue;
          ++fades;
          EXPECT_EQ(f->fadingDuration, 2) << f->object().Name() << " at " << s.Now();
          // Opacity runs from 0 to 1, so a fade of 2 s changes it by 1 / 2 = 0.5 a second.
          EXPECT_EQ(f->fadeSpeed, 0.5f) << f->object().Name() << " at " << s.Now();
        }
      }
    };
    // Long enough for the notices of an offline first run, which end 20 s after the first frame,
    // and for the fades that follow.
    runFor(25);
    if (firstRun) {
      s.tutorial().ContinueTutorial();
      runFor(3);
      s.tutorial().QuitTutorial();
      runFor(4);
    }
    // Keeps the test from passing because nothing faded. Two panels fading in one frame count
    // twice. A later run offline has three fades, the warning in and out and the headset panel
    // out, so the count must be above 360.
    EXPECT_GT(fades, firstRun ? 7 * 120 : 3 * 120) << s.Story();
  }
}

// --- a later run ---

// Online, the release happens inside the hub's before-first-frame call: a component that starts
// right after the hub already finds the hand menu shown, the tools clickable and the headset
// panel fading out.
TEST(StartupLaterRunTest, OnlineReleasesWithinTheHubsFirstFrameCall) {
  FirstRunScene s(LaterRunStore());
  test_support::Journal journal;
  // Created after the scene, so its start call comes after the hub's within the same frame and
  // sees what the hub has just done.
  auto* probe = s.e.CreateObject("Probe")->AddComponent<test_support::Probe>(&journal, "probe");
  bool checked = false;
  probe->onStart = [&](test_support::Probe&) {
    checked = true;
    EXPECT_TRUE(s.MenuShown());
    EXPECT_TRUE(s.ToolsTakeClicks());
    const CanvasFaderScript& headset = *s.settings().headsetFaderScript;
    EXPECT_TRUE(headset._isFading);
    EXPECT_EQ(headset.fadeType, eFadeType::fade_out);
    EXPECT_EQ(headset.fadingDuration, 2);
    EXPECT_EQ(s.e.Time().frameCount, 1u);
  };
  s.Frame();
  // Without this the test would pass even if the probe had never started and none of the checks
  // inside it had run.
  EXPECT_TRUE(checked);
  // The fade begins in the hub's start call and advances later in that same frame: kFirst seconds
  // at 0.5 a second take off kFirst / 2.
  EXPECT_EQ(s.Opacity(s.app->notices.headset), 1 - kFirst / 2) << "faded in the first frame";
  EXPECT_EQ(s.TimeOf("headset panel hidden"), kFirst);
  EXPECT_EQ(s.TimeOf("tools released"), kFirst);
  EXPECT_EQ(s.Count("disclaimer"), 0);
  EXPECT_EQ(s.Count("connection warning"), 0);
  s.RunFor(30);
  EXPECT_EQ(s.Count("tutorial"), 0) << s.Story();
}

// On a later run the warning comes 2 s after the first frame, not 10 s as on a first run, since no
// disclaimer precedes it. The tools stay locked until 10 s, when the warning and the headset panel
// go and the release happens in a single frame.
TEST(StartupLaterRunTest, OfflineShowsTheWarningThenReleasesAtTenSeconds) {
  FirstRunScene s(LaterRunStore());
  s.e.device().network = NetworkReachability::NotReachable;
  while (s.Now() < kFirst + 10 - 1e-9) {
    s.Frame();
    if (s.Now() < kFirst + 10 - 1e-9) {
      ASSERT_TRUE(s.ToolsLocked()) << "at " << s.Now();
      ASSERT_FALSE(s.MenuShown()) << "at " << s.Now();
    }
  }
  EXPECT_TRUE(s.ToolsTakeClicks());
  EXPECT_TRUE(s.MenuShown());
  EXPECT_EQ(s.TimeOf("connection warning shown"), kFirst + 2) << s.Story();
  for (const char* line : {"connection warning hidden", "headset panel hidden", "tools released"})
    EXPECT_EQ(s.TimeOf(line), kFirst + 10) << line;
  EXPECT_EQ(s.settings().internetConnectionWarningFaderScript->fadeType, eFadeType::fade_out);
  EXPECT_EQ(s.Count("disclaimer"), 0);
}

// The order must match the values given to StartupTutorialCompleteTest below, and the index must
// stay under six, so a value added there needs a name here.
std::string StoredName(size_t i) {
  const char* names[] = {"One", "Zero", "Negative", "FloatZero", "EmptyText", "Text"};
  return names[i];
}

// Only whether "tutorialComplete" is stored counts, never its value or its type.
class StartupTutorialCompleteTest : public ::testing::TestWithParam<PrefValue> {};

TEST_P(StartupTutorialCompleteTest, AnyStoredValueTakesTheLaterRunPath) {
  FirstRunScene s(StoreWith("tutorialComplete", GetParam()));
  s.Frame();
  EXPECT_TRUE(s.ToolsTakeClicks());
  EXPECT_TRUE(s.MenuShown());
  EXPECT_EQ(s.Count("disclaimer"), 0);
  const auto& lines = s.e.device().log.Lines();
  // The log line names the branch taken, so the test does not rest on the visible effects alone.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CheckTutorial() -> else {}"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupTutorialCompleteTest,
                         ::testing::Values(PrefValue(int32_t{1}), PrefValue(int32_t{0}),
                                           PrefValue(int32_t{-7}), PrefValue(0.0f),
                                           PrefValue(std::string()), PrefValue(std::string("no"))),
                         [](const ::testing::TestParamInfo<PrefValue>& i) {
                           return StoredName(i.index);
                         });

// A plain TEST may share the suite name, because the parameterised instances are listed with the
// prefix "Startup/".
TEST(StartupFirstRunTest, WithoutTheKeyTheFirstRunPathIsLogged) {
  FirstRunScene s;
  s.Frame();
  const auto& lines = s.e.device().log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CheckTutorial() -> RunTutorial()"), lines.end());
  EXPECT_TRUE(s.ToolsLocked());
  EXPECT_FALSE(s.MenuShown());
}

// --- hiding the tutorial panel ---

struct HeadsetCase {
  float opacity;
  bool fades;
};

class StartupHideTutorialTest : public ::testing::TestWithParam<HeadsetCase> {};

TEST_P(StartupHideTutorialTest, TheHeadsetPanelFollowsOnlyWhileMoreThanHalfShown) {
  FirstRunScene s;
  s.Frame();
  CanvasFaderScript& headset = *s.settings().headsetFaderScript;
  CanvasFaderScript& tutorial = *s.settings().tutorialFaderScript;
  ASSERT_FALSE(headset._isFading);
  // The fader keeps its own copy of the opacity beside that of the canvas group, so both are set
  // to describe the same panel.
  headset._alpha = GetParam().opacity;
  headset._canvasGroup->SetAlpha(GetParam().opacity);
  // The tutorial panel starts to fade within this call, while the headset panel is decided on 1.5
  // s later. The bound is strict: 0.51 fades and 0.5 stays.
  s.settings().HideTutorialMenu();
  EXPECT_TRUE(tutorial._isFading);
  EXPECT_EQ(tutorial.fadeType, eFadeType::fade_out);
  EXPECT_EQ(tutorial.fadingDuration, 2);
  const double hidden = s.Now();
  // Stops one frame short of the 1.5 s, so the single frame after it is the one in which the
  // decision falls.
  s.RunUntil(hidden + 1.5 - FirstRunScene::kFrame);
  EXPECT_FALSE(headset._isFading) << "not before 1.5 s";
  s.Frame();
  EXPECT_EQ(headset._isFading, GetParam().fades);
  if (GetParam().fades) {
    EXPECT_EQ(headset.fadeType, eFadeType::fade_out);
    EXPECT_EQ(headset.fadingDuration, 2);
  }
  EXPECT_EQ(s.Count("headset panel hidden"), GetParam().fades ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupHideTutorialTest,
                         ::testing::Values(HeadsetCase{1, true}, HeadsetCase{0.51f, true},
                                           HeadsetCase{0.5f, false}, HeadsetCase{0, false}),
                         [](const ::testing::TestParamInfo<HeadsetCase>& i) {
                           // Written as a percentage to avoid a decimal point, which test names
                           // may not hold: 0.51 gives "Opacity51", distinct from the "Opacity50"
                           // of the limit.
                           return "Opacity" + std::to_string(static_cast<int>(i.param.opacity * 100));
                         });

// --- the development build's rays ---

TEST(StartupRaysTest, OnlyADevelopmentBuildPaintsTargetlessRaysRed) {
  for (bool development : {false, true}) {
    SCOPED_TRACE(development ? "development build" : "release build");
    FirstRunScene s;
    s.e.device().developmentBuild = development;
    // A copy, not a reference, since the first frame may repaint the ray's own gradient. It is
    // taken from the right ray and compared with both, so the two rays must begin with the same
    // colours.
    const Gradient before = s.settings().rightRayLineVisual->invalidColorGradient();
    s.Frame();
    for (const Ref<RayLineVisual>& ray :
         {s.settings().leftRayLineVisual, s.settings().rightRayLineVisual}) {
      const Gradient& g = ray->invalidColorGradient();
      if (!development) {
        EXPECT_TRUE(g == before);
        continue;
      }
      // The start, middle and end of the gradient, so a ray that is red only at its ends would
      // fail.
      for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(g.Evaluate(t), Color(1, 0, 0, 1)) << t;
    }
  }
}

}  // namespace
}  // namespace hs
