// The voice-guided first-run tutorial: eight steps, each an instruction section and a voice clip.
//
// While a step's clip plays the tools refuse clicks; once it is over the step waits for a panel
// button (steps 0 and 2) or for the index trigger of the dominant controller (steps 3 to 6, step
// 6 only after two grip presses). The guided path is 0, 2, 3, 4, 5, 6, 7; quitting leads to step
// 1 from any step. Steps 1 and 7 end the tutorial: the tools take clicks, "tutorialComplete" is
// stored, and 0.1 s later the measuring mode of before the tutorial comes back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/audio.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/sequence.h"

namespace hs {

class CanvasFaderScript;
class MenuScript;
class OneDimension;
class PanelGroup;
class RayPointer;
class Settings;
class TextLabel;
class TwoDimension;

// What the tutorial does, raised as it happens (for a host's report).
struct TutorialEvent {
  enum class Kind {
    Step,              // `step` was entered: its section shows, its clip plays
    VoiceOver,         // the clip of `step` ended: from now on the step's wait counts
    AreaPointCounted,  // a grip press in step 6; `count` presses so far
    Completed,         // step `step` (7 or 1) stored "tutorialComplete"
    ModeRestored,      // the measuring mode `mode` of before the tutorial is back
    HandMenuShown,     // step `step` showed the hand menu, hidden until then
    HeadsetPanelHidden,  // step `step` started the headset panel's fade-out
  };
  Kind kind = Kind::Step;
  int32_t step = 0;
  int32_t count = 0;
  std::string mode;
};

class Tutorial : public Component {
  HS_COMPONENT(Tutorial)
 public:
  // The input handling, after every component's per-frame work.
  void LateUpdate() override;

  // --- set in the scene ---
  std::vector<Ref<SceneObject>> sections;                    // at least 8: one per step
  std::vector<std::shared_ptr<const AudioClip>> sectionsAudio;  // at least 8: one per step
  Ref<AudioPlayer> audioSource;
  Ref<MenuScript> menuScript;
  Ref<OneDimension> oneDimension;
  Ref<TwoDimension> twoDimension;
  Ref<Settings> settings;
  Ref<CanvasFaderScript> playTutorialFaderScript;
  Ref<CanvasFaderScript> headsetFaderScript;
  Ref<PanelGroup> playTutorialCanvasGroup;
  Ref<SceneObject> handMenu;
  Ref<TextLabel> debugText;
  Ref<RayPointer> leftRay, rightRay;

  // --- state ---
  int32_t currentTutorialStep = 0;
  int32_t addedAreaPoints = 0;  // never reset: a second start in the same run keeps the count
  bool nextStepEnabled = false;
  std::string modeBeforeTutorial = "length";
  SequenceHandle lastRoutine;  // the WaitForAudio of the current step

  // --- operations (the first-run sequence and the tutorial panels' buttons) ---
  void StartTutorial(bool firstRun);
  void ContinueTutorial();                // to step 2
  void ContinueTutorialChosenMenuHand();  // to step 3
  void QuitTutorial();                    // to step 1, from any step

  Event<TutorialEvent> tutorialEvents;

 private:
  friend struct TutorialTestAccess;
  void TutorialStep(int32_t step);
  void SetControllerPointers(bool b);
  void SetCanClick(bool b);
  bool DominantRight() const;
  // "currentTutorialStep: 3, nextStepEnabled: False, oneD.canClick: True, twoD.canClick: True"
  std::string StateText() const;
  void SetDebugText(const std::string& text);
  Sequence WaitForAudio(float wait);
  Sequence WaitForClick();
  Sequence WaitForClickSwitch();
  Sequence WaitForEnd();

  std::vector<std::string> sectionsAudioNames() const;
  bool lastRoutineSet() const { return static_cast<bool>(lastRoutine); }
};

}  // namespace hs
