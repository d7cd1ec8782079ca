// The guided tutorial in the real scene, reached as a first run reaches it (at 10 s): its steps,
// the presses that count and those that do not, the tools' lock while a clip plays, quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/clips.h"
#include "first_run_scene.h"
#include "measure/length/buttons_list.h"
#include "platform/drawing/pointer.h"

namespace hs {
namespace {

constexpr uint32_t kTrigger = ButtonsList::startStop;
constexpr uint32_t kGrip = ButtonsList::addSection;
constexpr double kFrame = FirstRunScene::kFrame;

float ClipLength(int step) { return VoiceClips()[static_cast<size_t>(step)]->length; }

class TutorialTest : public ::testing::Test {
 protected:
  FirstRunScene s;
  double stepStart = 0;  // when the current step began

  TutorialTest() {
    s.RunUntil(kFrame + 10);  // the notices; the tutorial offers itself
    stepStart = s.Now();
  }

  Tutorial& t() { return s.tutorial(); }
  int Step() { return t().currentTutorialStep; }
  // Runs until the current step's clip is over (its wait counts from then on).
  void WaitVoice() {
    const double until = stepStart + ClipLength(Step());
    s.RunUntil(until);
    ASSERT_TRUE(t().nextStepEnabled) << "step " << Step();
  }
  void Mark() { stepStart = s.Now(); }
  void Continue() {
    t().ContinueTutorial();
    Mark();
  }
  void ChooseHand() {
    t().ContinueTutorialChosenMenuHand();
    Mark();
  }
  // A press of the dominant controller's buttons after the clip; the step it led to begins.
  void PressAfterVoice(uint32_t buttons) {
    WaitVoice();
    const int before = Step();
    s.Press(buttons);
    if (Step() != before) Mark();
  }
  // Walks the guided path with the presses each step asks for, until step `n` has begun.
  void GoTo(int n) {
    if (Step() == 0 && n > 0) Continue();
    if (Step() == 2 && n > 2) {
      ChooseHand();
      s.e.headset().Controller(Hand::Right).pose.position = {0, 1, 0.5};
    }
    while (Step() < n) {
      if (Step() == 6) {
        for (Vec3 p : {Vec3(1, 0, 1), Vec3(1, 0, 2)}) {
          WaitVoice();
          s.e.headset().Controller(Hand::Right).pose.position = p;
          s.Press(kGrip);
        }
      }
      if (Step() == 5) s.e.headset().Controller(Hand::Right).pose.position = {0, 0, 1};
      if (Step() == 4) s.e.headset().Controller(Hand::Right).pose.position = {1.5, 1, 0.5};
      PressAfterVoice(kTrigger);
    }
    ASSERT_EQ(Step(), n);
  }
  bool Playing(int step) {
    const AudioPlayer& a = *t().audioSource;
    return a.clip() && a.clip()->name == VoiceClips()[static_cast<size_t>(step)]->name &&
           a.IsPlaying();
  }
};

TEST_F(TutorialTest, TheOfferFadesInWithBothPointersAbleToPressIt) {
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(s.Section(), 0);
  EXPECT_TRUE(Playing(0));
  EXPECT_EQ(s.menu().currentMode, "tutorial");
  EXPECT_EQ(t().modeBeforeTutorial, "length");
  const CanvasFaderScript& offer = *t().playTutorialFaderScript;
  EXPECT_TRUE(offer._isFading);
  EXPECT_EQ(offer.fadeType, eFadeType::fade_in);
  EXPECT_EQ(offer.fadingDuration, 2);
  EXPECT_TRUE(t().playTutorialCanvasGroup->interactable());
  EXPECT_TRUE(t().playTutorialCanvasGroup->blocksRaycasts());
  EXPECT_TRUE(t().leftRay->uiInteraction());
  EXPECT_TRUE(t().rightRay->uiInteraction());
  EXPECT_FALSE(s.MenuShown());
  const auto& log = s.e.device().log.Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "TutorialStep(0)"), log.end());
}

// The whole guided path: 0, 2, 3, 4, 5, 6, 7, a tape and an area measured on the way, the tools
// switched at step 5, "tutorialComplete" stored at the end and the mode of before back 0.1 s
// later.
TEST_F(TutorialTest, TheGuidedPathMeasuresATapeAndAnAreaAndEndsStored) {
  std::vector<int> steps;
  t().tutorialEvents.AddListener([&](const TutorialEvent& e) {
    if (e.kind == TutorialEvent::Kind::Step) steps.push_back(e.step);
  });
  Continue();
  EXPECT_EQ(s.Section(), 2);
  EXPECT_TRUE(Playing(2));
  EXPECT_TRUE(s.MenuShown());
  EXPECT_FALSE(s.menu().displayUIPointerOverride);
  EXPECT_FALSE(t().playTutorialCanvasGroup->interactable());
  EXPECT_FALSE(t().playTutorialCanvasGroup->blocksRaycasts());
  for (const Ref<CanvasFaderScript>& f : {t().playTutorialFaderScript, t().headsetFaderScript}) {
    EXPECT_EQ(f->fadeType, eFadeType::fade_out);
    EXPECT_TRUE(f->_isFading);
  }
  // The story tells what the user sees appear and go on the way into the tour.
  EXPECT_EQ(s.TimeOf("hand menu shown"), stepStart) << s.Story();
  EXPECT_EQ(s.TimeOf("headset panel hidden"), stepStart) << s.Story();
  // Steps 3 and 5 show the hints of the tape (1) and of the area tool (2).
  const MenuScript& m = s.menu();
  GoTo(3);
  EXPECT_EQ(m.lastControllerVisualBeforeMenu, 1);
  EXPECT_TRUE(m.controllersBackground->ActiveSelf());
  EXPECT_TRUE(m.controllers1->ActiveSelf());
  EXPECT_FALSE(m.controllers2->ActiveSelf());
  GoTo(5);
  EXPECT_EQ(m.lastControllerVisualBeforeMenu, 2);
  EXPECT_TRUE(m.controllers2->ActiveSelf());
  EXPECT_FALSE(m.controllers1->ActiveSelf());
  EXPECT_TRUE(s.tape().enable);
  s.RunUntil(stepStart + 0.1);
  EXPECT_FALSE(s.tape().enable) << "the area tool takes over 0.1 s into step 5";
  EXPECT_TRUE(s.area().enable);
  GoTo(7);
  EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(s.Count("hand menu shown"), 1);
  EXPECT_EQ(s.Section(), 7);
  EXPECT_TRUE(Playing(7));
  EXPECT_TRUE(s.ToolsTakeClicks());
  EXPECT_EQ(s.store->GetInt("tutorialComplete"), 1);
  EXPECT_EQ(static_cast<MemoryPrefStore*>(s.store)->durable.count("tutorialComplete"), 1u)
      << "saved";
  EXPECT_EQ(s.menu().currentMode, "tutorial");
  s.RunUntil(stepStart + 0.1);
  EXPECT_EQ(s.menu().currentMode, "length");
  EXPECT_TRUE(s.tape().enable);
  EXPECT_FALSE(s.area().enable);
  EXPECT_GT(s.TimeOf("tape fixed: 1.5 m"), 0) << s.Story();
  EXPECT_GT(s.TimeOf("area finished: New Area Measurement 1: 0.5m2"), 0) << s.Story();
  EXPECT_EQ(t().debugText->text(), "WaitForEnd() menuScript.ChangeMeasuringMode(length)");
  // The end section stays until the user closes it; nothing else moves the tutorial on. Its card
  // stays where it appeared, whatever the head does.
  SceneObject& panel = *s.e.FindByPath("TutorialPanel");
  const Vec3 shownAt = panel.Position();
  s.e.headset().head = {{0.5f, 1.5f, 0.2f}, Quat::Euler(0, 60, 0)};
  s.RunFor(15);
  s.Press(kTrigger);
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(s.Section(), 7);
  EXPECT_EQ(panel.Position(), shownAt);
}

// Until its last step the tutorial panel follows the head, to float in front of it.
TEST_F(TutorialTest, ThePanelFollowsTheHeadUntilTheLastStep) {
  GoTo(3);
  SceneObject& panel = *s.e.FindByPath("TutorialPanel");
  const Vec3 before = panel.Position();
  s.e.headset().head = {{0.5f, 1.5f, 0.2f}, Quat::Euler(0, 60, 0)};
  s.RunFor(3);
  EXPECT_GT(Distance(panel.Position(), before), 0.5f);
}

// In a step whose clip plays, the tools take clicks for its first 0.1 s only; they take them
// again once the clip is over.
TEST_F(TutorialTest, TheToolsRefuseClicksWhileTheClipPlays) {
  GoTo(3);
  const double start = stepStart;
  EXPECT_TRUE(s.ToolsTakeClicks());
  s.RunUntil(start + 0.1 - kFrame);
  EXPECT_TRUE(s.ToolsTakeClicks());
  s.Frame();
  EXPECT_TRUE(s.ToolsLocked());
  s.RunUntil(start + ClipLength(3) - kFrame);
  EXPECT_TRUE(s.ToolsLocked());
  EXPECT_FALSE(t().nextStepEnabled);
  EXPECT_EQ(t().debugText->text(),
            "TutorialStep(3) currentTutorialStep: 3, nextStepEnabled: False, oneD.canClick: True, "
            "twoD.canClick: True");
  s.Frame();
  EXPECT_TRUE(s.ToolsTakeClicks());
  EXPECT_TRUE(t().nextStepEnabled);
  EXPECT_EQ(t().debugText->text(),
            "WaitForAudio() currentTutorialStep: 3, nextStepEnabled: True, oneD.canClick: True, "
            "twoD.canClick: True");
}

// Which trigger presses move steps 3 to 6 on: the dominant controller's, after the clip, with no
// ray on a panel.
enum class When { DuringClip, AfterClip };
enum class How { Dominant, OtherHand, OnAPanel, LeftDominantLeftHand, LeftDominantRightHand };

struct PressCase {
  const char* name;
  int step;
  When when;
  How how;
  bool advances;
};

class TutorialPressTest : public TutorialTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(TutorialPressTest, OnlyTheDominantTriggerAfterTheClipAndOffThePanelsCounts) {
  const PressCase& c = GetParam();
  GoTo(c.step);
  if (c.step == 6 && c.when == When::AfterClip) {  // the two corners it asks for
    WaitVoice();
    s.Press(kGrip);
    s.Press(kGrip);
    ASSERT_EQ(t().addedAreaPoints, 2);
  }
  if (c.when == When::AfterClip) {
    WaitVoice();
  } else {
    s.RunFor(1);
  }
  Hand hand = Hand::Right;
  switch (c.how) {
    case How::Dominant: break;
    case How::OtherHand: hand = Hand::Left; break;
    case How::OnAPanel: s.settings().SetDisplayingUIPointers(true); break;
    case How::LeftDominantLeftHand:
      s.settings().SetDominantHand(false);
      hand = Hand::Left;
      break;
    case How::LeftDominantRightHand: s.settings().SetDominantHand(false); break;
  }
  s.Press(kTrigger, hand);
  EXPECT_EQ(Step(), c.advances ? c.step + 1 : c.step);
}

INSTANTIATE_TEST_SUITE_P(
    Tutorial, TutorialPressTest,
    ::testing::Values(PressCase{"Step3AfterTheClip", 3, When::AfterClip, How::Dominant, true},
                      PressCase{"Step3DuringTheClip", 3, When::DuringClip, How::Dominant, false},
                      PressCase{"Step4DuringTheClip", 4, When::DuringClip, How::Dominant, false},
                      PressCase{"Step5DuringTheClip", 5, When::DuringClip, How::Dominant, false},
                      PressCase{"Step6DuringTheClip", 6, When::DuringClip, How::Dominant, false},
                      PressCase{"Step4WithTheOtherHand", 4, When::AfterClip, How::OtherHand, false},
                      PressCase{"Step5OnAPanel", 5, When::AfterClip, How::OnAPanel, false},
                      PressCase{"Step6OnAPanel", 6, When::AfterClip, How::OnAPanel, false},
                      PressCase{"Step3LeftDominantLeftHand", 3, When::AfterClip,
                                How::LeftDominantLeftHand, true},
                      PressCase{"Step3LeftDominantRightHand", 3, When::AfterClip,
                                How::LeftDominantRightHand, false},
                      PressCase{"Step6AfterTheClip", 6, When::AfterClip, How::Dominant, true}),
    [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });

// In step 6 only grips after its clip count, on the dominant controller and off the panels; the
// trigger moves on once two have counted.
TEST_F(TutorialTest, StepSixCountsGripsAfterItsClipAndWantsTwo) {
  GoTo(6);
  for (int i = 0; i < 3; ++i) s.Press(kGrip);  // during the clip
  EXPECT_EQ(t().addedAreaPoints, 0);
  WaitVoice();
  s.Press(kTrigger);
  EXPECT_EQ(Step(), 6) << "no corner counted yet";
  s.Press(kGrip, Hand::Left);
  s.settings().SetDisplayingUIPointers(true);
  s.Press(kGrip);
  s.settings().SetDisplayingUIPointers(false);
  EXPECT_EQ(t().addedAreaPoints, 0) << "the other hand's grip and a grip on a panel";
  s.Press(kGrip);
  s.Press(kTrigger);
  EXPECT_EQ(Step(), 6) << "one corner is not enough";
  EXPECT_EQ(t().addedAreaPoints, 1);
  s.Press(kGrip);
  s.Press(kTrigger);
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(s.Count("tutorial counts area point"), 2);
}

// A second start in the same run keeps the count, so step 6 moves on at the first trigger after
// its clip.
TEST_F(TutorialTest, ASecondStartKeepsTheCornersCounted) {
  GoTo(7);
  const int counted = t().addedAreaPoints;
  ASSERT_GE(counted, 2);
  t().StartTutorial(true);
  Mark();
  GoTo(6);
  WaitVoice();
  s.Press(kTrigger);
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(t().addedAreaPoints, counted);
}

// Continuing while clip 0 plays stops its wait: the end of clip 0 does not open step 2's wait.
TEST_F(TutorialTest, ContinuingDuringTheOfferStopsItsWait) {
  s.RunFor(1);
  Continue();
  s.RunUntil(kFrame + 10 + ClipLength(0) + 0.5);
  EXPECT_FALSE(t().nextStepEnabled) << "step 2's clip is longer than what is left of clip 0";
  EXPECT_FALSE(s.ToolsTakeClicks());
  WaitVoice();
}

TEST_F(TutorialTest, StartingAgainWithoutTheOfferBeginsAtTheMenuHand) {
  GoTo(7);
  t().StartTutorial(false);
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(s.Section(), 2);
  EXPECT_EQ(s.menu().currentMode, "tutorial");
  EXPECT_EQ(t().modeBeforeTutorial, "tutorial") << "taken from the menu, which had not gone back";
}

// Quitting from any step: the end of the tutorial, at once.
class TutorialQuitTest : public TutorialTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialQuitTest, QuitReleasesTheToolsRestoresTheModeAndStores) {
  const int from = GetParam();
  GoTo(from);
  // Within the first 0.1 s of the step: before the step locks the tools for its clip.
  s.RunFor(0.05);
  const int headsetHidden = s.Count("headset panel hidden");
  const double quit = s.Now();
  t().QuitTutorial();
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(s.Section(), 1);
  EXPECT_TRUE(Playing(1));
  EXPECT_TRUE(s.ToolsTakeClicks());
  EXPECT_TRUE(s.MenuShown());
  EXPECT_EQ(s.menu().currentMode, "length");
  EXPECT_EQ(s.store->GetInt("tutorialComplete"), 1);
  EXPECT_EQ(static_cast<MemoryPrefStore*>(s.store)->durable.count("tutorialComplete"), 1u);
  EXPECT_FALSE(t().playTutorialCanvasGroup->interactable());
  EXPECT_FALSE(t().playTutorialCanvasGroup->blocksRaycasts());
  EXPECT_FALSE(t().leftRay->uiInteraction()) << "only the dominant ray presses panels";
  EXPECT_TRUE(t().rightRay->uiInteraction());
  const CanvasFaderScript& panel = *s.settings().tutorialFaderScript;
  EXPECT_TRUE(panel._isFading);
  EXPECT_EQ(panel.fadeType, eFadeType::fade_out);
  // The steps' own late work (the tool switch of step 5, the earlier clip's end) changes nothing
  // that stays: the mode of before comes back 0.1 s after the quit.
  s.RunFor(0.2);
  EXPECT_EQ(s.menu().currentMode, "length");
  EXPECT_TRUE(s.tape().enable);
  EXPECT_FALSE(s.area().enable);
  EXPECT_TRUE(s.ToolsTakeClicks());
  s.RunUntil(quit + 1.5 - kFrame);
  const bool headsetShown = t().headsetFaderScript->_canvasGroup->alpha() > 0.5f;
  EXPECT_EQ(headsetShown, from == 0) << "still shown after the offer; fading from step 2 on";
  s.Frame();
  EXPECT_EQ(s.Count("headset panel hidden") - headsetHidden, headsetShown ? 1 : 0)
      << "1.5 s after the quit the headset panel follows if still more than half shown";
  s.RunFor(12);
  s.Press(kTrigger);
  EXPECT_EQ(Step(), 1);
  EXPECT_TRUE(s.ToolsTakeClicks());
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialQuitTest, ::testing::Values(0, 2, 3, 4, 5, 6, 7),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "FromStep" + std::to_string(i.param);
                         });

// Quitting during step 4: step 4's wait runs on and opens, which changes nothing in step 1.
TEST_F(TutorialTest, AQuitDuringAClipLeavesItsWaitHarmless) {
  GoTo(4);
  s.RunFor(1);
  const double stepFour = stepStart;
  t().QuitTutorial();
  EXPECT_FALSE(t().nextStepEnabled);
  s.RunUntil(stepFour + ClipLength(4));
  EXPECT_TRUE(t().nextStepEnabled);
  s.Press(kTrigger);
  s.Press(kGrip);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(t().addedAreaPoints, 0);
  EXPECT_EQ(s.Count("tutorial step 4: voice over"), 0) << "step 4 was left\n" << s.Story();
}

// A scene with fewer sections than steps: the step stops before it shows anything.
TEST_F(TutorialTest, AStepWithoutItsSectionStopsBeforeShowingIt) {
  t().sections.resize(5);
  TutorialTestAccess::Step(t(), 7);
  EXPECT_EQ(Step(), 7);
  EXPECT_EQ(s.Section(), -1);
  EXPECT_FALSE(s.store->HasKey("tutorialComplete"));
  const auto& log = s.e.device().log.Lines();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Tutorial: there is no section or voice clip for step 7"),
            log.end());
  s.RunFor(1);  // and the scene runs on
}

}  // namespace
}  // namespace hs
