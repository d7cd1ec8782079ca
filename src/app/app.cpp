#include "app/app.h"

#include "measure/angle/angle.h"
#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/length/inner_section.h"
#include "measure/length/measure_points.h"
#include "measure/length/measure_size_visual.h"
#include "measure/length/one_dimension.h"
#include "platform/audio.h"
#include "platform/line_visual.h"
#include "platform/mesh.h"
#include "platform/tracked_anchor.h"
#include "platform/ui.h"
#include "platform/visuals.h"
#include "settings/settings.h"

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
            SceneObject* sections = e.CreateObject("Sections", root);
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

// Every public operation of the tools and the options hub, by "<Class>.<operation>".
void AddBindings(App& app) {
  Bindings& b = app.bindings;
  AddOperations(b, app.oneDimension.get());
  AddOperations(b, app.twoDimension.get());
  AddOperations(b, app.angleMeasure.get());
  AddOperations(b, app.settings.get());
}

}  // namespace

std::unique_ptr<App> BuildApp(Engine& e) {
  auto app = std::make_unique<App>(e);
  Engine::BuildScope scope(e);  // creation calls run once everything below is wired

  // Camera rig: the head and both controllers follow the headset.
  SceneObject* rig = e.CreateObject("CameraRig");
  SceneObject* space = e.CreateObject("TrackingSpace", rig);
  app->head = Anchor(e, space, "CenterEyeAnchor", TrackedSource::Head);
  app->leftController = Anchor(e, space, "LeftControllerAnchor", TrackedSource::LeftController);
  app->rightController = Anchor(e, space, "RightControllerAnchor", TrackedSource::RightController);
  // Source points of the measuring tips, riding on the controllers.
  SceneObject* leftSource = e.CreateObject("LeftMeasureSource", app->leftController.get());
  SceneObject* rightSource = e.CreateObject("RightMeasureSource", app->rightController.get());

  // Measuring tips: where every tool takes its points.
  SceneObject* tips = e.CreateObject("MeasurePoints");
  auto* mp = tips->AddComponent<MeasurePoints>();
  app->leftTip = e.CreateObject("LeftTip", tips);
  app->rightTip = e.CreateObject("RightTip", tips);
  for (SceneObject* tip : {app->leftTip.get(), app->rightTip.get()}) {
    SceneObject* dot = e.CreateObject("Dot", tip);
    dot->SetLocalScale({0.01f, 0.01f, 0.01f});
    dot->AddComponent<Renderer>()->SetShape(Shape::Sphere);
  }
  mp->controllerPointLeft = leftSource;
  mp->controllerPointRight = rightSource;
  mp->measurePointLeft = app->leftTip;
  mp->measurePointRight = app->rightTip;
  app->measurePoints = mp;

  // Tools.
  SceneObject* tools = e.CreateObject("Tools");
  SceneObject* oneObj = e.CreateObject("OneDimension", tools);
  auto* one = oneObj->AddComponent<OneDimension>();
  auto* tick = oneObj->AddComponent<AudioPlayer>();
  tick->SetClip(std::make_shared<AudioClip>(AudioClip{"tick", 0.05f}));
  one->leftController = app->leftTip;
  one->rightController = app->rightTip;
  one->tapeTemplate = TapeTemplate();
  one->multiEditVisualTemplate = ChainLabelTemplate();
  one->soundEffectAudioSource = tick;
  one->anglesCalc = e.CreateObject("AnglesCalc", tools);
  one->followCamera = app->head;
  app->oneDimension = one;

  SceneObject* twoObj = e.CreateObject("TwoDimension", tools);
  auto* two = twoObj->AddComponent<TwoDimension>();
  two->areaPointTemplate = AreaPointTemplate();
  two->areaMeasurementTemplate = AreaMeasurementTemplate();
  two->leftController = app->leftTip;
  two->rightController = app->rightTip;
  // At start only the tape answers the trigger, as the first mode ("length") says.
  two->enable = false;
  app->twoDimension = two;

  SceneObject* angleObj = e.CreateObject("AngleMeasure", tools);
  auto* angle = angleObj->AddComponent<AngleMeasure>();
  angle->angleTemplate = AngleTemplate();
  angle->leftController = app->leftTip;
  angle->rightController = app->rightTip;
  app->angleMeasure = angle;

  // The options hub; created last so that its creation call sees the tools it switches.
  SceneObject* settingsObj = e.CreateObject("Settings");
  auto* settings = settingsObj->AddComponent<Settings>();
  settings->oneD = one;
  settings->twoD = two;
  app->settings = settings;

  AddBindings(*app);
  return app;
}

bool App::DominantHandRight() const {
  const Settings* s = settings.get();
  return !s || s->dominantHandRight();
}

void App::OnMeasurement(const std::function<void(const MeasurementEvent&)>& listener) {
  if (OneDimension* t = oneDimension.get()) t->measurementEvents.AddListener(listener);
  if (TwoDimension* t = twoDimension.get()) t->measurementEvents.AddListener(listener);
  if (AngleMeasure* t = angleMeasure.get()) t->measurementEvents.AddListener(listener);
}

}  // namespace hs
