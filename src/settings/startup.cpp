// The start-up of the options hub: the notice panels of a first run, the release of a later run,
// and the hiding of the tutorial panel.
//
// Every panel is faded through its fader. Times below are seconds from the start of each
// sequence; the sequences run on the main thread and are never stopped early.
#include "measure/area/two_dimension.h"
#include "measure/length/one_dimension.h"
#include "platform/maths/curves.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/ui.h"
#include "settings/settings.h"
#include "tutorial/tutorial.h"
#include "ui/canvas_fader_script.h"

namespace hs {

namespace {

// Notices fade over two seconds.
constexpr float kFade = 2;

void SetCanClick(const Ref<OneDimension>& one, const Ref<TwoDimension>& two, bool b) {
  if (OneDimension* t = one.get()) t->canClick = b;
  if (TwoDimension* t = two.get()) t->canClick = b;
}

}  // namespace

void Settings::Start() {
  if (SceneObject* menu = handMenu.get()) menu->SetActive(false);
  SetCanClick(oneD, twoD, false);
  if (engine().device().developmentBuild) {
    // A ray without a target shows solid red in development builds.
    const Color red(1, 0, 0, 1);
    const Gradient invalid({{red, 0}, {red, 1}}, {{1, 0}, {1, 1}});
    for (const Ref<RayLineVisual>& ray : {leftRayLineVisual, rightRayLineVisual})
      if (RayLineVisual* r = ray.get()) r->SetInvalidColorGradient(invalid);
  }
  Log("Start() -> CheckTutorial()");
  CheckTutorial();
}

// Only whether the key exists counts, never its value.
void Settings::CheckTutorial() {
  if (store().HasKey("tutorialComplete")) {
    Log("CheckTutorial() -> else {}");
    StartSequence(SkipTutorial());
  } else {
    Log("CheckTutorial() -> RunTutorial()");
    RunTutorial();
  }
}

void Settings::RunTutorial() { StartSequence(DisplayDisclaimer()); }

// A first run: the disclaimer for 8 s, the connection warning for 8 s when the device was offline
// at the end of the disclaimer, then the tutorial. The tools stay locked: the tutorial releases
// them.
Sequence Settings::DisplayDisclaimer() {
  StartFade(disclaimerFaderScript, eFadeType::fade_in, kFade);
  startupEvents.Invoke(StartupStep::DisclaimerShown);
  co_await WaitSeconds(8);
  StartFade(disclaimerFaderScript, eFadeType::fade_out);
  startupEvents.Invoke(StartupStep::DisclaimerHidden);
  const bool reachable = engine().device().Reachable();  // read once, here
  co_await WaitSeconds(2);
  if (!reachable) {
    StartFade(internetConnectionWarningFaderScript, eFadeType::fade_in, kFade);
    startupEvents.Invoke(StartupStep::ConnectionWarningShown);
    co_await WaitSeconds(8);
    StartFade(internetConnectionWarningFaderScript, eFadeType::fade_out);
    startupEvents.Invoke(StartupStep::ConnectionWarningHidden);
    co_await WaitSeconds(2);
  }
  startupEvents.Invoke(StartupStep::TutorialStarted);
  if (Tutorial* t = tutorial.get()) t->StartTutorial(true);
}

// A later run. Online, the release happens at once, inside the call that starts the sequence
// (the hub's before-first-frame call); offline, after the connection warning, at 10 s.
Sequence Settings::SkipTutorial() {
  if (!engine().device().Reachable()) {
    co_await WaitSeconds(2);
    StartFade(internetConnectionWarningFaderScript, eFadeType::fade_in, kFade);
    startupEvents.Invoke(StartupStep::ConnectionWarningShown);
    co_await WaitSeconds(8);
    StartFade(internetConnectionWarningFaderScript, eFadeType::fade_out);
    startupEvents.Invoke(StartupStep::ConnectionWarningHidden);
  }
  StartFade(headsetFaderScript, eFadeType::fade_out, kFade);
  startupEvents.Invoke(StartupStep::HeadsetPanelHidden);
  if (SceneObject* menu = handMenu.get()) menu->SetActive(true);
  SetCanClick(oneD, twoD, true);
  startupEvents.Invoke(StartupStep::ToolsReleased);
}

void Settings::HideTutorialMenu() { StartSequence(HideTutorial()); }

Sequence Settings::HideTutorial() {
  StartFade(tutorialFaderScript, eFadeType::fade_out, kFade);
  startupEvents.Invoke(StartupStep::TutorialPanelHidden);
  co_await WaitSeconds(1.5);
  const CanvasFaderScript* headset = headsetFaderScript.get();
  const PanelGroup* group = headset ? headset->_canvasGroup.get() : nullptr;
  if (group && group->alpha() > 0.5f) {
    StartFade(headsetFaderScript, eFadeType::fade_out, kFade);
    startupEvents.Invoke(StartupStep::HeadsetPanelHidden);
  }
}

}  // namespace hs
