// Passthrough styling: the built-in styles and what they store, the edge switch, the colour
// operations, loading a stored style, the style coming back after a restart, the pickers' own
// colours, and the disco layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "passthrough/passthrough_color_picker.h"
#include "passthrough/passthrough_disco.h"
#include "platform/core/engine.h"
#include "platform/services/passthrough_layer.h"
#include "settings/settings.h"
#include "ui/menu_scene.h"

namespace hs {
namespace {

// Copies each stored value into a new store that the caller owns, so a second scene can start from
// what the first one saved while the first stays alive for comparison.
std::unique_ptr<MemoryPrefStore> CopyOf(const PrefStore& from) {
  auto to = std::make_unique<MemoryPrefStore>();
  for (const auto& [key, value] : from.Values()) to->Set(key, value);
  return to;
}

// The stored passthrough values, by key.
std::map<std::string, PrefValue> StoredStyle(const PrefStore& store) {
  std::map<std::string, PrefValue> out;
  // Searching backwards from position 0 can match only at the start of the key, so this is a
  // prefix test: "passthroughEdge" is kept, and a key with the word further in is left out.
  for (const auto& [key, value] : store.Values())
    if (key.rfind("passthrough", 0) == 0) out[key] = value;
  return out;
}

::testing::AssertionResult SameMap(const std::array<Color, 256>& a, const std::array<Color, 256>& b,
                                   float tolerance) {
  // Stops at the first entry outside the tolerance and adds its index to the failure text, so a
  // broken map reports one place instead of 256 lines.
  for (size_t i = 0; i < a.size(); ++i)
    if (auto r = NearColor(a[i], b[i], tolerance); !r) return r << " at entry " << i;
  return ::testing::AssertionSuccess();
}

// Gives each test a fresh menu scene that has already run one frame, so the start-up work is done
// before the body acts. In the scene, pickers[0] holds the edge colour, and pickers[1] and
// pickers[2] hold the first and second gradient colours.
class PassthroughStyleTest : public ::testing::Test {
 protected:
  PassthroughStyleTest() { s.Frame(); }
  MenuScene s;
  MenuScript& menu() { return *s.menu; }
  Settings& settings() { return *s.settings; }
};

// --- built-in styles ---

TEST_F(PassthroughStyleTest, StyleFourHalvesBothAlphaKeysAndStoresThem) {
  menu().SetBuiltInPassthroughGradient(4);
  EXPECT_EQ(menu().alphaKey[0].alpha, 0.5f);
  EXPECT_EQ(menu().alphaKey[1].alpha, 0.5f);
  EXPECT_EQ(s.pickers[1]->color().a, 0.5f);
  EXPECT_EQ(s.pickers[2]->color().a, 0.5f);
  // Values in memory are compared exactly, but stored colours need a tolerance: they are kept as
  // hex text with 8 bits per channel, and 0.5 falls between 127/255 and 128/255.
  EXPECT_NEAR(settings().GetPassthroughGradient(0).a, 0.5f, kColorStep);
  EXPECT_NEAR(settings().GetPassthroughGradient(1).a, 0.5f, kColorStep);
  EXPECT_TRUE(NearColor(settings().GetPassthroughGradient(1), Color(0.654f, 0.635f, 0.6f, 0.5f),
                        kColorStep));
  ASSERT_TRUE(s.layer->gradient());
  // Both alpha keys are 0.5, so the blend halfway between them must be 0.5 too. This shows that
  // the layer got the new keys and not the opaque ones from the start.
  EXPECT_EQ(s.layer->gradient()->Evaluate(0.5f).a, 0.5f);
}

TEST_F(PassthroughStyleTest, StyleOneStoresNoPosterizeAndAYellowEdge) {
  menu().SetBuiltInPassthroughGradient(1);
  EXPECT_EQ(settings().GetPassthroughPosterize(), 0.0f);
  EXPECT_TRUE(NearColor(settings().GetPassthroughEdge(), Color(1, 0.937f, 0, 1), kColorStep));
  EXPECT_TRUE(settings().GetPassthroughEdgeEnabled());
  EXPECT_EQ(settings().GetPassthroughContrast(), 0.8f);
  // The controls show the style, and the layer draws it.
  EXPECT_EQ(s.contrast->value(), 0.8f);
  EXPECT_EQ(s.posterize->value(), 0.0f);
  EXPECT_TRUE(s.edgeToggle->isOn());
  EXPECT_EQ(s.layer->colorMapEditorType(), ColorMapEditorType::Controls);
  // Builds the expected map independently from the style's two opaque colours, so the comparison
  // covers the colours as well as the contrast, brightness and posterize values.
  const Gradient g({{Color(0.894f, 0.635f, 0.011f, 1), 0}, {Color(0.584f, 0.039f, 0.039f, 1), 1}},
                   {{1, 0}, {1, 1}});
  EXPECT_TRUE(SameMap(s.layer->colorMap(), PassthroughLayer::ControlsMap(0.8f, 0.8f, 0, &g), 1e-6f));
}

TEST_F(PassthroughStyleTest, EveryStyleSwitchesTheEdgesOn) {
  for (int style = 0; style < 5; ++style) {
    // Each style leaves the edges on, so they are switched off before the next one. Without this,
    // styles 1 to 4 would pass even if they never touched the switch.
    s.edgeToggle->SetIsOn(false);
    ASSERT_FALSE(s.layer->edgeRenderingEnabled());
    menu().SetBuiltInPassthroughGradient(style);
    EXPECT_TRUE(s.layer->edgeRenderingEnabled()) << style;
    EXPECT_TRUE(s.edgeColor->ActiveSelf()) << style;  // through the toggle's binding
    EXPECT_TRUE(settings().GetPassthroughEdgeEnabled()) << style;
  }
}

// A number outside 0..4 changes no value, but still switches the layer to its controls,
// refreshes the controls from the current values and stores the style.
TEST_F(PassthroughStyleTest, AnUnknownStyleChangesNoValueButRefreshesAndStores) {
  // These are the nearest numbers outside the valid range on either side. Each gets its own scene,
  // because the call changes the layer and the store and would leave nothing to prove for the
  // second number.
  for (int style : {5, -1}) {
    SCOPED_TRACE(style);
    MenuScene t;
    t.Frame();
    // Written straight to the fields, past the sliders and pickers, so the controls and the store
    // still hold the old values until the call refreshes them.
    t.menu->passthroughContrast = 0.3f;
    t.menu->colorKey[0].color = Color(0.2f, 0.4f, 0.6f, 1);
    // The edge colour is set on the layer alone, so the picker and the stored value checked below
    // must have taken it from there.
    t.layer->SetEdgeColor(Color(0, 1, 0, 1));
    t.menu->SetBuiltInPassthroughGradient(style);
    EXPECT_EQ(t.menu->passthroughContrast, 0.3f);
    EXPECT_EQ(t.menu->passthroughBrightness, 0.5f);
    // The valid styles switch the edges on; an unknown one leaves them as they were, here off.
    EXPECT_FALSE(t.layer->edgeRenderingEnabled());
    EXPECT_EQ(t.layer->colorMapEditorType(), ColorMapEditorType::Controls);
    EXPECT_EQ(t.contrast->value(), 0.3f);
    EXPECT_EQ(t.pickers[0]->color(), Color(0, 1, 0, 1));
    EXPECT_EQ(t.pickers[1]->color(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(t.settings->GetPassthroughContrast(), 0.3f);
    EXPECT_TRUE(NearColor(t.settings->GetPassthroughGradient(0), Color(0.2f, 0.4f, 0.6f, 1),
                          kColorStep));
    EXPECT_TRUE(NearColor(t.settings->GetPassthroughEdge(), Color(0, 1, 0, 1), kColorStep));
  }
}

// --- edge and colour operations ---

TEST_F(PassthroughStyleTest, EdgesOffHideTheEdgeControlsAndStoreOnlyTheFlag) {
  menu().SetBuiltInPassthroughGradient(2);
  // Kept as raw text so that the later comparison involves no rounding. Switching the edges off
  // must leave the chosen colour in the store.
  const std::string storedEdge = s.store->GetString("passthroughEdge");
  s.edgeToggle->SetIsOn(false);  // through the toggle's binding
  EXPECT_FALSE(s.layer->edgeRenderingEnabled());
  EXPECT_FALSE(s.edgeColor->ActiveSelf());
  EXPECT_FALSE(s.edgeSlider->ActiveSelf());
  EXPECT_FALSE(s.edgeTitleOn->ActiveSelf());
  EXPECT_TRUE(s.edgeTitleOff->ActiveSelf());
  EXPECT_FALSE(settings().GetPassthroughEdgeEnabled());
  EXPECT_EQ(s.store->GetString("passthroughEdge"), storedEdge);
  // Called directly this time, not through the toggle: the method itself has to bring the edge
  // controls back and swap the two titles.
  menu().SetPassthroughEdge(true);
  EXPECT_TRUE(s.edgeColor->ActiveSelf());
  EXPECT_TRUE(s.edgeTitleOn->ActiveSelf());
  EXPECT_FALSE(s.edgeTitleOff->ActiveSelf());
}

TEST_F(PassthroughStyleTest, PickedColoursReachTheKeysWithTheirAlpha) {
  s.pickers[1]->Pick(Color(0.3f, 0.2f, 0.1f, 0.4f));  // calls SetFirstColor
  EXPECT_EQ(menu().colorKey[0].color, Color(0.3f, 0.2f, 0.1f, 0.4f));
  EXPECT_EQ(menu().alphaKey[0].alpha, 0.4f);
  // Only the first key may follow the first picker; the second keeps its opaque starting value
  // until its own picker is used.
  EXPECT_EQ(menu().alphaKey[1].alpha, 1.0f);
  EXPECT_TRUE(NearColor(settings().GetPassthroughGradient(0), Color(0.3f, 0.2f, 0.1f, 0.4f),
                        kColorStep));
  s.pickers[2]->Pick(Color(0.9f, 0.8f, 0.7f, 0.2f));  // SetSecondColor
  EXPECT_EQ(menu().alphaKey[1].alpha, 0.2f);
  ASSERT_TRUE(s.layer->gradient());
  // Position 1 is the far end of the gradient, so evaluating there returns the second colour
  // unblended, with its alpha taken from the second alpha key.
  EXPECT_TRUE(NearColor(s.layer->gradient()->Evaluate(1), Color(0.9f, 0.8f, 0.7f, 0.2f)));
  s.pickers[0]->Pick(Color(1, 0, 1, 0.7f));  // SetPassthroughEdgeColor
  EXPECT_EQ(s.layer->edgeColor(), Color(1, 0, 1, 0.7f));
  EXPECT_TRUE(NearColor(settings().GetPassthroughEdge(), Color(1, 0, 1, 0.7f), kColorStep));
}

// Every style change stores seven values, in one order, and applies the map at once (the layer
// is switched to its controls, whose map it otherwise ignores).
TEST_F(PassthroughStyleTest, ASliderAppliesTheMapAndStoresTheSevenValuesInOrder) {
  std::vector<std::string> events;
  // The listener outlives this call, so it captures the name pointer by value; the pointer refers
  // to a string literal and stays valid. The events vector is captured by reference and must exist
  // as long as listeners can fire.
  auto record = [&](ChangeEvent& e, const char* name) {
    e.AddListener([&events, name] { events.push_back(name); });
  };
  record(settings().passthroughEdgeUpdated, "edge");
  record(settings().passthroughEdgeEnabledUpdated, "edgeEnabled");
  record(settings().passthroughBrightnessUpdated, "brightness");
  record(settings().passthroughContrastUpdated, "contrast");
  record(settings().passthroughPosterizeUpdated, "posterize");
  record(settings().passthroughGradientUpdated, "gradient");
  // Makes sure the layer is not on its controls yet, so the later check proves that the slider
  // switched it.
  ASSERT_EQ(s.layer->colorMapEditorType(), ColorMapEditorType::None);
  s.contrast->SetValue(-0.25f);
  // Moving one slider stores the whole style. The gradient event comes twice because its two
  // colours are stored one after the other.
  EXPECT_EQ(events, (std::vector<std::string>{"edge", "edgeEnabled", "brightness", "contrast",
                                               "posterize", "gradient", "gradient"}));
  EXPECT_EQ(s.layer->colorMapEditorType(), ColorMapEditorType::Controls);
  EXPECT_EQ(s.layer->contrast(), -0.25f);
  // Only the contrast was moved, so the rest of the expected map uses the scene's starting look: a
  // red to blue gradient, and 0.5 for both brightness and posterize. ControlsMap takes contrast,
  // brightness and posterize in that order.
  const Gradient g({{Color(1, 0, 0, 1), 0}, {Color(0, 0, 1, 1), 1}}, {{1, 0}, {1, 1}});
  EXPECT_TRUE(SameMap(s.layer->colorMap(), PassthroughLayer::ControlsMap(-0.25f, 0.5f, 0.5f, &g),
                      1e-6f));
  EXPECT_EQ(settings().GetPassthroughContrast(), -0.25f);
}

// --- loading ---

TEST_F(PassthroughStyleTest, LoadingTakesTheAlphaKeysFromTheStoredColoursAndAppliesNothing) {
  // The alpha travels inside the stored colour; there is no separate stored value for the alpha
  // keys. Two different alphas are used so that mixed-up keys would show.
  settings().SetPassthroughGradient(0, Color(0.2f, 0.4f, 0.6f, 0.25f));
  settings().SetPassthroughGradient(1, Color(0.1f, 0.1f, 0.1f, 0.75f));
  settings().SetPassthroughContrast(0.7f);
  settings().SetPassthroughEdgeEnabled(true);
  settings().SetPassthroughEdge(Color(1, 1, 0, 1));
  // Runs the loading step alone, without the rest of the start-up, so its own effects can be told
  // apart from what follows it.
  MenuScriptTestAccess::LoadPassthrough(menu());
  EXPECT_NEAR(menu().alphaKey[0].alpha, 0.25f, kColorStep);
  EXPECT_NEAR(menu().alphaKey[1].alpha, 0.75f, kColorStep);
  EXPECT_TRUE(NearColor(menu().colorKey[0].color, Color(0.2f, 0.4f, 0.6f, 0.25f), kColorStep));
  // Contrast was stored above and brightness was not. Loading therefore replaces the menu's
  // starting brightness of 0.5 with the 0 that the settings return for a missing value.
  EXPECT_EQ(menu().passthroughContrast, 0.7f);
  EXPECT_EQ(menu().passthroughBrightness, 0.0f);  // never stored
  // The edge switch and colour do go to the layer during loading. The colour map and the sliders
  // do not: the editor type stays None and the contrast slider stays at 0.5.
  EXPECT_TRUE(s.layer->edgeRenderingEnabled());
  EXPECT_EQ(s.layer->edgeColor(), Color(1, 1, 0, 1));
  EXPECT_EQ(s.layer->colorMapEditorType(), ColorMapEditorType::None);
  EXPECT_EQ(s.contrast->value(), 0.5f);
}

// --- after a restart, and on a first start ---

class StyleAtStartTest : public ::testing::TestWithParam<PickerPlace> {};

// Scene a plays the user's session and scene b the next start, built on a copy of a's store. It
// runs once per picker place, since the result must not depend on where the pickers sit in the
// scene.
TEST_P(StyleAtStartTest, ARestartShowsTheStyleTheUserLeft) {
  MenuScene a({.pickers = GetParam(), .configure = {}});
  a.Frame();
  a.menu->SetBuiltInPassthroughGradient(2);
  // Changes part of the built-in style, so the restart has to bring back a mixture: this contrast
  // together with the 0.45 brightness that style 2 left.
  a.contrast->SetValue(0.3f);
  a.edgeToggle->SetIsOn(false);
  a.menu->ToggleSettings();
  a.Frame();
  a.pickers[2]->Pick(Color(0.5f, 0.25f, 0.75f, 0.6f));

  MenuScene b({.pickers = GetParam(), .configure = {}}, CopyOf(*a.store));
  b.Frame();
  // Filling the copied store does not count as saving, so a count above zero would mean that the
  // start itself wrote something.
  EXPECT_EQ(b.store->saves, 0);  // nothing is stored on the way
  EXPECT_EQ(StoredStyle(*b.store), StoredStyle(*a.store));
  EXPECT_EQ(b.layer->colorMapEditorType(), ColorMapEditorType::Controls);
  EXPECT_EQ(b.layer->contrast(), 0.3f);
  EXPECT_EQ(b.layer->brightness(), 0.45f);
  EXPECT_FALSE(b.layer->edgeRenderingEnabled());
  EXPECT_TRUE(NearColor(b.layer->edgeColor(), a.layer->edgeColor(), kColorStep));
  // The colours in b went through 8-bit text: 0.25, for example, lies between 63/255 and 64/255.
  // An entry may differ by one such step, plus a little for float arithmetic.
  EXPECT_TRUE(SameMap(b.layer->colorMap(), a.layer->colorMap(), kColorStep + 1e-6f));
  // The controls show it too.
  EXPECT_EQ(b.contrast->value(), 0.3f);
  EXPECT_FALSE(b.edgeToggle->isOn());
  EXPECT_FALSE(b.edgeColor->ActiveSelf());
  EXPECT_TRUE(b.edgeTitleOff->ActiveSelf());
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(NearColor(b.pickers[i]->color(), a.pickers[i]->color(), kColorStep)) << i;

  // The pickers start (the settings page shows) and keep those colours.
  b.menu->ToggleSettings();
  // Opening the page and running frames lets pickers on it start and load. Loading must neither
  // replace the restored colours nor write to the store.
  b.Frames(2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.pickers[i]->loaded()) << i;
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(NearColor(b.pickers[i]->color(), a.pickers[i]->color(), kColorStep)) << i;
  EXPECT_EQ(StoredStyle(*b.store), StoredStyle(*a.store));
}

TEST_P(StyleAtStartTest, AFirstStartShowsTheViewsOwnLookAndStoresItWithTheFirstChange) {
  // The edge colour is set on the layer before the first frame, so it differs from the default and
  // the menu has to read it from the layer.
  MenuScene s({.pickers = GetParam(), .configure = [](MenuScene& m) {
                 m.layer->SetEdgeColor(Color(0.1f, 0.2f, 0.3f, 1));
               }});
  s.Frame();
  EXPECT_EQ(s.layer->colorMapEditorType(), ColorMapEditorType::None);  // the look as configured
  EXPECT_EQ(s.pickers[0]->color(), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(s.pickers[1]->color(), Color(1, 0, 0, 1));
  EXPECT_EQ(s.pickers[2]->color(), Color(0, 0, 1, 1));
  EXPECT_FALSE(s.edgeToggle->isOn());
  s.menu->ToggleSettings();
  s.Frames(2);
  EXPECT_EQ(s.pickers[0]->color(), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(s.pickers[2]->color(), Color(0, 0, 1, 1));
  // Starting up and opening the settings page must leave the store without a passthrough value;
  // otherwise a later start would take a look nobody chose for a stored style.
  EXPECT_TRUE(StoredStyle(*s.store).empty());

  // One slider move stores the whole look, including the edge colour and gradient the user never
  // touched.
  s.brightness->SetValue(0.1f);
  EXPECT_TRUE(NearColor(s.settings->GetPassthroughEdge(), Color(0.1f, 0.2f, 0.3f, 1), kColorStep));
  // Exact comparison works here because 0 and 1 are stored as 00 and FF without rounding. The edge
  // colour above needs the tolerance, since 0.1 is 25.5 steps of 1/255.
  EXPECT_EQ(s.settings->GetPassthroughGradient(0), Color(1, 0, 0, 1));
  EXPECT_EQ(s.settings->GetPassthroughGradient(1), Color(0, 0, 1, 1));
  EXPECT_FALSE(s.settings->GetPassthroughEdgeEnabled());
}

INSTANTIATE_TEST_SUITE_P(Pickers, StyleAtStartTest,
                         ::testing::Values(PickerPlace::SettingsPage, PickerPlace::BeforeMenu,
                                           PickerPlace::AfterMenu),
                         [](const ::testing::TestParamInfo<PickerPlace>& info) {
                           // GoogleTest appends this text to the test name, so it must be unique
                           // for each place and contain only letters, digits and underscores.
                           return std::string(PickerPlaceName(info.param));
                         });

// A scene that styles the layer itself: the menu takes that look over, so a first change of one
// control keeps the rest of what the user sees.
TEST(PassthroughFirstStartTest, ALayerStyledByTheSceneIsTakenOver) {
  // The second colour itself is opaque and the 0.8 sits in the alpha key. The picker has to
  // combine the two and show (1, 1, 1, 0.8).
  const Gradient sceneGradient({{Color(0, 1, 0, 1), 0}, {Color(1, 1, 1, 1), 1}},
                               {{1, 0}, {0.8f, 1}});
  MenuScene s({.configure = [&](MenuScene& m) {
    m.layer->SetColorMapEditorType(ColorMapEditorType::Controls);
    m.layer->SetColorMapControls(0.2f, -0.1f, 0, &sceneGradient);
  }});
  // A copy, taken before the menu's first frame, so later changes to the layer cannot alter the
  // reference.
  const std::array<Color, 256> before = s.layer->colorMap();
  s.Frame();
  EXPECT_EQ(s.menu->passthroughContrast, 0.2f);
  EXPECT_EQ(s.contrast->value(), 0.2f);
  EXPECT_EQ(s.brightness->value(), -0.1f);
  EXPECT_EQ(s.pickers[1]->color(), Color(0, 1, 0, 1));
  EXPECT_EQ(s.pickers[2]->color(), Color(1, 1, 1, 0.8f));
  // Posterize is already 0, so it is moved away and back. That gives real changes that make the
  // menu apply its whole style, yet ends at the starting value, so the map must match the one from
  // before.
  s.posterize->SetValue(0.001f);
  s.posterize->SetValue(0);
  EXPECT_TRUE(SameMap(s.layer->colorMap(), before, 1e-6f));
}

// --- the pickers ---

TEST(PassthroughColorPickerTest, EachPickerShowsTheStoredColourOfItsPartWithoutAnnouncing) {
  auto store = std::make_unique<MemoryPrefStore>();
  // The text holds red, green, blue and alpha as two hex digits each. Alpha 80 is 128/255, and
  // 336699CC is 51, 102, 153 and 204 out of 255, or 0.2, 0.4, 0.6 and 0.8.
  store->SetString("passthroughEdge", "FF000080");
  store->SetString("passthroughGradient0", "00FF00FF");
  store->SetString("passthroughGradient1", "336699CC");
  Engine e(std::move(store));
  int announced = 0, called = 0;
  e.bindings().Add("Test.Picked", {}, [&](const std::vector<Arg>&) { ++called; });
  PassthroughColorPicker* pickers[3];
  {
    // The fields are assigned while the build scope is open, before the pickers start and read
    // them.
    Engine::BuildScope scope(e);
    Settings* settings = e.CreateObject("Settings")->AddComponent<Settings>();
    // The parts are deliberately out of order, so a picker that chose its colour by creation order
    // instead of by its part would show the wrong one.
    const GradientPart parts[3] = {GradientPart::gradient2, GradientPart::edge,
                                   GradientPart::gradient1};
    for (int i = 0; i < 3; ++i) {
      pickers[i] = e.CreateObject("Picker")->AddComponent<PassthroughColorPicker>();
      pickers[i]->settings = settings;
      pickers[i]->gradientPart = parts[i];
      pickers[i]->binding = {"Test.Picked", {}};
      pickers[i]->newColor.AddListener([&](const Color&) { ++announced; });
    }
  }
  // Nothing has been read from the store yet; the colours arrive with the first step.
  EXPECT_EQ(pickers[0]->color(), Color(0, 0, 0, 0));
  e.Step(1.0 / 72);
  EXPECT_TRUE(NearColor(pickers[0]->color(), Color(0.2f, 0.4f, 0.6f, 0.8f), 1e-6f));
  EXPECT_TRUE(NearColor(pickers[1]->color(), Color(1, 0, 0, 128 / 255.0f), 1e-6f));
  EXPECT_EQ(pickers[2]->color(), Color(0, 1, 0, 1));
  // Showing a stored colour must fire neither the event nor the binding. In the menu, a picker's
  // announcement changes the style and stores it.
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(called, 0);
}

// --- the disco layer ---

struct DiscoScene {
  Engine e;
  PassthroughLayer* layer = nullptr;
  explicit DiscoScene(const char* rigName = PassthroughDisco::kCameraRigName, bool withLayer = true) {
    SceneObject* rig = e.CreateObject(rigName);
    SceneObject* space = e.CreateObject("TrackingSpace", rig);
    if (withLayer) layer = space->AddComponent<PassthroughLayer>();
    e.CreateObject("Disco")->AddComponent<PassthroughDisco>();
  }
  // Counts whole lines that match exactly, so any change to a message's wording must be made in
  // the tests too.
  int Count(const std::string& line) {
    const auto& lines = e.device().log.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST(PassthroughDiscoTest, AtFiveSecondsTheEdgeIsCyanAndTheContrastSinFive) {
  DiscoScene s;
  // 0.125 is an exact binary fraction, so 40 steps add up to exactly 5 seconds and the time can be
  // compared without a tolerance.
  for (int i = 0; i < 40; ++i) s.e.Step(0.125);
  ASSERT_EQ(s.e.Time().time, 5.0f);
  EXPECT_TRUE(NearColor(s.layer->edgeColor(), Color(0, 1, 1, 1), 1e-5f));
  EXPECT_FLOAT_EQ(s.layer->contrast(), std::sin(5.0f));
  EXPECT_EQ(s.layer->brightness(), 0.0f);
  EXPECT_EQ(s.layer->posterize(), 0.0f);
  // The disco look uses no gradient, and brightness and posterize stay at 0; of the three map
  // controls, contrast alone moves.
  EXPECT_FALSE(s.layer->gradient());
}

TEST(PassthroughDiscoTest, WithoutRigOrLayerItLogsOnceAndDoesNothing) {
  // This scene does have a layer, but under a rig with another name. It must not be found, so its
  // edge colour stays white.
  DiscoScene noRig("SomeOtherRig");
  noRig.e.Step(0.1);
  // The second step shows that the message is not repeated on each frame.
  noRig.e.Step(0.1);
  EXPECT_EQ(noRig.Count("PassthroughDisco: the scene has no camera rig (no object named "
                        "\"CameraRig\")"),
            1);
  EXPECT_EQ(noRig.layer->edgeColor(), Color(1, 1, 1, 1));

  DiscoScene noLayer(PassthroughDisco::kCameraRigName, false);
  noLayer.e.Step(0.1);
  noLayer.e.Step(0.1);
  EXPECT_EQ(noLayer.Count("PassthroughDisco: the camera rig has no passthrough layer"), 1);
  // The whole log is one line long, so the missing layer leads to no further message, such as the
  // one about the rig.
  EXPECT_EQ(noLayer.e.device().log.Lines().size(), 1u);
}

}  // namespace
}  // namespace hs
