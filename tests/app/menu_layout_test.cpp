// The hand menu's layout, measured with the app's own text metrics on every page and in the
// states that change what the pages show: every text fits the control it captions (or, for a
// free text, its panel) at the size it is drawn, stays readable, and overlaps no control or
// text it does not belong to; every control lies within its panel and clear of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "later_run.h"
#include "platform/core/engine.h"
#include "platform/drawing/text_metrics.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "platform/reflection/describe.h"
#include "ui/menu_marks.h"
#include "ui/menu_script.h"

namespace hs {
namespace {

struct Rect {
  float x0, y0, x1, y1;
  bool Inside(const Rect& r, float slack = 1e-4f) const {
    return x0 >= r.x0 - slack && x1 <= r.x1 + slack && y0 >= r.y0 - slack && y1 <= r.y1 + slack;
  }
  bool Overlaps(const Rect& r, float slack = 1e-4f) const {
    return x0 < r.x1 - slack && r.x0 < x1 - slack && y0 < r.y1 - slack && r.y0 < y1 - slack;
  }
};

std::string Text(const Rect& r) {
  return "[" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + " .. " + std::to_string(r.x1) +
         ", " + std::to_string(r.y1) + "]";
}

// A point of `o`'s plane in the plane of `frame` (both on one panel, facing alike).
Vec2 InFrame(const SceneObject& frame, const SceneObject& o, Vec2 at = {0, 0}) {
  const Vec3 world = o.TransformPoint({at.x, at.y, 0});
  const Vec3 local = frame.Rotation().Conjugate() * (world - frame.Position());
  return {local.x, local.y};
}

Rect Around(Vec2 c, Vec2 size) {
  return {c.x - 0.5f * size.x, c.y - 0.5f * size.y, c.x + 0.5f * size.x, c.y + 0.5f * size.y};
}

// The rectangle a label's text covers in `frame`'s plane, by its alignment.
Rect TextRect(const SceneObject& frame, const TextLabel& t) {
  const Vec2 c = InFrame(frame, t.object());
  const float w = TextWidth(t.text(), t.fontSize());
  const float h = LineHeight(t.fontSize()) * static_cast<float>(LineCount(t.text()));
  const float x0 = t.alignment() == TextAlignment::Left    ? c.x
                   : t.alignment() == TextAlignment::Right ? c.x - w
                                                           : c.x - 0.5f * w;
  return {x0, c.y - 0.5f * h, x0 + w, c.y + 0.5f * h};
}

const SceneObject* PanelOf(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (p->GetComponent<Panel>()) return p;
  return nullptr;
}

const Control* ControlOf(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->Parent())
    for (const auto& c : p->Components())
      if (auto* control = dynamic_cast<const Control*>(c.get())) return control;
  return nullptr;
}

constexpr float kReadable = 0.0075f;  // metres per em: 1 degree at 43 cm, the menu's distance

class MenuLayoutTest : public ::testing::Test {
 protected:
  MenuLayoutTest() : e(LaterRunStore()) {}
  Engine e;
  std::unique_ptr<App> app;

  void Build() {
    app = BuildApp(e);
    e.Step(1.0 / 72);
  }
  void Call(const std::string& name, std::vector<Arg> args = {}) {
    std::string why;
    ASSERT_TRUE(e.bindings().Call(name, args, &why)) << name << ": " << why;
    e.Step(1.0 / 72);
  }

  // Checks every rule on what the menu shows now.
  void CheckLayout(const std::string& state) {
    SCOPED_TRACE(state);
    struct Shown {
      const SceneObject* panel;
      Rect rect;
      std::string path;
      const Control* control;  // the control a text captions, or the control itself
    };
    std::vector<Shown> controls, texts;
    ForEachObject(e, [&](const SceneObject& o) {
      if (!o.ActiveInHierarchy() || o.Path().rfind("HandMenu/", 0) != 0) return;
      const SceneObject* panel = PanelOf(o);
      if (!panel) return;
      const Control* control = nullptr;
      for (const auto& c : o.Components())
        if (auto* k = dynamic_cast<const Control*>(c.get())) control = k;
      if (control) controls.push_back({panel, Around(InFrame(*panel, o), control->size()), o.Path(), control});
      if (const TextLabel* t = o.GetComponent<TextLabel>(); t && !t->text().empty()) {
        EXPECT_GE(t->fontSize(), o.Path().find("/Debug/") != std::string::npos ? 0.005f : kReadable)
            << o.Path() << " \"" << t->text() << "\" is drawn too small to read";
        texts.push_back({panel, TextRect(*panel, *t), o.Path(), ControlOf(o)});
      }
    });
    ASSERT_FALSE(controls.empty());
    auto panelRect = [](const SceneObject* p) {
      return Around({0, 0}, p->GetComponent<Panel>()->size());
    };
    for (const Shown& c : controls) {
      EXPECT_TRUE(c.rect.Inside(panelRect(c.panel), 0.0005f))
          << c.path << " " << Text(c.rect) << " reaches past its panel";
      for (const Shown& d : controls)
        if (&c < &d && c.panel == d.panel && c.rect.Overlaps(d.rect))
          ADD_FAILURE() << c.path << " and " << d.path << " overlap";
    }
    for (const Shown& t : texts) {
      const std::string text = "\"" + e.FindByPath(t.path)->GetComponent<TextLabel>()->text() + "\"";
      if (t.control) {
        // A caption inside its control's face fits that face; one beside it (a slider's) fits
        // the panel and keeps off the control.
        const Shown* own = nullptr;
        for (const Shown& c : controls)
          if (c.control == t.control) own = &c;
        ASSERT_NE(own, nullptr) << t.path;
        const bool onFace = e.FindByPath(t.path)->Parent() == &t.control->object() &&
                            t.control->Kind() != std::string("slider") &&
                            t.control->Kind() != std::string("toggle");
        if (onFace) {
          EXPECT_TRUE(t.rect.Inside(own->rect)) << t.path << " " << text << " " << Text(t.rect)
                                                << " is wider than its control " << Text(own->rect);
          continue;
        }
      }
      EXPECT_TRUE(t.rect.Inside(panelRect(t.panel)))
          << t.path << " " << text << " " << Text(t.rect) << " reaches past its panel";
      for (const Shown& c : controls)
        if (c.panel == t.panel && c.control != t.control && t.rect.Overlaps(c.rect))
          ADD_FAILURE() << t.path << " " << text << " covers " << c.path;
      for (const Shown& u : texts)
        if (&t != &u && u.panel == t.panel && t.rect.Overlaps(u.rect) &&
            !(u.control && u.control != t.control &&
              e.FindByPath(u.path)->Parent() == &u.control->object()))
          ADD_FAILURE() << t.path << " " << text << " overlaps " << u.path;
    }
  }
};

TEST_F(MenuLayoutTest, EveryPageFitsInEveryState) {
  e.device().developmentBuild = true;  // the debug panel shows
  Build();
  CheckLayout("measure page, length");
  Call("MenuScript.ChangeMeasuringMode", {Arg(std::string("area"))});
  CheckLayout("measure page, area");
  Call("MenuScript.ChangeMeasuringMode", {Arg(std::string("length"))});
  Call("MenuScript.ToggleSettings");
  CheckLayout("settings page, snapping off");
  Call("MenuScript.SetGridActiveSlider", {Arg(1.0f)});
  Call("MenuScript.SetAngleActiveSlider", {Arg(1.0f)});
  Call("MenuScript.SetGridMeasurement", {Arg(3.0f)});
  Call("MenuScript.SetSnapAngle", {Arg(6.0f)});
  Call("MenuScript.SetPassthroughEdge", {Arg(true)});
  CheckLayout("settings page, snapping and edges on");
  Call("MeasurementOptions.SetImperialSlider", {Arg(1.0f)});
  Call("MenuScript.SetGridMeasurement", {Arg(0.0f)});
  CheckLayout("settings page, imperial");
  Call("MenuScript.ShowMeasurements");
  CheckLayout("measurements page");
  Call("MenuScript.ChangeMeasuringMode", {Arg(std::string("tutorial"))});
  CheckLayout("tutorial page");
  Call("MenuScript.ToggleHandTracking", {Arg(true)});
  CheckLayout("hand tracking page");
}

// A long device name is drawn smaller, on one line within its box; a device without a battery
// says so.
TEST_F(MenuLayoutTest, TheBatteryReadoutFitsAnyDeviceAndSaysWhenThereIsNoBattery) {
  e.device().name = "Standalone Headset Developer Kit 2";
  e.device().batteryLevel = 0.57f;
  Build();
  const TextLabel* battery = e.FindByPath("HandMenu/Canvas/Battery")->GetComponent<TextLabel>();
  EXPECT_EQ(battery->text(), "Standalone Headset Developer Kit 2 57% Battery");
  EXPECT_LE(TextWidth(battery->text(), battery->fontSize()), battery->fitWidth() * 1.0001f);
  EXPECT_LT(battery->fontSize(), 0.009f);
  CheckLayout("a long device name");

  e.device().name = "Linux PC";
  e.device().hasBattery = false;
  for (int i = 0; i < 72 * 11; ++i) e.Step(1.0 / 72);  // the readout is refreshed every 10 s
  EXPECT_EQ(battery->text(), "Linux PC (no battery)");
  EXPECT_FLOAT_EQ(battery->fontSize(), 0.009f);  // back to its own size: it fits
}

// The menu stands above the hand it follows, clear of it, wherever the hand is held: its lowest
// point is above the anchor, upright for either hand.
TEST_F(MenuLayoutTest, TheMenuStandsAboveTheHandItFollows) {
  Build();
  MenuScript* menu = app->menu.get();
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right hand" : "left hand");
    SceneObject* hand = right ? menu->rightControllerAnchor.get() : menu->leftControllerAnchor.get();
    menu->followingRight = right;
    // At the resting height, the wrist rolled to the middle of the range in which the menu shows
    // on that hand.
    e.headset().controllers[right ? 1 : 0].pose = {{right ? 0.2f : -0.2f, 1.2f, 0.3f},
                                                   Quat::Euler(0, 0, right ? 237.5f : 122.5f)};
    for (int i = 0; i < 144; ++i) e.Step(1.0 / 72);
    const SceneObject* canvas = e.FindByPath("HandMenu/Canvas");
    const SceneObject* music = e.FindByPath("HandMenu/Canvas/Music");
    const float bottom = music->TransformPoint({0, -0.5f * music->GetComponent<Panel>()->size().y, 0}).y;
    EXPECT_GT(bottom, hand->Position().y + 0.02f);
    EXPECT_NEAR(canvas->Up().y, 1, 1e-3f) << "the panel reads upright";
  }
}

}  // namespace
}  // namespace hs

namespace hs {
namespace {

// The menu marks what it stands at: the current mode's button and the dominant hand's buttons
// in the chosen colour (and only those), and each switch's state beside it.
TEST_F(MenuLayoutTest, TheModeTheHandAndTheSwitchesAreMarked) {
  Build();
  const MenuMarks* marks = e.FindByPath("HandMenu")->GetComponent<MenuMarks>();
  ASSERT_NE(marks, nullptr);
  auto chosen = [&](const char* path) {
    const Color c = e.FindByPath(path)->GetComponent<Renderer>()->color();
    return c.r == marks->chosen.r && c.g == marks->chosen.g && c.b == marks->chosen.b;
  };
  auto state = [&](const char* path) {
    return e.FindByPath(path)->GetComponent<TextLabel>()->text();
  };
  const char* modes[] = {"HandMenu/Canvas/Measure/Length", "HandMenu/Canvas/Measure/LengthMulti",
                         "HandMenu/Canvas/Measure/Area", "HandMenu/Canvas/Measure/Angle"};
  struct Case {
    const char* mode;
    int button;
  } cases[] = {{"length", 0}, {"area", 2}, {"lengthMulti", 1}, {"angle", 3}, {"other", -1}};
  for (const Case& c : cases) {
    Call("MenuScript.ChangeMeasuringMode", {Arg(std::string(c.mode))});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chosen(modes[i]), i == c.button) << c.mode << " " << modes[i];
  }
  EXPECT_TRUE(chosen("HandMenu/Canvas/Settings/RightHanded"));
  EXPECT_FALSE(chosen("HandMenu/Canvas/Settings/LeftHanded"));
  Call("MenuScript.ChangeDominantHandLeft");
  EXPECT_FALSE(chosen("HandMenu/Canvas/Settings/RightHanded"));
  EXPECT_TRUE(chosen("HandMenu/Canvas/Settings/LeftHanded"));
  EXPECT_TRUE(chosen("HandMenu/Canvas/Tutorial/LeftHand"));

  EXPECT_EQ(state("HandMenu/Canvas/Settings/GridSnap/State"), "Off");
  EXPECT_EQ(state("HandMenu/Canvas/Settings/Imperial/State"), "Off");
  Call("MenuScript.SetGridActiveSlider", {Arg(1.0f)});
  Call("MeasurementOptions.SetImperialSlider", {Arg(1.0f)});
  EXPECT_EQ(state("HandMenu/Canvas/Settings/GridSnap/State"), "On");
  EXPECT_EQ(state("HandMenu/Canvas/Settings/Imperial/State"), "On");
}

}  // namespace
}  // namespace hs
