#include "app/hand_menu.h"

#include <string>

#include "app/widgets.h"

namespace hs {

namespace {

using widgets::Call;
using widgets::Label;
using widgets::MakeButton;
using widgets::MakeSlider;
using widgets::MakeToggle;
using widgets::Node;

constexpr Vec2 kPanel{0.30f, 0.36f};
constexpr Vec2 kBig{0.12f, 0.045f};
constexpr Vec2 kSmall{0.065f, 0.03f};
const Color kPanelColor{0.08f, 0.09f, 0.11f, 0.9f};

void MeasurePage(Engine& e, HandMenuParts& m) {
  SceneObject* page = Node(e, m.canvas.get(), "Measure");
  m.measureUI = page;
  Label(e, page, "Title", {0, 0.13f}, "Measure", 0.016f);
  MakeButton(e, page, "Length", {-0.07f, 0.08f}, kBig, "Length",
             Call("MenuScript.ChangeMeasuringMode", Arg(std::string("length"))));
  MakeButton(e, page, "LengthMulti", {0.07f, 0.08f}, kBig, "Chain",
             Call("MenuScript.ChangeMeasuringMode", Arg(std::string("lengthMulti"))));
  MakeButton(e, page, "Area", {-0.07f, 0.02f}, kBig, "Area",
             Call("MenuScript.ChangeMeasuringMode", Arg(std::string("area"))));
  MakeButton(e, page, "Angle", {0.07f, 0.02f}, kBig, "Angle",
             Call("MenuScript.ChangeMeasuringMode", Arg(std::string("angle"))));
  SceneObject* tools = Node(e, page, "LengthTools");
  m.lengthMultiUI = tools;
  MakeButton(e, tools, "ClearTapes", {-0.07f, -0.06f}, kBig, "Clear tapes",
             Call("OneDimension.ClearTapes"));
  MakeButton(e, tools, "ClearChains", {0.07f, -0.06f}, kBig, "Clear chains",
             Call("OneDimension.ClearMultiTapes"));
}

void SettingsPage(Engine& e, HandMenuParts& m, ColorPicker* (*makePicker)(Engine&, SceneObject*)) {
  SceneObject* page = Node(e, m.canvas.get(), "Settings");
  m.settingsUI = page;
  Label(e, page, "Title", {0, 0.135f}, "Settings", 0.014f);
  MakeButton(e, page, "RightHanded", {-0.07f, 0.105f}, kSmall, "Right-handed",
             Call("MenuScript.ChangeDominantHandRight"));
  MakeButton(e, page, "LeftHanded", {0.07f, 0.105f}, kSmall, "Left-handed",
             Call("MenuScript.ChangeDominantHandLeft"));

  // Grid snapping: an on/off slider, the step (positions 0 to 5) and its readout.
  m.gridActive = MakeSlider(e, page, "GridSnap", {-0.1f, 0.065f}, 0.05f, 0, 1, true, "Grid",
                            Call("MenuScript.SetGridActiveSlider"));
  m.gridStep = MakeSlider(e, page, "GridStep", {0.02f, 0.065f}, 0.12f, 0, 5, true, "Grid step",
                          Call("MenuScript.SetGridMeasurement"));
  m.gridCorrectionSlider = &m.gridStep->object();
  m.gridCorrectionText = Label(e, page, "GridText", {0.115f, 0.065f}, "", 0.01f);

  // Angle snapping, shown in the two length modes only.
  SceneObject* angle = Node(e, page, "AngleSnapping");
  m.angleCorrectionUI = angle;
  m.angleActive = MakeSlider(e, angle, "AngleSnap", {-0.1f, 0.025f}, 0.05f, 0, 1, true, "Angles",
                             Call("MenuScript.SetAngleActiveSlider"));
  m.angleStep = MakeSlider(e, angle, "AngleStep", {0.02f, 0.025f}, 0.12f, 0, 6, true,
                           "Angle step", Call("MenuScript.SetSnapAngle"));
  m.angleCorrectionSlider = &m.angleStep->object();
  m.angleCorrectionText = Label(e, angle, "AngleText", {0.115f, 0.025f}, "", 0.01f);

  // The camera view's style.
  SceneObject* view = Node(e, page, "Passthrough");
  m.contrast = MakeSlider(e, view, "Contrast", {0, -0.01f}, 0.22f, -1, 1, false, "Contrast",
                          Call("MenuScript.SetContrast"));
  m.brightness = MakeSlider(e, view, "Brightness", {0, -0.04f}, 0.22f, -1, 1, false, "Brightness",
                            Call("MenuScript.SetBrightness"));
  m.posterize = MakeSlider(e, view, "Posterize", {0, -0.07f}, 0.22f, 0, 1, false, "Posterize",
                           Call("MenuScript.SetPosterize"));
  m.enableEdge = MakeToggle(e, view, "Edges", {-0.12f, -0.1f}, "", Call("MenuScript.SetPassthroughEdge"));
  m.edgeTitleEnabled = &Label(e, view, "EdgeTitleOn", {-0.07f, -0.1f}, "Edges on", 0.009f)->object();
  m.edgeTitleDisabled =
      &Label(e, view, "EdgeTitleOff", {-0.07f, -0.1f}, "Edges off", 0.009f)->object();
  ColorPicker* edge = makePicker(e, Node(e, view, "EdgeColor", {0.02f, -0.1f}));
  widgets::DressPicker(e, edge, {0.07f, 0.022f}, "", Call("MenuScript.SetPassthroughEdgeColor"));
  m.edgeColor = &edge->object();
  m.edgeSlider = &Label(e, view, "EdgeColorHint", {0.1f, -0.1f}, "Edge colour", 0.008f)->object();
  ColorPicker* first = makePicker(e, Node(e, view, "FirstColor", {-0.06f, -0.13f}));
  widgets::DressPicker(e, first, {0.09f, 0.022f}, "", Call("MenuScript.SetFirstColor"));
  ColorPicker* second = makePicker(e, Node(e, view, "SecondColor", {0.06f, -0.13f}));
  widgets::DressPicker(e, second, {0.09f, 0.022f}, "", Call("MenuScript.SetSecondColor"));
  m.colorPickers[0] = &edge->object();
  m.colorPickers[1] = &first->object();
  m.colorPickers[2] = &second->object();
  for (int i = 0; i < 5; ++i)
    MakeButton(e, view, "Style" + std::to_string(i), {-0.12f + 0.06f * static_cast<float>(i), -0.16f},
               {0.05f, 0.022f}, "Style " + std::to_string(i + 1),
               Call("MenuScript.SetBuiltInPassthroughGradient", Arg(i)));
}

}  // namespace

HandMenuParts BuildHandMenuLayout(Engine& e, ColorPicker* (*makePicker)(Engine&, SceneObject*)) {
  HandMenuParts m;
  SceneObject* root = e.CreateObject("HandMenu");
  m.root = root;
  m.hideEverything = root->AddComponent<PanelGroup>();
  SceneObject* canvas = e.CreateObject("Canvas", root);
  m.canvas = canvas;
  auto* panel = canvas->AddComponent<Panel>();
  panel->SetSize(kPanel);
  m.canvasGroup = canvas->AddComponent<PanelGroup>();
  widgets::Background(canvas, kPanel, kPanelColor);

  // The header, on every page: the battery readout and the page switch with its two icons.
  m.batteryText = Label(e, canvas, "Battery", {-0.04f, 0.165f}, "", 0.009f);
  MakeButton(e, canvas, "Pages", {0.115f, 0.165f}, {0.05f, 0.024f}, "Pages",
             Call("MenuScript.ToggleSettings"));
  m.measureUIIcon = &Label(e, canvas, "MeasureIcon", {0.07f, 0.165f}, "M", 0.01f)->object();
  m.settingsUIIcon = &Label(e, canvas, "SettingsIcon", {0.07f, 0.165f}, "S", 0.01f)->object();

  MeasurePage(e, m);
  SettingsPage(e, m, makePicker);

  // The page of the mode "tutorial": the choice of the measuring hand, and a way out of the tour.
  SceneObject* tutorial = Node(e, canvas, "Tutorial");
  m.tutorialUI = tutorial;
  Label(e, tutorial, "Title", {0, 0.13f}, "Tour", 0.016f);
  Label(e, tutorial, "Text", {0, 0.09f}, "Follow the voice and the panel in front of you.", 0.01f);
  Label(e, tutorial, "HandTitle", {0, 0.045f}, "I measure with my", 0.01f);
  MakeButton(e, tutorial, "RightHand", {-0.07f, 0.01f}, kBig, "Right hand",
             Call("MenuScript.ChangeDominantHandRight"));
  MakeButton(e, tutorial, "LeftHand", {0.07f, 0.01f}, kBig, "Left hand",
             Call("MenuScript.ChangeDominantHandLeft"));
  MakeButton(e, tutorial, "QuitTour", {0, -0.1f}, kBig, "Quit the tour",
             Call("Tutorial.QuitTutorial"));
  tutorial->SetActive(false);  // shown in the mode "tutorial" only
  SceneObject* hands = Node(e, canvas, "HandTracking");
  m.handTrackingUI = hands;
  Label(e, hands, "Text", {0, 0}, "Hand tracking: measure with your fingertips.", 0.012f);

  // The music strip, below the menu on every page.
  SceneObject* music = Node(e, canvas, "Music", {0, -0.215f});
  auto* musicPanel = music->AddComponent<Panel>();
  musicPanel->SetSize({kPanel.x, 0.05f});
  widgets::Background(music, {kPanel.x, 0.05f}, kPanelColor);
  m.musicStatus = Label(e, music, "Status", {-0.03f, 0}, "", 0.009f);
  m.musicPlay = &MakeButton(e, music, "Play", {0.11f, 0}, {0.05f, 0.024f}, "Play",
                            Call("MusicPlayer.PlayToggle"))->object();
  m.musicPause = &MakeButton(e, music, "Pause", {0.11f, 0}, {0.05f, 0.024f}, "Pause",
                             Call("MusicPlayer.PlayToggle"))->object();
  m.musicPlay->SetActive(false);  // music plays unless the stored choice says otherwise

  // The debug panel, below the music, for development builds.
  SceneObject* debug = Node(e, canvas, "Debug", {0, -0.27f});
  m.debugUI = debug;
  auto* debugPanel = debug->AddComponent<Panel>();
  debugPanel->SetSize({kPanel.x, 0.05f});
  widgets::Background(debug, {kPanel.x, 0.05f}, kPanelColor);
  MakeButton(e, debug, "ClearPrefs", {0.08f, 0}, kSmall, "Clear prefs", Call("Settings.ClearPrefs"));
  Label(e, debug, "Title", {-0.1f, 0.012f}, "Debug", 0.01f);
  m.tutorialDebugText = Label(e, debug, "TutorialState", {-0.04f, -0.012f}, "", 0.005f);
  debug->SetActive(false);
  return m;
}

}  // namespace hs
