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

const Color kPanelColor{0.08f, 0.09f, 0.11f, 0.9f};

// The panel's rows, from the header down, each at its centre (metres above the panel's centre).
// Every text fits the box it is given at the sizes used here; a text that comes from elsewhere
// (a device's name, a track's, a colour) is drawn smaller where it would not.
constexpr float kHeaderY = 0.18f;
constexpr float kTitleY = 0.15f;
constexpr float kTitleSize = 0.014f;
constexpr float kTextSize = 0.009f;
constexpr float kInner = kHandMenuPanel.x - 0.02f;  // the width inside the margins

void MeasurePage(Engine& e, HandMenuParts& m) {
  SceneObject* page = Node(e, m.canvas.get(), "Measure");
  m.measureUI = page;
  Label(e, page, "Title", {0, kTitleY}, "Measure", kTitleSize, TextAlignment::Center, kInner);
  const std::pair<const char*, const char*> modes[] = {
      {"Length", "length"}, {"LengthMulti", "lengthMulti"}, {"Area", "area"}, {"Angle", "angle"}};
  const char* captions[] = {"Length", "Chain", "Area", "Angle"};
  for (int i = 0; i < 4; ++i) {
    const Vec2 at{i % 2 == 0 ? -0.07f : 0.07f, i < 2 ? 0.105f : 0.05f};
    Button* b = MakeButton(e, page, modes[i].first, at, kHandMenuBig, captions[i],
                           Call("MenuScript.ChangeMeasuringMode", Arg(std::string(modes[i].second))));
    m.modeButtons.push_back({modes[i].second, b->object().GetComponent<Renderer>()});
  }
  SceneObject* tools = Node(e, page, "LengthTools");
  m.lengthMultiUI = tools;
  MakeButton(e, tools, "ClearTapes", {-0.07f, -0.01f}, kHandMenuBig, "Clear tapes",
             Call("OneDimension.ClearTapes"));
  MakeButton(e, tools, "ClearChains", {0.07f, -0.01f}, kHandMenuBig, "Clear chains",
             Call("OneDimension.ClearMultiTapes"));
}

void SettingsPage(Engine& e, HandMenuParts& m, ColorPicker* (*makePicker)(Engine&, SceneObject*)) {
  SceneObject* page = Node(e, m.canvas.get(), "Settings");
  m.settingsUI = page;
  Label(e, page, "Title", {0, kTitleY}, "Settings", kTitleSize, TextAlignment::Center, kInner);
  constexpr Vec2 kHand{0.13f, 0.028f};
  Button* right = MakeButton(e, page, "RightHanded", {-0.07f, 0.118f}, kHand, "Right-handed",
                             Call("MenuScript.ChangeDominantHandRight"));
  Button* left = MakeButton(e, page, "LeftHanded", {0.07f, 0.118f}, kHand, "Left-handed",
                            Call("MenuScript.ChangeDominantHandLeft"));
  m.handButtons.push_back({true, right->object().GetComponent<Renderer>()});
  m.handButtons.push_back({false, left->object().GetComponent<Renderer>()});
  // The row of the page's other switches (tips on surfaces, keeping, units) is at
  // kHandMenuSwitchRowY; the scene's room and measurement parts add them.

  // Grid snapping: an on/off slider, the step (positions 0 to 5) and its readout.
  constexpr float kGridY = 0.038f, kAngleY = -0.002f;
  constexpr float kStepWidth = 0.12f, kReadoutX = 0.105f, kReadoutWidth = 0.06f;
  m.gridActive = MakeSlider(e, page, "GridSnap", {kHandMenuSwitchX[0], kGridY}, kHandMenuSwitchWidth,
                            0, 1, true, {"Grid", 0.06f}, Call("MenuScript.SetGridActiveSlider"));
  m.gridStep = MakeSlider(e, page, "GridStep", {0, kGridY}, kStepWidth, 0, 5, true,
                          {"Grid step", kStepWidth}, Call("MenuScript.SetGridMeasurement"));
  m.gridCorrectionSlider = &m.gridStep->object();
  m.switchTexts.push_back({"snapToGrid", widgets::SwitchState(e, m.gridActive.get())});
  m.gridCorrectionText = Label(e, page, "GridText", {kReadoutX, kGridY}, "", 0.01f,
                               TextAlignment::Center, kReadoutWidth);

  // Angle snapping, shown in the two length modes only.
  SceneObject* angle = Node(e, page, "AngleSnapping");
  m.angleCorrectionUI = angle;
  m.angleActive = MakeSlider(e, angle, "AngleSnap", {kHandMenuSwitchX[0], kAngleY},
                             kHandMenuSwitchWidth, 0, 1, true, {"Angles", 0.06f},
                             Call("MenuScript.SetAngleActiveSlider"));
  m.angleStep = MakeSlider(e, angle, "AngleStep", {0, kAngleY}, kStepWidth, 0, 6, true,
                           {"Angle step", kStepWidth}, Call("MenuScript.SetSnapAngle"));
  m.angleCorrectionSlider = &m.angleStep->object();
  m.switchTexts.push_back({"snapToAngles", widgets::SwitchState(e, m.angleActive.get())});
  m.angleCorrectionText = Label(e, angle, "AngleText", {kReadoutX, kAngleY}, "", 0.01f,
                                TextAlignment::Center, kReadoutWidth);

  // The camera view's style: three sliders with their captions on their left, the edges, the
  // gradient's two colours and the five built-in styles.
  SceneObject* view = Node(e, page, "Passthrough");
  constexpr float kTrack = 0.2f, kTrackX = 0.04f, kCaptionWidth = 0.075f;
  m.contrast = MakeSlider(e, view, "Contrast", {kTrackX, -0.034f}, kTrack, -1, 1, false,
                          {"Contrast", kCaptionWidth, true}, Call("MenuScript.SetContrast"));
  m.brightness = MakeSlider(e, view, "Brightness", {kTrackX, -0.062f}, kTrack, -1, 1, false,
                            {"Brightness", kCaptionWidth, true}, Call("MenuScript.SetBrightness"));
  m.posterize = MakeSlider(e, view, "Posterize", {kTrackX, -0.09f}, kTrack, 0, 1, false,
                           {"Posterize", kCaptionWidth, true}, Call("MenuScript.SetPosterize"));
  constexpr float kEdgeY = -0.122f, kColorY = -0.152f, kStyleY = -0.182f;
  constexpr Vec2 kPicker{0.13f, 0.024f};
  m.enableEdge = MakeToggle(e, view, "Edges", {-0.125f, kEdgeY}, "", Call("MenuScript.SetPassthroughEdge"));
  m.edgeTitleEnabled = &Label(e, view, "EdgeTitleOn", {-0.08f, kEdgeY}, "Edges on", kTextSize,
                              TextAlignment::Center, 0.05f)->object();
  m.edgeTitleDisabled = &Label(e, view, "EdgeTitleOff", {-0.08f, kEdgeY}, "Edges off", kTextSize,
                               TextAlignment::Center, 0.05f)->object();
  m.edgeSlider = &Label(e, view, "EdgeColorHint", {-0.01f, kEdgeY}, "Edge colour", 0.008f,
                        TextAlignment::Center, 0.07f)->object();
  ColorPicker* edge = makePicker(e, Node(e, view, "EdgeColor", {0.09f, kEdgeY}));
  widgets::DressPicker(e, edge, {0.1f, kPicker.y}, "", Call("MenuScript.SetPassthroughEdgeColor"));
  m.edgeColor = &edge->object();
  ColorPicker* first = makePicker(e, Node(e, view, "FirstColor", {-0.07f, kColorY}));
  widgets::DressPicker(e, first, kPicker, "", Call("MenuScript.SetFirstColor"));
  ColorPicker* second = makePicker(e, Node(e, view, "SecondColor", {0.07f, kColorY}));
  widgets::DressPicker(e, second, kPicker, "", Call("MenuScript.SetSecondColor"));
  m.colorPickers[0] = &edge->object();
  m.colorPickers[1] = &first->object();
  m.colorPickers[2] = &second->object();
  // Five across the inner width, 5 mm apart.
  constexpr float kStyleWidth = (kInner - 4 * 0.005f) / 5;
  for (int i = 0; i < 5; ++i)
    MakeButton(e, view, "Style" + std::to_string(i),
               {-0.5f * kInner + (kStyleWidth + 0.005f) * static_cast<float>(i) + 0.5f * kStyleWidth,
                kStyleY},
               {kStyleWidth, 0.024f}, "Style " + std::to_string(i + 1),
               Call("MenuScript.SetBuiltInPassthroughGradient", Arg(i)));
}

// A page's icon, drawn as small slabs in the caption colour: a ruler (a bar with ticks) for the
// measure page, three slider tracks with their knobs for the settings page.
SceneObject* Icon(Engine& e, SceneObject* parent, const std::string& name, bool ruler) {
  SceneObject* icon = Node(e, parent, name, kHandMenuIconAt);
  auto slab = [&](const std::string& part, Vec2 at, Vec2 size) {
    widgets::Background(Node(e, icon, part, at), size, widgets::kCaptionColor);
  };
  if (ruler) {
    slab("Bar", {0, -0.003f}, {0.022f, 0.004f});
    for (int i = 0; i < 5; ++i)
      slab("Tick" + std::to_string(i), {-0.01f + 0.005f * static_cast<float>(i), i % 2 ? 0.0f : 0.001f},
           {0.0012f, i % 2 ? 0.004f : 0.006f});
  } else {
    const float knobs[] = {-0.005f, 0.006f, -0.001f};
    for (int i = 0; i < 3; ++i) {
      const float y = 0.007f - 0.007f * static_cast<float>(i);
      slab("Track" + std::to_string(i), {0, y}, {0.02f, 0.0012f});
      slab("Knob" + std::to_string(i), {knobs[i], y}, {0.004f, 0.004f});
    }
  }
  return icon;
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
  panel->SetSize(kHandMenuPanel);
  m.canvasGroup = canvas->AddComponent<PanelGroup>();
  widgets::Background(canvas, kHandMenuPanel, kPanelColor);

  // The header, on every page: the battery readout and the page switch with its two icons.
  m.batteryText = Label(e, canvas, "Battery", {-0.0425f, kHeaderY}, "", kTextSize,
                        TextAlignment::Center, 0.195f);
  MakeButton(e, canvas, "Pages", {0.115f, kHeaderY}, {0.05f, 0.024f}, "Pages",
             Call("MenuScript.ToggleSettings"));
  m.measureUIIcon = Icon(e, canvas, "MeasureIcon", true);
  m.settingsUIIcon = Icon(e, canvas, "SettingsIcon", false);

  MeasurePage(e, m);
  SettingsPage(e, m, makePicker);

  // The page of the mode "tutorial": the choice of the measuring hand, and a way out of the tour.
  SceneObject* tutorial = Node(e, canvas, "Tutorial");
  m.tutorialUI = tutorial;
  Label(e, tutorial, "Title", {0, kTitleY}, "Tour", kTitleSize, TextAlignment::Center, kInner);
  Label(e, tutorial, "Text", {0, 0.11f}, "Follow the voice and the panel in front of you.", 0.01f,
        TextAlignment::Center, kInner);
  Label(e, tutorial, "HandTitle", {0, 0.065f}, "I measure with my", 0.01f, TextAlignment::Center,
        kInner);
  Button* rightHand = MakeButton(e, tutorial, "RightHand", {-0.07f, 0.03f}, kHandMenuBig,
                                 "Right hand", Call("MenuScript.ChangeDominantHandRight"));
  Button* leftHand = MakeButton(e, tutorial, "LeftHand", {0.07f, 0.03f}, kHandMenuBig, "Left hand",
                                Call("MenuScript.ChangeDominantHandLeft"));
  m.handButtons.push_back({true, rightHand->object().GetComponent<Renderer>()});
  m.handButtons.push_back({false, leftHand->object().GetComponent<Renderer>()});
  MakeButton(e, tutorial, "QuitTour", {0, -0.1f}, kHandMenuBig, "Quit the tour",
             Call("Tutorial.QuitTutorial"));
  tutorial->SetActive(false);  // shown in the mode "tutorial" only
  SceneObject* hands = Node(e, canvas, "HandTracking");
  m.handTrackingUI = hands;
  Label(e, hands, "Text", {0, 0}, "Hand tracking: measure with your fingertips.", 0.012f,
        TextAlignment::Center, kInner);

  // The music strip, just below the menu on every page.
  constexpr float kStrip = 0.05f;
  SceneObject* music = Node(e, canvas, "Music", {0, -0.5f * (kHandMenuPanel.y + kStrip)});
  auto* musicPanel = music->AddComponent<Panel>();
  musicPanel->SetSize({kHandMenuPanel.x, kStrip});
  widgets::Background(music, {kHandMenuPanel.x, kStrip}, kPanelColor);
  m.musicStatus = Label(e, music, "Status", {-0.03f, 0}, "", kTextSize, TextAlignment::Center, 0.2f);
  m.musicPlay = &MakeButton(e, music, "Play", {0.11f, 0}, {0.05f, 0.024f}, "Play",
                            Call("MusicPlayer.PlayToggle"))->object();
  m.musicPause = &MakeButton(e, music, "Pause", {0.11f, 0}, {0.05f, 0.024f}, "Pause",
                             Call("MusicPlayer.PlayToggle"))->object();
  m.musicPlay->SetActive(false);  // music plays unless the stored choice says otherwise

  m.menuBottom = 0.5f * kHandMenuPanel.y + kStrip;

  // The debug panel, below the music, for development builds.
  SceneObject* debug = Node(e, canvas, "Debug", {0, -(0.5f * kHandMenuPanel.y + 1.5f * kStrip)});
  m.debugUI = debug;
  auto* debugPanel = debug->AddComponent<Panel>();
  debugPanel->SetSize({kHandMenuPanel.x, kStrip});
  widgets::Background(debug, {kHandMenuPanel.x, kStrip}, kPanelColor);
  MakeButton(e, debug, "ClearPrefs", {0.1f, 0}, {0.08f, 0.03f}, "Clear prefs",
             Call("Settings.ClearPrefs"));
  Label(e, debug, "Title", {-0.115f, 0.012f}, "Debug", 0.01f, TextAlignment::Center, 0.05f);
  m.tutorialDebugText = Label(e, debug, "TutorialState", {-0.07f, -0.012f}, "", 0.005f,
                              TextAlignment::Center, 0.14f);
  debug->SetActive(false);
  return m;
}

}  // namespace hs
