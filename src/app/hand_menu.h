// The hand menu's layout: the panel that rides on the non-dominant hand, its pages and every
// control on them, each with a stable name and its binding. The scene configuration hands the
// parts to the menu's components.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"

namespace hs {

// The menu panel's size (metres), its large buttons, the switches' column (the row of the page's
// switches, and the grid's and the angles' on/off sliders), and where the page icon stands.
inline constexpr Vec2 kHandMenuPanel{0.30f, 0.40f};
inline constexpr Vec2 kHandMenuBig{0.12f, 0.045f};
inline constexpr Vec2 kHandMenuSmall{0.065f, 0.03f};
inline constexpr float kHandMenuSwitchWidth = 0.04f;
inline constexpr float kHandMenuSwitchX[3] = {-0.11f, -0.01f, 0.09f};
inline constexpr float kHandMenuSwitchRowY = 0.078f;
inline constexpr Vec2 kHandMenuIconAt{0.07f, 0.18f};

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
  // The buttons that mark a choice (their backgrounds): one per measuring mode, and the
  // dominant hand's on the settings and the tutorial pages.
  struct ModeButton {
    std::string mode;
    Ref<Renderer> background;
  };
  struct HandButton {
    bool right;
    Ref<Renderer> background;
  };
  std::vector<ModeButton> modeButtons;
  std::vector<HandButton> handButtons;
  // The state texts of the on/off switches, by the option each shows ("snapToGrid",
  // "snapToAngles", "tipsOnSurfaces", "keepMeasurements", "imperial").
  struct SwitchText {
    std::string option;
    Ref<TextLabel> text;
  };
  std::vector<SwitchText> switchTexts;
  // How far the menu reaches below the panel's centre (its music strip's lower edge), metres.
  float menuBottom = 0;
};

// Builds the menu's objects and controls; `makePicker` adds the colour picker component (of the
// scene's picker class) to an object and returns it.
HandMenuParts BuildHandMenuLayout(Engine& e, ColorPicker* (*makePicker)(Engine&, SceneObject*));

}  // namespace hs
