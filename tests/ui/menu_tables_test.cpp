// The hand menu's tables, row by row, through the real scene's controls: every position of the two
// step sliders and every built-in camera style, as a press on the control sets them (the option,
// what is stored, what the menu shows). A style chosen within a frame saves the store once.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app_scene.h"
#include "passthrough/passthrough_color_picker.h"
#include "platform/engine_probe.h"
#include "platform/services/passthrough_layer.h"
#include "platform/drawing/ui.h"
#include "platform/drawing/visuals.h"
#include "ui/menu_script.h"

namespace hs {
namespace {

constexpr float kColorStep = 1.0f / 255;

class MenuTablesTest : public AppScene {
 protected:
  MenuTablesTest() { Frame(); }
  template <class T>
  T& At(const std::string& path) {
    SceneObject* o = e.FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  Slider& SliderAt(const std::string& name) { return At<Slider>("HandMenu/Canvas/Settings/" + name); }
  std::string Text(const std::string& name) {
    return At<TextLabel>("HandMenu/Canvas/Settings/" + name).text();
  }
  MenuScript& menu() { return *app->menu; }
};

::testing::AssertionResult NearColor(Color a, Color b, float tolerance) {
  if (std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
      std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a
                                       << ") is not (" << b.r << ", " << b.g << ", " << b.b << ", "
                                       << b.a << ")";
}

// Each position of the grid step's slider, from its first to its last: each press changes the
// step (the knob stands at the current one, the last position at start).
TEST_F(MenuTablesTest, EveryGridStepPosition) {
  SliderAt("GridSnap").SetValue(1);
  ASSERT_TRUE(settings().snapToGrid());
  const std::array<std::pair<float, const char*>, 6> table = {
      {{0.01f, "0.01m"}, {0.05f, "0.05m"}, {0.1f, "0.1m"}, {0.25f, "0.25m"}, {0.5f, "0.5m"}, {1, "1m"}}};
  Slider& step = SliderAt("GridStep");
  EXPECT_EQ(step.value(), 5) << "the knob stands at 1 m";
  for (size_t p = 0; p < table.size(); ++p) {
    SCOPED_TRACE("position " + std::to_string(p));
    step.SetValue(static_cast<float>(p));
    EXPECT_EQ(settings().snapGridDistance(), table[p].first);
    EXPECT_EQ(e.Store().GetFloat("snapGridDistance"), table[p].first);
    EXPECT_EQ(Text("GridText"), table[p].second);
  }
}

TEST_F(MenuTablesTest, EverySnapAnglePosition) {
  SliderAt("AngleSnapping/AngleSnap").SetValue(1);
  ASSERT_TRUE(settings().snapToAngles());
  const std::array<int32_t, 7> table = {1, 5, 10, 30, 45, 90, 180};
  Slider& step = SliderAt("AngleSnapping/AngleStep");
  EXPECT_EQ(step.value(), 4) << "the knob stands at 45°";
  for (size_t p = 0; p < table.size(); ++p) {
    SCOPED_TRACE("position " + std::to_string(p));
    step.SetValue(static_cast<float>(p));
    EXPECT_EQ(settings().snapAngle(), table[p]);
    EXPECT_EQ(e.Store().GetInt("snapAngle"), table[p]);
    EXPECT_EQ(Text("AngleSnapping/AngleText"), std::to_string(table[p]) + "\u00B0");
  }
}

struct StyleRow {
  float contrast, brightness, posterize;
  Color edge, first, second;  // the gradient colours with their alpha keys
};

// The five built-in styles as the user chooses them: each row's every value reaches the layer,
// the menu's keys, the controls and the store.
TEST_F(MenuTablesTest, EveryBuiltInStyleRow) {
  const std::array<StyleRow, 5> rows = {{
      {0.454f, 0.157f, 0.169f, Color(0.211f, 0.258f, 0.007f, 0.459f), Color(0.07f, 0, 0.349f, 1),
       Color(1, 0.843f, 0.654f, 1)},
      {0.8f, 0.8f, 0, Color(1, 0.937f, 0, 1), Color(0.894f, 0.635f, 0.011f, 1),
       Color(0.584f, 0.039f, 0.039f, 1)},
      {0.8f, 0.45f, 0.5f, Color(0.062f, 0.423f, 0.815f, 1), Color(0.101f, 0.039f, 0.447f, 1),
       Color(0.509f, 0.619f, 0.898f, 1)},
      {0.454f, 0.157f, 0.169f, Color(0.058f, 0.372f, 0, 1), Color(0.254f, 0.541f, 0, 1),
       Color(0.447f, 0.223f, 0, 1)},
      {0.454f, 0.157f, 0.169f, Color(0.639f, 0.596f, 0.529f, 0.52f),
       Color(0.219f, 0.219f, 0.219f, 0.5f), Color(0.654f, 0.635f, 0.6f, 0.5f)},
  }};
  const PassthroughLayer& layer = *app->menu->passthroughLayer;
  // Each style after one that differs from it, so that every value has to change.
  for (int style : {1, 0, 2, 3, 4, 2}) {
    SCOPED_TRACE("style " + std::to_string(style));
    const StyleRow& row = rows[static_cast<size_t>(style)];
    At<Button>("HandMenu/Canvas/Settings/Passthrough/Style" + std::to_string(style)).Click();
    EXPECT_EQ(layer.contrast(), row.contrast);
    EXPECT_EQ(layer.brightness(), row.brightness);
    EXPECT_EQ(layer.posterize(), row.posterize);
    EXPECT_TRUE(layer.edgeRenderingEnabled());
    EXPECT_TRUE(NearColor(layer.edgeColor(), row.edge, 0));
    // The pickers announce the style's colours, whose bindings take them into the keys, alpha
    // included.
    const std::array<Color, 2> keys = {row.first, row.second};
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_TRUE(NearColor(menu().colorKey[k].color, keys[k], 0)) << "key " << k;
      EXPECT_EQ(menu().alphaKey[k].alpha, keys[k].a) << "key " << k;
      EXPECT_TRUE(NearColor(settings().GetPassthroughGradient(static_cast<int>(k)), keys[k], kColorStep))
          << "stored key " << k;
    }
    EXPECT_TRUE(NearColor(settings().GetPassthroughEdge(), row.edge, kColorStep));
    EXPECT_TRUE(settings().GetPassthroughEdgeEnabled());
    EXPECT_EQ(settings().GetPassthroughContrast(), row.contrast);
    EXPECT_EQ(settings().GetPassthroughBrightness(), row.brightness);
    EXPECT_EQ(settings().GetPassthroughPosterize(), row.posterize);
    EXPECT_EQ(SliderAt("Passthrough/Contrast").value(), row.contrast);
    EXPECT_EQ(SliderAt("Passthrough/Brightness").value(), row.brightness);
    EXPECT_EQ(SliderAt("Passthrough/Posterize").value(), row.posterize);
    EXPECT_TRUE(NearColor(menu().colorPicker1->color(), row.edge, 0));
  }
}

// A style press asks for a save at every stored value; within a frame they are written once, at
// its end, and a crash before that end loses them all, as it would have lost the last of them.
TEST_F(MenuTablesTest, AStyleChosenInAFrameSavesTheStoreOnceAtItsEnd) {
  auto& store = static_cast<MemoryPrefStore&>(e.Store());
  test_support::Journal journal;
  auto* presser = e.CreateObject("Presser")->AddComponent<test_support::Probe>(&journal, "p");
  int pressed = 0, savesDuringFrame = -1;
  presser->onUpdate = [&](test_support::Probe&) {
    if (pressed++) return;
    At<Button>("HandMenu/Canvas/Settings/Passthrough/Style2").Click();
    At<Button>("HandMenu/Canvas/Settings/Passthrough/Style2").Click();
    savesDuringFrame = store.saves;
  };
  const int before = store.saves;
  Frame();  // the presser starts and presses
  ASSERT_EQ(pressed, 1);
  EXPECT_EQ(savesDuringFrame, before) << "nothing is written during the frame";
  EXPECT_EQ(store.saves, before + 1) << "one save at its end";
  EXPECT_EQ(store.durable, store.Values()) << "with every value the style stored";
  EXPECT_EQ(std::get<float>(store.durable.at("passthroughContrast")), 0.8f);

  // Between frames a save is written at once, as before.
  menu().SetBuiltInPassthroughGradient(1);
  EXPECT_GT(store.saves, before + 1);
  EXPECT_EQ(store.durable, store.Values());
}

}  // namespace
}  // namespace hs
