#include "app/app.h"

#include "measure/angle/angle.h"
#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_points.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/services/audio.h"
#include "platform/drawing/line_visual.h"
#include "platform/drawing/mesh.h"
#include "platform/services/tracked_anchor.h"
#include "platform/drawing/ui.h"
#include "app/clips.h"
#include "app/first_run.h"
#include "app/hand_menu.h"
#include "app/measurements_scene.h"
#include "app/room_scene.h"
#include "app/widgets.h"
#include "audio/music_player.h"
#include "passthrough/passthrough_check.h"
#include "passthrough/passthrough_color_picker.h"
#include "platform/maths/curves.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/pointer.h"
#include "ui/controller_hints.h"
#include "ui/controller_ui.h"
#include "ui/follow_camera_in_front.h"
#include "measure/room_measurements.h"
#include "ui/hand_tracking.h"
#include "ui/measurement_options.h"
#include "ui/measurements_page.h"
#include "ui/menu_marks.h"
#include "ui/menu_script.h"
#include "ui/room_planes_view.h"
#include "ui/surface_tips_switch.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"
#include "tutorial/tutorial.h"
#include "ui/canvas_fader_script.h"

namespace hs {

namespace {

// A half turn about the vertical: the back label of a pair faces the other way.
const Quat kHalfTurn = Quat::Euler(0, 180, 0);

TextLabel* AddLabel(Engine& e, SceneObject* parent, const std::string& name, Vec3 localPos,
                    Quat localRot, const std::string& text) {
  SceneObject* o = e.CreateObject(name, parent);
  o->SetLocalPose(localPos, localRot);
  auto* label = o->AddComponent<TextLabel>();
  label->SetText(text);
  return label;
}

// A label pair turned by one pivot: the ruler mark and the chain total use it.
InnerSection* AddLabelPair(Engine& e, SceneObject* root, float height) {
  auto* pair = root->AddComponent<InnerSection>();
  SceneObject* pivot = e.CreateObject("CanvasPivot", root);
  pair->canvasPivot = pivot;
  pair->frontLabel = AddLabel(e, pivot, "FrontLabel", {0, height, 0}, Quat::Identity(), "");
  pair->backLabel =
      AddLabel(e, pivot, "BackLabel", {0, height, 0}, kHalfTurn, "");
  return pair;
}

Template SectionTemplate() {
  return {"Section", [](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("Section", parent);
            auto* r = root->AddComponent<Renderer>();
            r->SetShape(Shape::Cube);
            r->SetSize({0.02f, 0.02f, 0.002f});
            r->SetMaterial(MeasureSizeVisual::kMarkMaterial);
            AddLabelPair(e, root, 0.04f);
            return root;
          }};
}

Template TapeTemplate() {
  Template section = SectionTemplate();
  return {"Tape", [section](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("Tape", parent);
            auto* visual = root->AddComponent<MeasureSizeVisual>();
            SceneObject* cylParent = e.CreateObject("CylinderParent", root);
            SceneObject* cyl = e.CreateObject("Cylinder", cylParent);
            // A cylinder 2 long on its own y axis, laid along the parent's forward axis from its
            // origin: a forward scale s of the parent shows it 2 × s long.
            cyl->SetLocalPose({0, 0, 1}, Quat::Euler(90, 0, 0));
            cyl->SetLocalScale({0.01f, 1, 0.01f});
            auto* cylRenderer = cyl->AddComponent<Renderer>();
            cylRenderer->SetShape(Shape::Cylinder);
            cylRenderer->SetColor(Color(1.0f, 0.85f, 0.1f, 1));
            cylRenderer->SetVisible(false);
            SceneObject* front = e.CreateObject("FrontCanvas", root);
            AddLabel(e, front, "Label", {}, Quat::Identity(), "");
            SceneObject* back = e.CreateObject("BackCanvas", root);
            AddLabel(e, back, "Label", {}, Quat::Identity(), "");
            // The marks' line: it takes the tape's start and direction, the marks ride on it.
            SceneObject* sections = e.CreateObject("Sections", root);
            sections->SetRigid(true);
            visual->sectionsParent = sections;
            visual->sectionTemplate = section;
            visual->cylinderParent = cylParent;
            visual->cylinder = cylRenderer;
            visual->frontCanvas = front;
            visual->backCanvas = back;
            return root;
          }};
}

Template ChainLabelTemplate() {
  return {"ChainLabel", [](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("ChainLabel", parent);
            InnerSection* pair = AddLabelPair(e, root, 0.1f);
            pair->frontLabel->SetFontSize(0.08f);
            pair->backLabel->SetFontSize(0.08f);
            return root;
          }};
}

SceneObject* Marker(Engine& e, SceneObject* parent, const char* name, float size, Color color) {
  SceneObject* o = e.CreateObject(name, parent);
  SceneObject* dot = e.CreateObject("Dot", o);
  dot->SetLocalScale({size, size, size});
  auto* r = dot->AddComponent<Renderer>();
  r->SetShape(Shape::Sphere);
  r->SetColor(color);
  return o;
}

Template AreaPointTemplate() {
  return {"AreaPoint", [](Engine& e, SceneObject* parent) {
            return Marker(e, parent, "AreaPoint", 0.02f, Color(0.2f, 0.8f, 1.0f, 1));
          }};
}

// A finished area: the surface (world-space vertices, so the object keeps identity placement),
// drawn from both sides, and a label panel whose two labels face opposite sides.
Template AreaMeasurementTemplate() {
  return {"AreaMeasurement", [](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("AreaMeasurement", parent);
            root->AddComponent<MeshSlot>();
            auto* r = root->AddComponent<Renderer>();
            r->SetShape(Shape::Mesh);
            r->SetMaterial("area");
            r->SetColor(Color(0.2f, 0.8f, 1.0f, 0.35f));
            r->SetDoubleSided(true);
            auto* labels = root->AddComponent<TwoDimensionCanvas>();
            SceneObject* canvas = e.CreateObject("Canvas", root);
            auto* panel = canvas->AddComponent<Panel>();
            panel->SetSize({0.3f, 0.1f});
            panel->SetRaycastTarget(false);  // a label carrier, not a panel to press
            labels->canvas = canvas;
            labels->frontText = AddLabel(e, canvas, "FrontText", {}, Quat::Identity(), "");
            labels->backText = AddLabel(e, canvas, "BackText", {}, kHalfTurn, "");
            return root;
          }};
}

Template AnglePointTemplate() {
  return {"AnglePoint", [](Engine& e, SceneObject* parent) {
            return Marker(e, parent, "AnglePoint", 0.015f, Color(1.0f, 0.5f, 0.2f, 1));
          }};
}

// One angle measurement. The circle images lie in the panel's x–z plane (the panel's forward
// axis runs along the first arm, its up axis along the angle's normal): seen along +z of the
// image, its top is the first arm and its right the side of the second arm, so the inner fill
// runs clockwise from the top over the measured sector and the outer one the other way round.
Template AngleTemplate() {
  Template point = AnglePointTemplate();
  return {"Angle", [point](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("Angle", parent);
            auto* a = root->AddComponent<Angle>();
            a->first = Marker(e, root, "First", 0.015f, Color(1.0f, 0.5f, 0.2f, 1));
            SceneObject* lineObj = e.CreateObject("Line", root);
            a->line = lineObj->AddComponent<LineVisual>();
            SceneObject* canvas = e.CreateObject("Canvas", root);
            auto* panel = canvas->AddComponent<Panel>();
            panel->SetSize({0.2f, 0.2f});
            panel->SetRaycastTarget(false);  // a label carrier, not a panel to press
            a->canvas = canvas;
            auto circle = [&](const char* name, bool clockwise, Color c) {
              SceneObject* o = e.CreateObject(name, canvas);
              o->SetLocalRotation(Quat::Euler(90, 0, 0));
              auto* img = o->AddComponent<Image>();
              img->SetSize({0.1f, 0.1f});
              img->SetFillOrigin(0);
              img->SetFillClockwise(clockwise);
              img->SetColor(c);
              return img;
            };
            a->innerCircle = circle("InnerCircle", true, Color(1.0f, 0.5f, 0.2f, 0.6f));
            a->outerCircle = circle("OuterCircle", false, Color(1, 1, 1, 0.15f));
            SceneObject* moveText = e.CreateObject("MoveText", root);
            a->moveText = moveText;
            a->frontText = AddLabel(e, moveText, "FrontText", {}, Quat::Identity(), "");
            a->backText = AddLabel(e, moveText, "BackText", {}, kHalfTurn, "");
            a->angleFollow = Marker(e, root, "AngleFollow", 0.015f, Color(1, 1, 1, 1));
            a->anglePointTemplate = point;
            a->debugPoint = e.CreateObject("DebugPoint", root);
            return root;
          }};
}

SceneObject* Anchor(Engine& e, SceneObject* parent, const char* name, TrackedSource s) {
  SceneObject* o = e.CreateObject(name, parent);
  o->AddComponent<TrackedAnchor>(s);
  return o;
}

// What the rig carries besides its anchors: models, pointers and the hint visuals.
struct Rig {
  Ref<SceneObject> controllerModels[2], handModels[2];
  Ref<SceneObject> handSourceDefaults[2];
  Ref<SceneObject> controllerSourceDefault;
  Ref<RayPointer> pointers[2];
  Ref<RayLineVisual> rays[2];
  Ref<SceneObject> hintsBackground, hints1, hints2, hintsMenu;
};

SceneObject* Model(Engine& e, SceneObject* parent, const char* name, Shape shape, Vec3 size,
                   Color color) {
  SceneObject* o = e.CreateObject(name, parent);
  auto* r = o->AddComponent<Renderer>();
  r->SetShape(shape);
  r->SetSize(size);
  r->SetColor(color);
  return o;
}

// A ray pointer on a controller: the ray from the controller's pointing pose, its line with a
// reticle, and the physics test along the same ray that tells the tools when it rests on a panel.
void Pointer(Engine& e, SceneObject* controller, Hand hand, Rig& r) {
  const int i = hand == Hand::Right ? 1 : 0;
  SceneObject* p = e.CreateObject(hand == Hand::Right ? "RightPointer" : "LeftPointer", controller);
  auto* pointer = p->AddComponent<RayPointer>(hand);
  auto* ui = p->AddComponent<ControllerUI>();
  ui->rightController = hand == Hand::Right;
  ui->layer = kUiLayer;
  ui->pointer = pointer;
  SceneObject* rayObj = e.CreateObject("Ray", p);
  auto* ray = rayObj->AddComponent<RayLineVisual>();
  auto* line = rayObj->AddComponent<LineVisual>();
  line->SetWidth(0.002f);
  ray->line = line;
  ray->SetValidColorGradient(Gradient({{Color(1, 1, 1, 1), 0}}, {{1, 0}, {0.2f, 1}}));
  ray->SetInvalidColorGradient(Gradient({{Color(1, 1, 1, 1), 0}}, {{0.35f, 0}, {0, 1}}));
  SceneObject* reticle =
      Model(e, rayObj, "Reticle", Shape::Sphere, {0.008f, 0.008f, 0.008f}, Color(1, 1, 1, 1));
  reticle->SetActive(false);
  ray->reticle = reticle;
  pointer->lineVisual = ray;
  r.pointers[i] = pointer;
  r.rays[i] = ray;
}

Rig BuildRig(Engine& e, SceneObject* space, SceneObject* leftController,
             SceneObject* rightController, SceneObject* leftHand, SceneObject* rightHand) {
  Rig r;
  const Color controllerColor(0.15f, 0.15f, 0.17f, 1), handColor(0.95f, 0.8f, 0.7f, 0.6f);
  r.controllerModels[0] = Model(e, leftController, "LeftControllerModel", Shape::Cube,
                                {0.04f, 0.04f, 0.1f}, controllerColor);
  r.controllerModels[1] = Model(e, rightController, "RightControllerModel", Shape::Cube,
                                {0.04f, 0.04f, 0.1f}, controllerColor);
  r.handModels[0] =
      Model(e, leftHand, "LeftHandModel", Shape::Sphere, {0.08f, 0.03f, 0.1f}, handColor);
  r.handModels[1] =
      Model(e, rightHand, "RightHandModel", Shape::Sphere, {0.08f, 0.03f, 0.1f}, handColor);
  // Where the measuring tips sit: at a controller's origin, and 5 cm ahead of a hand's (the
  // fingertips).
  r.controllerSourceDefault = e.CreateObject("ControllerMeasurePointDefault", space);
  for (int i = 0; i < 2; ++i) {
    SceneObject* d = e.CreateObject(i ? "RightHandMeasurePointDefault" : "LeftHandMeasurePointDefault",
                                    space);
    d->SetLocalPosition({0, 0, 0.05f});
    r.handSourceDefaults[i] = d;
  }
  Pointer(e, leftController, Hand::Left, r);
  Pointer(e, rightController, Hand::Right, r);
  // The card of what the controller's buttons do, beside the dominant controller (it starts
  // there, on the right, and follows a change of hand). Hidden until the menu shows a hint.
  SceneObject* card = e.CreateObject("HintCard", rightController);
  card->SetActive(false);
  r.hintsBackground = card;
  widgets::Background(card, {0.09f, 0.05f}, Color(0.08f, 0.09f, 0.11f, 0.8f));
  auto* placement = e.CreateObject("ControllerHints", space)->AddComponent<ControllerHints>();
  placement->card = card;
  placement->leftController = leftController;
  placement->rightController = rightController;
  auto hint = [&](const char* name, const char* text) {
    SceneObject* o = widgets::Node(e, card, name);
    placement->labels.emplace_back(widgets::Label(e, o, "Text", {0, 0}, "", 0.008f));
    placement->texts.emplace_back(text);
    o->SetActive(false);
    return o;
  };
  r.hints1 = hint("Single", "Trigger: start / fix   {lower}: discard");
  r.hints2 = hint("Points", "Trigger: start / finish   Grip: next point");
  r.hintsMenu = hint("Menu", "Trigger: press");
  return r;
}

void WireMenu(MenuScript& m, const HandMenuParts& p, const Rig& r, App& app,
              PassthroughLayer* layer, OneDimension* one, TwoDimension* two, AngleMeasure* angle) {
  m.canvasGroup = p.canvasGroup;
  m.canvasGroupHideEverything = p.hideEverything;
  // The canvas rides 12 cm ahead of the hand; the menu turns it upright for that hand and lifts
  // it so that the whole menu stands above the hand, 3 cm clear of it: held at the resting
  // height, the menu is then within the view.
  m.canvas = p.canvas;
  p.canvas->SetLocalPosition({0, 0, 0.12f});
  m.canvasLift = p.menuBottom + 0.03f;
  m.animationCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  m.batteryText = p.batteryText;
  m.length = one;
  m.area = two;
  m.angle = angle;
  m.measureUI = p.measureUI;
  m.measureUIIcon = p.measureUIIcon;
  m.settingsUI = p.settingsUI;
  m.settingsUIIcon = p.settingsUIIcon;
  m.lengthMultiUI = p.lengthMultiUI;
  m.tutorialUI = p.tutorialUI;
  m.handTrackingUI = p.handTrackingUI;
  m.debugUI = p.debugUI;
  m.leftRay = r.pointers[0];
  m.rightRay = r.pointers[1];
  m.leftLineVisual = r.rays[0];
  m.rightLineVisual = r.rays[1];
  m.controllersBackground = r.hintsBackground;
  m.controllers1 = r.hints1;
  m.controllers2 = r.hints2;
  m.controllersmenu = r.hintsMenu;
  m.gridCorrectionText = p.gridCorrectionText;
  m.gridCorrectionSlider = p.gridCorrectionSlider;
  m.angleCorrectionText = p.angleCorrectionText;
  m.angleCorrectionSlider = p.angleCorrectionSlider;
  m.angleCorrectionUI = p.angleCorrectionUI;
  m.passthroughLayer = layer;
  const GradientPart roles[3] = {GradientPart::edge, GradientPart::gradient1, GradientPart::gradient2};
  Ref<PassthroughColorPicker>* pickers[3] = {&m.colorPicker1, &m.colorPicker2, &m.colorPicker3};
  for (int i = 0; i < 3; ++i) {
    auto* picker = p.colorPickers[i]->GetComponent<PassthroughColorPicker>();
    picker->gradientPart = roles[i];
    *pickers[i] = picker;
  }
  m.enableEdge = p.enableEdge;
  m.brightness = p.brightness;
  m.contrast = p.contrast;
  m.posterize = p.posterize;
  m.passthroughEdgeTitleEnabled = p.edgeTitleEnabled;
  m.passthroughEdgeTitleDisabled = p.edgeTitleDisabled;
  m.passthroughEdgeColor = p.edgeColor;
  m.passthroughEdgeSlider = p.edgeSlider;
  // Only the dominant (right) ray presses panel controls at start.
  r.pointers[0]->SetUiInteraction(false);
  r.pointers[1]->SetUiInteraction(true);
  (void)app;
}

// The camera view's look before the user styles it: edges on and the colour map of the
// options' default style.
void ConfigureLayer(PassthroughLayer& layer) {
  layer.SetEdgeRenderingEnabled(true);
  layer.SetEdgeColor(Color(0.211f, 0.258f, 0.007f, 0.459f));
  layer.SetColorMapEditorType(ColorMapEditorType::Controls);
  const Gradient g({{Color(0.125f, 0.019f, 0.035f, 1), 0}, {Color(0.992f, 0.478f, 0.027f, 1), 1}},
                   {{1, 0}, {1, 1}});
  layer.SetColorMapControls(0.454f, 0.157f, 0.169f, &g);
}

// Every public operation of the tools and the options hub, by "<Class>.<operation>".
void AddBindings(App& app) {
  Bindings& b = app.bindings;
  AddOperations(b, app.oneDimension.get());
  AddOperations(b, app.twoDimension.get());
  AddOperations(b, app.angleMeasure.get());
  AddOperations(b, app.settings.get());
  AddOperations(b, app.menu.get());
  AddOperations(b, app.tutorial.get());
  AddOperations(b, app.music.get());
  AddOperations(b, app.surfaceTips.get());
  AddOperations(b, app.roomPlanes.get());
  AddOperations(b, app.measurementsPage.get());
  AddOperations(b, app.measurementOptions.get());
}

std::shared_ptr<const AudioClip> ClipOf(const ClipSpec& c) {
  return std::make_shared<AudioClip>(AudioClip{c.name, c.length});
}

// The tutorial, its voice and its panels, wired to the menu, the tools and the pointers.
Tutorial* BuildTutorial(Engine& e, const FirstRunParts& panels, const HandMenuParts& menu,
                        const Rig& r, MenuScript* ms, OneDimension* one, TwoDimension* two) {
  SceneObject* obj = e.CreateObject("Tutorial");
  auto* t = obj->AddComponent<Tutorial>();
  t->audioSource = obj->AddComponent<AudioPlayer>();
  t->sections = panels.sections;
  for (const ClipSpec* c : VoiceClips()) t->sectionsAudio.push_back(ClipOf(*c));
  t->menuScript = ms;
  t->oneDimension = one;
  t->twoDimension = two;
  t->playTutorialFaderScript = panels.playTutorial.fader;
  t->headsetFaderScript = panels.headset.fader;
  t->playTutorialCanvasGroup = panels.playTutorial.group;
  t->handMenu = menu.root;
  t->debugText = menu.tutorialDebugText;
  t->leftRay = r.pointers[0];
  t->rightRay = r.pointers[1];
  return t;
}

// The music player with the whole track list, on the menu's music strip.
MusicPlayer* BuildMusicPlayer(Engine& e, const HandMenuParts& menu) {
  SceneObject* obj = e.CreateObject("MusicPlayer");
  auto* m = obj->AddComponent<MusicPlayer>();
  m->musicAudioSource = obj->AddComponent<AudioPlayer>();
  for (const ClipSpec* c : MusicTracks()) m->musicClips.push_back(ClipOf(*c));
  m->playButton = menu.musicPlay;
  m->pauseButton = menu.musicPause;
  m->playerText = menu.musicStatus;
  return m;
}

// The camera rig and what rides on it.
struct CameraRig {
  PassthroughLayer* layer = nullptr;
  SceneObject* hands[2] = {};    // left, right
  SceneObject* sources[2] = {};  // the measuring tips' source points, on the controllers
  Rig r;
};

// The camera rig: the head, both controllers and both hands follow the headset; the rig carries
// the passthrough layer (the camera view of the room).
CameraRig BuildCameraRig(Engine& e, App& app) {
  CameraRig c;
  SceneObject* rig = e.CreateObject("CameraRig");
  c.layer = rig->AddComponent<PassthroughLayer>();
  ConfigureLayer(*c.layer);
  rig->AddComponent<PassthroughCheck>();
  SceneObject* space = e.CreateObject("TrackingSpace", rig);
  app.head = Anchor(e, space, "CenterEyeAnchor", TrackedSource::Head);
  app.leftController = Anchor(e, space, "LeftControllerAnchor", TrackedSource::LeftController);
  app.rightController = Anchor(e, space, "RightControllerAnchor", TrackedSource::RightController);
  c.hands[0] = Anchor(e, space, "LeftHandAnchor", TrackedSource::LeftHand);
  c.hands[1] = Anchor(e, space, "RightHandAnchor", TrackedSource::RightHand);
  // Source points of the measuring tips, riding on the controllers (which follow the hands
  // while the hands are tracked); their offsets for either input stand in the defaults below.
  c.sources[0] = e.CreateObject("LeftMeasureSource", app.leftController.get());
  c.sources[1] = e.CreateObject("RightMeasureSource", app.rightController.get());
  c.r = BuildRig(e, space, app.leftController.get(), app.rightController.get(), c.hands[0],
                 c.hands[1]);
  return c;
}

// Measuring tips: where every tool takes its points.
void BuildMeasurePoints(Engine& e, App& app, const CameraRig& c) {
  SceneObject* tips = e.CreateObject("MeasurePoints");
  auto* mp = tips->AddComponent<MeasurePoints>();
  app.leftTip = e.CreateObject("LeftTip", tips);
  app.rightTip = e.CreateObject("RightTip", tips);
  for (SceneObject* tip : {app.leftTip.get(), app.rightTip.get()}) {
    SceneObject* dot = e.CreateObject("Dot", tip);
    dot->SetLocalScale({0.01f, 0.01f, 0.01f});
    dot->AddComponent<Renderer>()->SetShape(Shape::Sphere);
  }
  mp->controllerPointLeft = c.sources[0];
  mp->controllerPointRight = c.sources[1];
  mp->measurePointLeft = app.leftTip;
  mp->measurePointRight = app.rightTip;
  mp->rayLeft = c.r.pointers[0];
  mp->rayRight = c.r.pointers[1];
  mp->surfaceMarkTemplate = SurfaceMarkTemplate();
  app.measurePoints = mp;
}

struct Tools {
  OneDimension* one;
  TwoDimension* two;
  AngleMeasure* angle;
};

// The tape, the area and the angle tools, taking their points at the tips.
Tools BuildTools(Engine& e, App& app) {
  SceneObject* tools = e.CreateObject("Tools");
  SceneObject* oneObj = e.CreateObject("OneDimension", tools);
  auto* one = oneObj->AddComponent<OneDimension>();
  auto* tick = oneObj->AddComponent<AudioPlayer>();
  tick->SetClip(std::make_shared<AudioClip>(AudioClip{"tick", 0.05f}));
  one->leftController = app.leftTip;
  one->rightController = app.rightTip;
  one->tapeTemplate = TapeTemplate();
  one->multiEditVisualTemplate = ChainLabelTemplate();
  one->soundEffectAudioSource = tick;
  one->anglesCalc = e.CreateObject("AnglesCalc", tools);
  one->followCamera = app.head;
  app.oneDimension = one;

  SceneObject* twoObj = e.CreateObject("TwoDimension", tools);
  auto* two = twoObj->AddComponent<TwoDimension>();
  two->areaPointTemplate = AreaPointTemplate();
  two->areaMeasurementTemplate = AreaMeasurementTemplate();
  two->leftController = app.leftTip;
  two->rightController = app.rightTip;
  // At start only the tape answers the trigger, as the first mode ("length") says.
  two->enable = false;
  app.twoDimension = two;

  SceneObject* angleObj = e.CreateObject("AngleMeasure", tools);
  auto* angle = angleObj->AddComponent<AngleMeasure>();
  angle->angleTemplate = AngleTemplate();
  angle->leftController = app.leftTip;
  angle->rightController = app.rightTip;
  app.angleMeasure = angle;
  return {one, two, angle};
}

// Every measurement in the room, for the list, the exports and the kept ones; after the tools,
// so that its late step follows theirs.
RoomMeasurements* BuildRoomMeasurements(Engine& e, App& app, const Tools& t) {
  auto* measurements = e.CreateObject("RoomMeasurements")->AddComponent<RoomMeasurements>();
  measurements->oneDimension = t.one;
  measurements->twoDimension = t.two;
  measurements->angleMeasure = t.angle;
  app.measurements = measurements;
  Ref<RoomMeasurements> ref(measurements);
  auto record = [ref](const MeasurementEvent& ev) {
    if (RoomMeasurements* m = ref.get()) m->OnMeasurement(ev);
  };
  auto cleared = [ref] {
    if (RoomMeasurements* m = ref.get()) m->OnCleared();
  };
  t.one->measurementEvents.AddListener(record);
  t.two->measurementEvents.AddListener(record);
  t.angle->measurementEvents.AddListener(record);
  t.one->measurementsCleared.AddListener(cleared);
  t.two->measurementsCleared.AddListener(cleared);
  t.angle->measurementsCleared.AddListener(cleared);
  return measurements;
}

struct Menu {
  HandMenuParts parts;
  MenuScript* script;
  RoomControls room;
  MeasurementControls listed;
};

// The hand menu on the non-dominant hand, with its room switches and the measurements' page.
Menu BuildMenu(Engine& e, App& app, const CameraRig& c, const Tools& t,
               RoomMeasurements* measurements) {
  HandMenuParts parts = BuildHandMenuLayout(e, [](Engine&, SceneObject* o) -> ColorPicker* {
    return o->AddComponent<PassthroughColorPicker>();
  });
  auto* ms = parts.root->AddComponent<MenuScript>();
  WireMenu(*ms, parts, c.r, app, c.layer, t.one, t.two, t.angle);
  ms->leftControllerAnchor = app.leftController;
  ms->rightControllerAnchor = app.rightController;
  ms->leftHandAnchor = c.hands[0];
  ms->rightHandAnchor = c.hands[1];
  ms->leftController = app.leftController;
  ms->rightController = app.rightController;
  app.menu = ms;
  auto* marks = parts.root->AddComponent<MenuMarks>();
  marks->menu = ms;
  marks->plain = widgets::kControlColor;
  for (const auto& b : parts.modeButtons) marks->marks.push_back({b.background, b.mode, false});
  for (const auto& b : parts.handButtons) marks->marks.push_back({b.background, "", b.right});
  const RoomControls room = BuildRoomControls(e, parts);
  app.surfaceTips = room.surfaceTips;
  app.roomPlanes = room.planes;
  const MeasurementControls listed = BuildMeasurementControls(e, parts, &measurements->object());
  for (const auto& s : parts.switchTexts) marks->switches.push_back({s.text, s.option});
  listed.list->measurements = measurements;
  app.measurementsPage = listed.list;
  app.measurementOptions = listed.options;
  ms->measurementsUI = listed.page;
  return {std::move(parts), ms, room, listed};
}

// The switch between controllers and tracked hands.
void BuildHandTracking(Engine& e, const CameraRig& c, MenuScript* ms) {
  auto* handTracking = e.CreateObject("HandTracking")->AddComponent<HandTracking>();
  handTracking->handLeft = c.r.handModels[0];
  handTracking->handRight = c.r.handModels[1];
  handTracking->controllerLeft = c.r.controllerModels[0];
  handTracking->controllerRight = c.r.controllerModels[1];
  handTracking->leftMeasurePoint = c.sources[0];
  handTracking->rightMeasurePoint = c.sources[1];
  handTracking->leftHandMeasurePointDefault = c.r.handSourceDefaults[0];
  handTracking->rightHandMeasurePointDefault = c.r.handSourceDefaults[1];
  handTracking->controllerMeasurePointDefault = c.r.controllerSourceDefault;
  handTracking->menuScript = ms;
}

// The first run's panels and the tutorial.
FirstRunParts BuildFirstRun(Engine& e, App& app, const Menu& menu, const CameraRig& c,
                            const Tools& t) {
  FirstRunParts panels = BuildFirstRunPanels(e, app.head.get());
  app.notices = {panels.headset.group, panels.disclaimer.group, panels.connectionWarning.group,
                 panels.tutorial.group, panels.playTutorial.group};
  Tutorial* tutorial = BuildTutorial(e, panels, menu.parts, c.r, menu.script, t.one, t.two);
  app.tutorial = tutorial;
  // The tutorial panel follows the view, but the last step's card carries the Done button: once
  // shown it stays where it appeared, out of the way of a ray that measures at eye level.
  Ref<FollowCameraInFront> follow(panels.tutorial.root->GetComponent<FollowCameraInFront>());
  tutorial->tutorialEvents.AddListener([follow](const TutorialEvent& ev) {
    if (ev.kind != TutorialEvent::Kind::Step) return;
    if (FollowCameraInFront* f = follow.get()) f->enabled = ev.step != 7;
  });
  return panels;
}

// The options hub; created last so that its creation call sees the tools it switches.
Settings* BuildSettings(Engine& e, App& app, const Tools& t, const Menu& menu,
                        const FirstRunParts& panels, const CameraRig& c) {
  auto* settings = e.CreateObject("Settings")->AddComponent<Settings>();
  settings->oneD = t.one;
  settings->twoD = t.two;
  settings->handMenu = menu.parts.root;
  settings->tutorial = app.tutorial;
  settings->disclaimerFaderScript = panels.disclaimer.fader;
  settings->internetConnectionWarningFaderScript = panels.connectionWarning.fader;
  settings->headsetFaderScript = panels.headset.fader;
  settings->tutorialFaderScript = panels.tutorial.fader;
  settings->leftRayLineVisual = c.r.rays[0];
  settings->rightRayLineVisual = c.r.rays[1];
  app.tutorial->settings = settings;
  app.settings = settings;
  return settings;
}

// What shows the options however they change (the page, a binding call), and as restored from
// the store.
void FollowSettings(Settings* settings, const Menu& menu, RoomMeasurements* measurements) {
  // The switch shows the option as restored from the store when its page first shows.
  menu.room.surfaceTips->settings = settings;
  settings->tipsOnSurfacesUpdated.AddListener([sw = Ref<SurfaceTipsSwitch>(menu.room.surfaceTips)] {
    if (SurfaceTipsSwitch* s = sw.get()) s->Refresh();
  });
  // The measurement options: their switches show them, the kept measurements follow the keep
  // switch, the grid step and its readout the units.
  measurements->settings = settings;
  menu.listed.options->settings = settings;
  Ref<MeasurementOptions> optionsRef(menu.listed.options);
  auto showOptions = [optionsRef] {
    if (MeasurementOptions* o = optionsRef.get()) o->Refresh();
  };
  settings->keepMeasurementsUpdated.AddListener(showOptions);
  settings->unitSystemUpdated.AddListener(showOptions);
  settings->keepMeasurementsUpdated.AddListener([ref = Ref<RoomMeasurements>(measurements)] {
    if (RoomMeasurements* m = ref.get()) m->OnKeepChanged();
  });
  // The step sliders' knobs stand at the options, whoever changes them.
  Ref<MenuScript> menuRef(menu.script);
  auto showSteps = [menuRef] {
    if (MenuScript* m = menuRef.get()) m->ShowSnappingSteps();
  };
  settings->snapGridDistanceUpdated.AddListener(showSteps);
  settings->snapAngleUpdated.AddListener(showSteps);
  settings->unitSystemUpdated.AddListener([menuRef] {
    if (MenuScript* m = menuRef.get()) m->ShowUnits();
  });
  // The menu rides on the hand that is not the dominant one.
  menu.script->followingRight = !settings->dominantHandRight();
}

}  // namespace

std::unique_ptr<App> BuildApp(Engine& e) {
  auto app = std::make_unique<App>(e);
  Engine::BuildScope scope(e);  // creation calls run once everything below is wired
  const CameraRig rig = BuildCameraRig(e, *app);
  BuildMeasurePoints(e, *app, rig);
  const Tools tools = BuildTools(e, *app);
  RoomMeasurements* measurements = BuildRoomMeasurements(e, *app, tools);
  const Menu menu = BuildMenu(e, *app, rig, tools, measurements);
  BuildHandTracking(e, rig, menu.script);
  const FirstRunParts panels = BuildFirstRun(e, *app, menu, rig, tools);
  app->music = BuildMusicPlayer(e, menu.parts);
  Settings* settings = BuildSettings(e, *app, tools, menu, panels, rig);
  FollowSettings(settings, menu, measurements);
  AddBindings(*app);
  return app;
}

bool App::DominantHandRight() const {
  const Settings* s = settings.get();
  return !s || s->dominantHandRight();
}

void App::OnExport(const std::function<void()>& listener) {
  if (MeasurementsPage* p = measurementsPage.get()) p->exportRequested.AddListener(listener);
}

bool App::SaveMeasurements() {
  RoomMeasurements* m = measurements.get();
  return !m || m->SaveNow();
}

bool CheckKeptMeasurements(const Value& kept, std::string* fault) {
  return RoomMeasurements::CheckKept(kept, fault);
}

void App::OnMeasurement(const std::function<void(const MeasurementEvent&)>& listener) {
  if (OneDimension* t = oneDimension.get()) t->measurementEvents.AddListener(listener);
  if (TwoDimension* t = twoDimension.get()) t->measurementEvents.AddListener(listener);
  if (AngleMeasure* t = angleMeasure.get()) t->measurementEvents.AddListener(listener);
}

}  // namespace hs
