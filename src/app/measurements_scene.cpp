/*
 * Adds the controls for the room's measurements to a hand menu whose pages already exist.
 * BuildMeasurementControls hangs buttons on the measure page, creates a hidden list page on the
 * canvas and puts two sliders on the settings page. The component that holds the list's rows sits
 * on a separate owner object, not on the page it serves. Controls name their handlers as text
 * through Call, so those strings and the handlers' names must agree.
 */
#include "app/measurements_scene.h"

#include <string>

#include "app/widgets.h"
#include "platform/drawing/visuals.h"
#include "ui/measurement_options.h"
#include "ui/measurements_page.h"

namespace hs {

namespace {
constexpr Vec2 kWide = kHandMenuBig;
constexpr Vec2 kSmall = kHandMenuSmall;
// Rows on one page of the list. The last stands at y = 0.095 - 0.033 * 5 = -0.07 and ends at
// -0.084, above the bottom buttons, whose upper edge is at -0.135. A seventh row would end at
// -0.117; an eighth would reach -0.15 and cover them.
constexpr int kRows = 6;
const Color kMark{1.0f, 0.85f, 0.1f, 0.55f};
}  // namespace

Template HighlightTemplate() {
  return {"Highlight", [](Engine& e, SceneObject* parent) {
            SceneObject* root = e.CreateObject("Highlight", parent);
            SceneObject* ball = e.CreateObject("Ball", root);
            auto* r = ball->AddComponent<Renderer>();
            r->SetShape(Shape::Sphere);
            r->SetSize({0.05f, 0.05f, 0.05f});
            r->SetColor(kMark);
            SceneObject* beam = e.CreateObject("Beam", root);
            // A cylinder's y size is half its height, so the beam reaches 0.15 m to either side of
            // this centre: from 0.025, the top of the 5 cm ball, up to 0.325.
            beam->SetLocalPosition({0, 0.175f, 0});
            auto* b = beam->AddComponent<Renderer>();
            b->SetShape(Shape::Cylinder);
            b->SetSize({0.006f, 0.15f, 0.006f});  // 30 cm above the ball
            b->SetColor(kMark);
            return root;
          }};
}

// The menu's measureUI, canvas and settingsUI must be set before the call, as they become parents
// here. The menu itself changes too: its switchTexts gain two entries.
MeasurementControls BuildMeasurementControls(Engine& e, HandMenuParts& menu, SceneObject* owner) {
  using widgets::Call;
  MeasurementControls out{};
  // The measure page: the clear buttons of areas and angles below those of tapes and chains,
  // and the way to the list.
  SceneObject* measure = menu.measureUI.get();
  widgets::MakeButton(e, measure, "ClearAreas", {-0.07f, -0.065f}, kWide, "Clear areas",
                      Call("TwoDimension.ClearAreas"));
  widgets::MakeButton(e, measure, "ClearAngles", {0.07f, -0.065f}, kWide, "Clear angles",
                      Call("AngleMeasure.ClearAngles"));
  widgets::MakeButton(e, measure, "Measurements", {0, -0.125f}, {0.14f, 0.03f}, "Measurements",
                      Call("MenuScript.ShowMeasurements"));

  // The measurements page.
  SceneObject* page = widgets::Node(e, menu.canvas.get(), "Measurements");
  out.page = page;
  widgets::Label(e, page, "Title", {0, 0.15f}, "Measurements", 0.014f, TextAlignment::Center,
                 kHandMenuPanel.x - 0.02f);
  auto* list = owner->AddComponent<MeasurementsPage>();
  out.list = list;
  list->countText = widgets::Label(e, page, "Count", {0, 0.125f}, "", 0.009f,
                                   TextAlignment::Center, kHandMenuPanel.x - 0.02f);
  // A row, its caption and the argument its click passes to Highlight share the index i (0 to 5),
  // so rows and rowTexts must be filled in step.
  for (int i = 0; i < kRows; ++i) {
    Button* row = widgets::MakeButton(e, page, "Row" + std::to_string(i),
                                      {0, 0.095f - 0.033f * static_cast<float>(i)}, {0.28f, 0.028f},
                                      "", Call("MeasurementsPage.Highlight", Arg(i)));
    list->rows.emplace_back(&row->object());
    // Relies on MakeButton giving the button a child named "Caption" that carries a TextLabel.
    TextLabel* caption = row->object().Find("Caption")->GetComponent<TextLabel>();
    caption->SetFontSize(0.0085f);
    list->rowTexts.emplace_back(caption);
    row->object().SetActive(false);
  }
  widgets::MakeButton(e, page, "Newer", {-0.1075f, -0.15f}, kSmall, "Newer",
                      Call("MeasurementsPage.ShowNewer"));
  widgets::MakeButton(e, page, "Older", {-0.0358f, -0.15f}, kSmall, "Older",
                      Call("MeasurementsPage.ShowOlder"));
  widgets::MakeButton(e, page, "Export", {0.0358f, -0.15f}, kSmall, "Export",
                      Call("MeasurementsPage.Export"));
  widgets::MakeButton(e, page, "Back", {0.1075f, -0.15f}, kSmall, "Back",
                      Call("MenuScript.HideMeasurements"));
  list->highlightTemplate = HighlightTemplate();
  page->SetActive(false);

  // The settings page's switches, in the row of its switches.
  SceneObject* settings = menu.settingsUI.get();
  Slider* keep = widgets::MakeSlider(e, settings, "KeepMeasurements",
                                     {kHandMenuSwitchX[1], kHandMenuSwitchRowY}, kHandMenuSwitchWidth,
                                     0, 1, true, {"Keep", 0.09f},
                                     Call("MeasurementOptions.SetKeepMeasurementsSlider"));
  Slider* imperial = widgets::MakeSlider(e, settings, "Imperial",
                                         {kHandMenuSwitchX[2], kHandMenuSwitchRowY},
                                         kHandMenuSwitchWidth, 0, 1, true, {"Imperial", 0.07f},
                                         Call("MeasurementOptions.SetImperialSlider"));
  // The option strings are the keys listed at HandMenuParts::switchTexts and must keep that
  // spelling.
  menu.switchTexts.push_back({"keepMeasurements", widgets::SwitchState(e, keep)});
  menu.switchTexts.push_back({"imperial", widgets::SwitchState(e, imperial)});
  // One component serves both switches: it sits on the first slider's object and holds references
  // to the two.
  out.options = keep->object().AddComponent<MeasurementOptions>();
  out.options->keepMeasurements = keep;
  out.options->imperial = imperial;
  return out;
}

}  // namespace hs
