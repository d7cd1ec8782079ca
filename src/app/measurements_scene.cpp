#include "app/measurements_scene.h"

#include <string>

#include "app/widgets.h"
#include "platform/drawing/visuals.h"
#include "ui/measurement_options.h"
#include "ui/measurements_page.h"

namespace hs {

namespace {
constexpr Vec2 kWide{0.12f, 0.045f};   // as the measure page's mode buttons
constexpr Vec2 kSmall{0.065f, 0.03f};  // as the settings page's small buttons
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
            beam->SetLocalPosition({0, 0.175f, 0});
            auto* b = beam->AddComponent<Renderer>();
            b->SetShape(Shape::Cylinder);
            b->SetSize({0.006f, 0.15f, 0.006f});  // 30 cm above the ball
            b->SetColor(kMark);
            return root;
          }};
}

MeasurementControls BuildMeasurementControls(Engine& e, const HandMenuParts& menu, SceneObject* owner) {
  using widgets::Call;
  MeasurementControls out{};
  // The measure page: the clear buttons of areas and angles below those of tapes and chains,
  // and the way to the list.
  SceneObject* measure = menu.measureUI.get();
  widgets::MakeButton(e, measure, "ClearAreas", {-0.07f, -0.115f}, kWide, "Clear areas",
                      Call("TwoDimension.ClearAreas"));
  widgets::MakeButton(e, measure, "ClearAngles", {0.07f, -0.115f}, kWide, "Clear angles",
                      Call("AngleMeasure.ClearAngles"));
  widgets::MakeButton(e, measure, "Measurements", {0, -0.16f}, {0.14f, 0.028f}, "Measurements",
                      Call("MenuScript.ShowMeasurements"));

  // The measurements page.
  SceneObject* page = widgets::Node(e, menu.canvas.get(), "Measurements");
  out.page = page;
  widgets::Label(e, page, "Title", {0, 0.13f}, "Measurements", 0.016f);
  auto* list = owner->AddComponent<MeasurementsPage>();
  out.list = list;
  list->countText = widgets::Label(e, page, "Count", {0, 0.105f}, "", 0.009f);
  for (int i = 0; i < kRows; ++i) {
    Button* row = widgets::MakeButton(e, page, "Row" + std::to_string(i),
                                      {0, 0.075f - 0.033f * static_cast<float>(i)}, {0.27f, 0.028f},
                                      "", Call("MeasurementsPage.Highlight", Arg(i)));
    list->rows.emplace_back(&row->object());
    TextLabel* caption = row->object().Find("Caption")->GetComponent<TextLabel>();
    caption->SetFontSize(0.0085f);
    list->rowTexts.emplace_back(caption);
    row->object().SetActive(false);
  }
  widgets::MakeButton(e, page, "Newer", {-0.105f, -0.13f}, kSmall, "Newer",
                      Call("MeasurementsPage.ShowNewer"));
  widgets::MakeButton(e, page, "Older", {-0.035f, -0.13f}, kSmall, "Older",
                      Call("MeasurementsPage.ShowOlder"));
  widgets::MakeButton(e, page, "Export", {0.035f, -0.13f}, kSmall, "Export",
                      Call("MeasurementsPage.Export"));
  widgets::MakeButton(e, page, "Back", {0.105f, -0.13f}, kSmall, "Back",
                      Call("MenuScript.HideMeasurements"));
  list->highlightTemplate = HighlightTemplate();
  page->SetActive(false);

  // The settings page's switches, right of its title, as the page's other switches.
  SceneObject* settings = menu.settingsUI.get();
  Slider* keep = widgets::MakeSlider(e, settings, "KeepMeasurements", {0.065f, 0.132f}, 0.04f, 0, 1,
                                     true, "Keep", Call("MeasurementOptions.SetKeepMeasurementsSlider"));
  Slider* imperial = widgets::MakeSlider(e, settings, "Imperial", {0.125f, 0.132f}, 0.04f, 0, 1, true,
                                         "Imperial", Call("MeasurementOptions.SetImperialSlider"));
  out.options = keep->object().AddComponent<MeasurementOptions>();
  out.options->keepMeasurements = keep;
  out.options->imperial = imperial;
  return out;
}

}  // namespace hs
