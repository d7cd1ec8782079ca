// The hand menu's layout: the panel that rides on the non-dominant hand, its pages and every
// control on them, each with a stable name and its binding. The scene configuration hands the
// parts to the menu's components.
#pragma once

#include <array>

#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"

namespace hs {

struct HandMenuParts {
  Ref<SceneObject> root;  // "HandMenu": follows the hand
  Ref<PanelGroup> hideEverything;  // on the root: hides the whole menu until its first frame
  Ref<SceneObject> canvas;         // "HandMenu/Canvas": the panel
  Ref<PanelGroup> canvasGroup;     // the faded group
  Ref<TextLabel> batteryText;
  Ref<SceneObject> measureUI, measureUIIcon, settingsUI, settingsUIIcon;
  Ref<SceneObject> lengthMultiUI, tutorialUI, handTrackingUI, debugUI;
  Ref<TextLabel> gridCorrectionText, angleCorrectionText;
  Ref<SceneObject> gridCorrectionSlider, angleCorrectionSlider, angleCorrectionUI;
  Ref<Slider> gridActive, gridStep, angleActive, angleStep;
  Ref<Slider> contrast, brightness, posterize;
  Ref<Toggle> enableEdge;
  Ref<SceneObject> edgeTitleEnabled, edgeTitleDisabled, edgeColor, edgeSlider;
  Ref<SceneObject> colorPickers[3];  // edge, first and second gradient colour
  // The music strip below the menu: its play and pause buttons (one shown) and its status.
  Ref<SceneObject> musicPlay, musicPause;
  Ref<TextLabel> musicStatus;
  Ref<TextLabel> tutorialDebugText;  // on the debug panel
};

// Builds the menu's objects and controls; `makePicker` adds the colour picker component (of the
// scene's picker class) to an object and returns it.
HandMenuParts BuildHandMenuLayout(Engine& e, ColorPicker* (*makePicker)(Engine&, SceneObject*));

}  // namespace hs
