/*
 * Walks the user through numbered steps, with TutorialStep as the one place that enters a step. It
 * swaps the visible section, plays the clip, raises the events and starts the timed sequences,
 * while the public operations and LateUpdate decide which number comes next. LateUpdate listens
 * only while nextStepEnabled is set: TutorialStep clears it and WaitForAudio sets it once the
 * clip's length has passed. Steps 1 and 7 leave this cycle, unlock the tools and let WaitForEnd
 * put back the mode that StartTutorial saved.
 */
#include "tutorial/tutorial.h"

#include "measure/area/two_dimension.h"
#include "measure/length/buttons_list.h"
#include "measure/length/one_dimension.h"
#include "platform/core/engine.h"
#include "platform/maths/format.h"
#include "platform/core/log.h"
#include "platform/drawing/pointer.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"
#include "ui/canvas_fader_script.h"
#include "ui/menu_script.h"

namespace hs {

namespace {

constexpr float kFade = 2;
// The tools lock this long after a step begins, and the tool switch and the mode's return come
// this long after their step.
constexpr float kSettle = 0.1f;

// Step 7 ends the guided path and step 1 ends a quit. WaitForClick asks here as well, so a lock
// still pending from the step before cannot undo the final unlock.
bool Final(int32_t step) { return step == 7 || step == 1; }

}  // namespace

// Without a settings hub the right hand counts as dominant.
bool Tutorial::DominantRight() const {
  const Settings* s = settings.get();
  return !s || s->dominantHandRight();
}

void Tutorial::SetCanClick(bool b) {
  if (OneDimension* t = oneDimension.get()) t->canClick = b;
  if (TwoDimension* t = twoDimension.get()) t->canClick = b;
}

// True lets both rays press panels, false leaves that to the dominant hand alone: with the right
// hand dominant, left gets false || false and right gets false || true. The hand is read at the
// call, so a later change of hand shows only at the next call.
void Tutorial::SetControllerPointers(bool b) {
  const bool right = DominantRight();
  if (RayPointer* r = leftRay.get()) r->SetUiInteraction(b || !right);
  if (RayPointer* r = rightRay.get()) r->SetUiInteraction(b || right);
}

// A tool that is not set reads as False, the same as one that is locked.
std::string Tutorial::StateText() const {
  const OneDimension* one = oneDimension.get();
  const TwoDimension* two = twoDimension.get();
  return "currentTutorialStep: " + std::to_string(currentTutorialStep) +
         ", nextStepEnabled: " + BoolText(nextStepEnabled) +
         ", oneD.canClick: " + BoolText(one && one->canClick) +
         ", twoD.canClick: " + BoolText(two && two->canClick);
}

void Tutorial::SetDebugText(const std::string& text) {
  if (TextLabel* l = debugText.get()) l->SetText(text);
}

void Tutorial::StartTutorial(bool firstRun) {
  currentTutorialStep = 0;
  MenuScript* menu = menuScript.get();
  if (menu) {
    // Saved before the switch below, or the end of the tutorial would bring back "tutorial"
    // itself. Without a menu the field keeps its earlier value, at first "length".
    modeBeforeTutorial = menu->currentMode;
    menu->ChangeMeasuringMode("tutorial");
  }
  // A repeat run skips the offer of step 0 and goes straight to step 2.
  if (!firstRun) {
    TutorialStep(2);
    return;
  }
  TutorialStep(0);
  Log("Trying to fade in TutorialFaderScript");
  StartFade(playTutorialFaderScript, eFadeType::fade_in, kFade);
  if (PanelGroup* g = playTutorialCanvasGroup.get()) {
    // The offer takes input from the start of its fade-in. The fader sets opacity only, so step 2
    // and QuitTutorial have to switch these two flags off themselves.
    g->SetBlocksRaycasts(true);
    g->SetInteractable(true);
  }
  SetControllerPointers(true);  // either hand may press the offer's buttons
}

void Tutorial::ContinueTutorial() { TutorialStep(2); }

void Tutorial::ContinueTutorialChosenMenuHand() { TutorialStep(3); }

// Restores the mode at once, without the 0.1 s that WaitForEnd takes, and also closes the offer,
// which step 1 does not do, because a quit may come from step 0.
void Tutorial::QuitTutorial() {
  SetCanClick(true);
  if (MenuScript* menu = menuScript.get()) menu->ChangeMeasuringMode(modeBeforeTutorial);
  SetControllerPointers(false);
  TutorialStep(1);
  StartFade(playTutorialFaderScript, eFadeType::fade_out, kFade);
  if (PanelGroup* g = playTutorialCanvasGroup.get()) {
    g->SetBlocksRaycasts(false);
    g->SetInteractable(false);
  }
  if (Settings* s = settings.get()) s->HideTutorialMenu();
  // Step 1 writes this key too, but only when it has a section and a clip entry. Writing it here
  // makes the quit count in either case.
  PrefStore& store = engine().Store();
  store.SetInt("tutorialComplete", 1);
  store.RequestSave();
}

// The order matters: close the gate, hide every section, do the step's own setup, check the lists,
// show and play, then either finish or wait. The setup stands before the check, so it takes effect
// even for a step that has no section.
void Tutorial::TutorialStep(int32_t step) {
  Log("TutorialStep(" + std::to_string(step) + ")");
  nextStepEnabled = false;
  currentTutorialStep = step;
  for (const Ref<SceneObject>& s : sections)
    if (SceneObject* o = s.get()) o->SetActive(false);

  MenuScript* menu = menuScript.get();
  // The story of the step's entry is told once the step is announced.
  bool menuShown = false, headsetHidden = false;
  // ActiveSelf must be read before SetActive, otherwise a menu that was hidden would look as if it
  // had been visible and HandMenuShown would not be raised.
  auto showMenu = [&] {
    SceneObject* m = handMenu.get();
    if (!m) return;
    menuShown = !m->ActiveSelf();
    m->SetActive(true);
  };
  switch (step) {
    case 1:
      showMenu();
      SetControllerPointers(false);
      break;
    case 2:
      if (menu) menu->displayUIPointerOverride = false;
      if (PanelGroup* g = playTutorialCanvasGroup.get()) {
        g->SetBlocksRaycasts(false);
        g->SetInteractable(false);
      }
      // Step 2 is entered from the offer and also directly on a repeat run, so it closes the offer
      // without asking whether it was shown.
      StartFade(playTutorialFaderScript, eFadeType::fade_out, kFade);
      StartFade(headsetFaderScript, eFadeType::fade_out, kFade);
      headsetHidden = static_cast<bool>(headsetFaderScript);
      if (menu) menu->ChangeMeasuringMode("tutorial");
      showMenu();
      break;
    case 3:
      if (menu) {
        menu->ChangeVisualControllerMode(1);
        menu->lastControllerVisualBeforeMenu = 1;
      }
      // A brief unlock: this is not a final step, so WaitForClick locks the tools again 0.1 s
      // later, and WaitForAudio frees them when the clip is over.
      SetCanClick(true);
      break;
    case 5:
      if (menu) {
        menu->ChangeVisualControllerMode(2);
        menu->lastControllerVisualBeforeMenu = 2;
      }
      StartSequence(WaitForClickSwitch());
      break;
    default:
      break;
  }

  // A step without its section or clip is a configuration fault: it stops before showing.
  if (step < 0 || static_cast<size_t>(step) >= sections.size() ||
      static_cast<size_t>(step) >= sectionsAudio.size()) {
    Log("Tutorial: there is no section or voice clip for step " + std::to_string(step));
    return;
  }
  const auto index = static_cast<size_t>(step);
  if (SceneObject* o = sections[index].get()) o->SetActive(true);
  const std::shared_ptr<const AudioClip>& clip = sectionsAudio[index];
  if (AudioPlayer* a = audioSource.get()) {
    a->SetClip(clip);
    a->Play();
  }
  tutorialEvents.Invoke({TutorialEvent::Kind::Step, step, 0, {}});
  if (menuShown) tutorialEvents.Invoke({TutorialEvent::Kind::HandMenuShown, step, 0, {}});
  if (headsetHidden) tutorialEvents.Invoke({TutorialEvent::Kind::HeadsetPanelHidden, step, 0, {}});

  if (Final(step)) {
    nextStepEnabled = false;
    SetCanClick(true);
    // WaitForEnd first waits 0.1 s, so Completed below is raised before ModeRestored.
    StartSequence(WaitForEnd());
    PrefStore& store = engine().Store();
    store.SetInt("tutorialComplete", 1);
    store.RequestSave();
    tutorialEvents.Invoke({TutorialEvent::Kind::Completed, step, 0, {}});
    // An earlier step's WaitForAudio runs on; its end changes nothing that counts here.
  } else {
    // Without this, the wait of a step left early, as by a panel button during its clip, would set
    // nextStepEnabled for the new step before the new clip had ended.
    StopSequence(lastRoutine);
    lastRoutine = StartSequence(WaitForAudio(clip ? clip->length : 0));
  }
  SetDebugText("TutorialStep(" + std::to_string(step) + ") " + StateText());
}

// Times the voice by the clip's length in seconds and does not ask the player whether it has
// finished.
Sequence Tutorial::WaitForAudio(float wait) {
  const int32_t step = currentTutorialStep;
  // Runs as a sequence of its own, so its 0.1 s overlaps the wait below. With a clip of 8 s the
  // tools lock at 0.1 s and are freed at 8 s, not at 8.1 s.
  StartSequence(WaitForClick());
  SetDebugText("WaitForAudio(waiting: " + FormatFloat(wait) + ") " + StateText());
  co_await WaitSeconds(wait);
  nextStepEnabled = true;
  SetCanClick(true);
  SetDebugText("WaitForAudio() " + StateText());
  // A step the user has left (the tutorial was quit meanwhile) waits for nothing any more.
  if (currentTutorialStep == step)
    tutorialEvents.Invoke({TutorialEvent::Kind::VoiceOver, step, 0, {}});
}

// Once the tutorial has ended (a quit in the first 0.1 s of a step), the tools stay clickable,
// as the end promises.
Sequence Tutorial::WaitForClick() {
  co_await WaitSeconds(kSettle);
  if (!Final(currentTutorialStep)) SetCanClick(false);
}

Sequence Tutorial::WaitForClickSwitch() {
  co_await WaitSeconds(kSettle);
  if (OneDimension* t = oneDimension.get()) t->EnableMeasuring(false);
  if (TwoDimension* t = twoDimension.get()) t->EnableMeasuring(true);
}

// For step 7 this is the only place that restores the mode; after a quit it repeats what
// QuitTutorial has already done.
Sequence Tutorial::WaitForEnd() {
  co_await WaitSeconds(kSettle);
  if (MenuScript* menu = menuScript.get()) menu->ChangeMeasuringMode(modeBeforeTutorial);
  SetDebugText("WaitForEnd() menuScript.ChangeMeasuringMode(" + modeBeforeTutorial + ")");
  tutorialEvents.Invoke({TutorialEvent::Kind::ModeRestored, currentTutorialStep, 0, modeBeforeTutorial});
}

// Without a settings hub no press is heard, and presses are ignored while the UI pointers are
// displayed. The trigger is tested before the grip: if the second grip and the trigger fall in one
// frame, the trigger still sees a count of 1, the grip raises it to 2, and only the next trigger
// press leads to step 7.
void Tutorial::LateUpdate() {
  if (!nextStepEnabled) return;
  const Settings* s = settings.get();
  if (!s) return;
  const Headset& h = engine().headset();
  const Hand dominant = s->dominantHandRight() ? Hand::Right : Hand::Left;
  if (!s->displayingUIPointers() && h.GetDown(ButtonsList::startStop, dominant)) {
    // Steps 0 and 2 fall outside this range because they go on through panel buttons; a trigger
    // press there does nothing.
    if (currentTutorialStep >= 3 && currentTutorialStep <= 5) {
      TutorialStep(currentTutorialStep + 1);
    } else if (currentTutorialStep == 6 && addedAreaPoints >= 2) {
      TutorialStep(7);
    }
  }
  // A grip counts only while step 6 waits: not in the frame in which the trigger has just
  // entered step 6 and its clip begins.
  if (nextStepEnabled && currentTutorialStep == 6 && !s->displayingUIPointers() &&
      h.GetDown(ButtonsList::addSection, dominant)) {
    ++addedAreaPoints;
    tutorialEvents.Invoke({TutorialEvent::Kind::AreaPointCounted, 6, addedAreaPoints, {}});
  }
}

// An empty clip entry gives an empty name instead of being left out, so position n in the result
// still belongs to step n.
std::vector<std::string> Tutorial::sectionsAudioNames() const {
  std::vector<std::string> names;
  for (const auto& c : sectionsAudio) names.push_back(c ? c->name : std::string());
  return names;
}

HS_DEFINE_COMPONENT(Tutorial)
void Tutorial::Declare(ClassBuilder<Tutorial>& c) {
  // The clips and the running sequence are exposed through getters, as a list of names and a yes
  // or no. The other fields are declared directly.
  c.HS_FIELD(sections)
      .Field("sectionsAudio", &Self::sectionsAudioNames)
      .HS_FIELD(audioSource)
      .HS_FIELD(menuScript)
      .HS_FIELD(oneDimension)
      .HS_FIELD(twoDimension)
      .HS_FIELD(settings)
      .HS_FIELD(playTutorialFaderScript)
      .HS_FIELD(headsetFaderScript)
      .HS_FIELD(playTutorialCanvasGroup)
      .HS_FIELD(handMenu)
      .HS_FIELD(debugText)
      .HS_FIELD(leftRay)
      .HS_FIELD(rightRay)
      .HS_FIELD(currentTutorialStep)
      .HS_FIELD(addedAreaPoints)
      .HS_FIELD(nextStepEnabled)
      .HS_FIELD(modeBeforeTutorial)
      .Field("lastRoutine", &Self::lastRoutineSet);
  // TutorialStep is not among the operations, so a caller by name can enter a step only through
  // these four.
  c.HS_OP(StartTutorial)
      .HS_OP(ContinueTutorial)
      .HS_OP(ContinueTutorialChosenMenuHand)
      .HS_OP(QuitTutorial);
}

}  // namespace hs
