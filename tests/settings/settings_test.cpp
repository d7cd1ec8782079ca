/*
 * Checks the settings hub against an in-memory preference store: what a first and a later start
 * write, restore and announce, what the setters do, and how values are encoded. Most tests build a
 * Hub, which owns an engine on that store and records change events by name; they then act on the
 * settings and compare the option in memory, the stored value, the save count and the recorded
 * events. Events raised while the hub starts are recorded too, so a test about one setter clears
 * the list first. The scene tests build the real app instead, and the record tests use a Setting
 * directly on a store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app_scene.h"
#include "measure/area/two_dimension.h"
#include "measure/length/one_dimension.h"
#include "platform/core/engine.h"
#include "settings/prefs_codec.h"
#include "settings/setting.h"
#include "platform/maths/format.h"
#include "settings/settings.h"
#include "settings/settings_test_access.h"

namespace hs {
namespace {

using Stored = std::map<std::string, PrefValue>;
using Events = std::vector<std::string>;
using Access = SettingsTestAccess;

// Text for failure messages. The type is shown with the value because int 1 and float 1.0 are
// different stored values that would otherwise read alike. The last line relies on text being the
// remaining alternative, as std::get throws on any other.
std::string Show(const PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return "int " + std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) return "float " + std::to_string(*f);
  return "text \"" + std::get<std::string>(v) + "\"";
}

std::string Show(const Stored& s) {
  std::string out;
  for (const auto& [k, v] : s) out += k + "=" + Show(v) + "; ";
  return out;
}

std::unique_ptr<MemoryPrefStore> StoreWith(const Stored& values) {
  auto store = std::make_unique<MemoryPrefStore>();
  for (const auto& [k, v] : values) store->Set(k, v);
  return store;
}

// The seventeen change events by the name of their option.
const std::vector<std::pair<std::string, ChangeEvent Settings::*>>& AllEvents() {
  // Pointers to members let one table serve whichever Settings object is at hand. The names double
  // as the entries of the recorded event lists, so renaming one here changes what the tests must
  // expect.
  static const std::vector<std::pair<std::string, ChangeEvent Settings::*>> all = {
      {"distanceBetweenMeasurementPoints", &Settings::distanceBetweenMeasurementPointsUpdated},
      {"measurementUnit", &Settings::measurementUnitUpdated},
      {"snapToAngles", &Settings::snapToAnglesUpdated},
      {"snapAngle", &Settings::snapAngleUpdated},
      {"snapToDistance", &Settings::snapToDistanceUpdated},
      {"snapDistance", &Settings::snapDistanceUpdated},
      {"snapToGrid", &Settings::snapToGridUpdated},
      {"snapGridDistance", &Settings::snapGridDistanceUpdated},
      {"measuringMode", &Settings::measuringModeUpdated},
      {"snapToGridUnitLength", &Settings::snapToGridUnitLengthUpdated},
      {"playMusic", &Settings::playMusicUpdated},
      {"passthroughGradient", &Settings::passthroughGradientUpdated},
      {"passthroughEdge", &Settings::passthroughEdgeUpdated},
      {"passthroughEdgeEnabled", &Settings::passthroughEdgeEnabledUpdated},
      {"passthroughBrightness", &Settings::passthroughBrightnessUpdated},
      {"passthroughContrast", &Settings::passthroughContrastUpdated},
      {"passthroughPosterize", &Settings::passthroughPosterizeUpdated},
  };
  return all;
}

// An unknown name fails the test but does not stop it: a reference has to be returned, so the
// music event stands in and the caller carries on with it.
ChangeEvent& EventOf(Settings& s, const std::string& name) {
  for (const auto& [n, ev] : AllEvents())
    if (n == name) return s.*ev;
  ADD_FAILURE() << "no event " << name;
  return s.playMusicUpdated;
}

// A settings hub (and a tape tool for it to switch) on its own store, with every change event
// recorded from before the hub's creation call on.
struct Hub {
  explicit Hub(const Stored& stored = {}, bool toolEnabled = true,
               Handedness hand = Handedness::Right)
      : Hub(StoreWith(stored), toolEnabled, hand) {}
  // The raw pointer must be taken before the store is moved into the engine. Members are
  // initialised in the order they are declared, not the order of this list, so `store` has to stay
  // declared above `engine`; the other way round it would be null.
  Hub(std::unique_ptr<MemoryPrefStore> s, bool toolEnabled, Handedness hand)
      : store(s.get()), engine(std::move(s)) {
    engine.headset().dominantHand = hand;
    // The scope lasts to the end of the constructor, so the tape tool is wired up and the
    // listeners are attached before the hub's creation call. Without that the events of a restored
    // mode and music would go unrecorded.
    Engine::BuildScope scope(engine);
    tool = engine.CreateObject("OneDimension")->AddComponent<OneDimension>();
    tool->enable = toolEnabled;
    settings = engine.CreateObject("Settings")->AddComponent<Settings>();
    settings->oneD = tool;
    for (const auto& [name, ev] : AllEvents())
      (settings->*ev).AddListener([this, n = name] { events.push_back(n); });
  }
  MemoryPrefStore* store;
  Engine engine;
  OneDimension* tool = nullptr;
  Settings* settings = nullptr;
  Events events;
};

// What a first start leaves in the store for a right-handed headset. Comparison is by type as well
// as number: flags are the ints 0 and 1, while distances are floats, so writing 1 for 1.0f would
// fail.
const Stored& FirstStartValues() {
  static const Stored values = {
      {"distanceBetweenMeasurementPoints", 1.0f},
      {"snapToAngles", 0},
      {"snapAngle", 45},
      {"snapToDistance", 0},
      {"snapDistance", 1.0f},
      {"snapToGrid", 0},
      {"snapGridDistance", 1.0f},
      {"dominantHandRight", 1},
      {"playMusic", 1},
      {"firstStart", 1},
  };
  return values;
}

// --- creation ---

struct HandCase {
  Handedness hand;
  // The int expected under "dominantHandRight": 1 for the right hand only, so a headset that
  // reports no hand gives 0 just as a left-handed one does.
  int32_t stored;
};

class SettingsFirstStartTest : public ::testing::TestWithParam<HandCase> {};

TEST_P(SettingsFirstStartTest, StoresExactlyTheDefaultsOfTheRealScene) {
  auto owned = std::make_unique<MemoryPrefStore>();
  // Kept because the unique_ptr is moved into the engine on the next line; the engine outlives the
  // checks below, so the pointer stays valid.
  MemoryPrefStore* store = owned.get();
  Engine e(std::move(owned));
  e.headset().dominantHand = GetParam().hand;
  auto app = BuildApp(e);

  Stored expected = FirstStartValues();
  expected["dominantHandRight"] = GetParam().stored;
  EXPECT_EQ(store->Values(), expected) << Show(store->Values());
  // The equality above covers this already, but it is spelled out because the next start depends
  // on it: the mode is missing then, and is restored as empty text.
  EXPECT_FALSE(store->HasKey("measuringMode"));
  EXPECT_EQ(store->saves, 0);  // no explicit save
  // The option in memory keeps its default whatever the headset reports.
  EXPECT_TRUE(app->settings->dominantHandRight());
  EXPECT_EQ(Settings::Instance.get(), app->settings.get());
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsFirstStartTest,
                         ::testing::Values(HandCase{Handedness::Right, 1},
                                           HandCase{Handedness::Left, 0},
                                           HandCase{Handedness::None, 0}),
                         [](const ::testing::TestParamInfo<HandCase>& i) -> std::string {
                           switch (i.param.hand) {
                             case Handedness::Right: return "RightHanded";
                             case Handedness::Left: return "LeftHanded";
                             case Handedness::None: return "NoHandSet";
                           }
                           // Reached only by a value outside the enumerators; it gives the lambda
                           // a result on every path.
                           return "Unknown";
                         });

// The tool starts disabled although the mode defaults to "1d", a mode that switches it on when it
// is read from the store. It stays disabled here, so the default alone does not count as a
// restored mode.
TEST(SettingsStartTest, FirstStartRaisesNoEventAndLeavesTheToolAlone) {
  Hub h({}, /*toolEnabled=*/false);
  EXPECT_TRUE(h.events.empty());
  EXPECT_FALSE(h.tool->enable);
  EXPECT_EQ(h.settings->measuringMode(), "1d");
}

TEST(SettingsStartTest, SecondStartRestoresModeThenMusicOnceEach) {
  // Supplies the store of a real first start, with "firstStart" set and no "measuringMode". The
  // second hubs get copies of its values, so neither run of the loop sees what the other wrote.
  Hub first;
  for (bool enabled : {true, false}) {
    Hub second(Stored(first.store->Values()), enabled);
    // One exact list checks three things at once: the mode comes before the music, each is
    // announced once, and no other option is announced on a later start.
    EXPECT_EQ(second.events, (Events{"measuringMode", "playMusic"}));
    EXPECT_EQ(second.store->Values().at("measuringMode"), PrefValue(std::string()));
    EXPECT_EQ(second.tool->enable, enabled);  // the empty mode switches nothing
    EXPECT_EQ(second.settings->measuringMode(), "1d");
    EXPECT_TRUE(second.settings->playMusic());
  }
}

TEST(SettingsStartTest, LaterHubReplacesTheSharedInstance) {
  Hub a;
  EXPECT_EQ(Settings::Instance.get(), a.settings);
  // The first hub is still alive here, so the shared instance moves because a newer hub was
  // created and not because the old one went away.
  Hub b;
  EXPECT_EQ(Settings::Instance.get(), b.settings);
}

struct ModeCase {
  std::string mode;
  bool enabledBefore;
  bool enabledAfter;
};

class SettingsStoredModeTest : public ::testing::TestWithParam<ModeCase> {};

// "1d" turns a disabled tool on and "2d" turns an enabled one off. "length" and "1D" leave the
// tool disabled as it was, the latter showing that upper and lower case are told apart. The text
// in the store is kept as it stood in all four cases.
TEST_P(SettingsStoredModeTest, SwitchesTheTapeToolOnlyFor1dAnd2d) {
  const ModeCase& c = GetParam();
  Hub h({{"firstStart", 1}, {"measuringMode", c.mode}, {"playMusic", 1}}, c.enabledBefore);
  EXPECT_EQ(h.tool->enable, c.enabledAfter);
  EXPECT_EQ(h.settings->measuringMode(), "1d");  // the option itself never changes
  EXPECT_EQ(h.store->Values().at("measuringMode"), PrefValue(c.mode));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsStoredModeTest,
                         ::testing::Values(ModeCase{"1d", false, true},
                                           ModeCase{"2d", true, false},
                                           ModeCase{"length", false, false},
                                           ModeCase{"1D", false, false}),
                         [](const ::testing::TestParamInfo<ModeCase>& i) {
                           // The prefix keeps the names apart in test listings and leaves only
                           // letters, digits and underscores, which GoogleTest requires: "1d"
                           // becomes "Stored_1d".
                           return "Stored_" + i.param.mode;
                         });

// The stored mode in the real scene: which of the tape and the area tool answers the trigger.
struct SceneModeCase {
  const char* mode;
  bool tapeAnswers;
};

// AppScene is already the fixture, so the parameter comes through WithParamInterface rather than
// TestWithParam, which would bring in a second ::testing::Test base.
class SettingsStoredModeSceneTest : public AppScene,
                                    public ::testing::WithParamInterface<SceneModeCase> {
 protected:
  // GetParam may be used in the constructor because GoogleTest sets the parameter before it
  // creates the fixture. With "tutorialComplete" stored the start-up takes the path of a later
  // run, so no tutorial stands between the tools and the trigger.
  SettingsStoredModeSceneTest()
      : AppScene(StoreWith({{"firstStart", 1},
                            {"playMusic", 1},
                            {"tutorialComplete", 1},
                            {"measuringMode", std::string(GetParam().mode)}})) {}
};

TEST_P(SettingsStoredModeSceneTest, OnlyTheToolOfTheStoredModeAnswersTheTrigger) {
  const bool tape = GetParam().tapeAnswers;
  // The start-up gets its first frame before the trigger is pressed, since the tools are released
  // during a frame and not while the scene is built.
  Frame();
  PressAt({0, 1, 0});
  // Both tools are checked in both cases, so a press answered by two tools fails as surely as one
  // answered by none. The tape tool's currentlyEditing is a pointer and the area tool's is a flag,
  // hence the different comparisons.
  EXPECT_EQ(app->oneDimension->currentlyEditing != nullptr, tape);
  EXPECT_EQ(app->oneDimension->tapes.size(), tape ? 1u : 0u);
  EXPECT_EQ(app->twoDimension->currentlyEditing, !tape);
  EXPECT_EQ(app->twoDimension->currentAreaPoints.size(), tape ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsStoredModeSceneTest,
                         ::testing::Values(SceneModeCase{"2d", false}, SceneModeCase{"1d", true}),
                         [](const ::testing::TestParamInfo<SceneModeCase>& i) {
                           return std::string("Mode") + i.param.mode;
                         });

TEST(SettingsStartTest, StoredMusicOffHoldsBeforeAnyFrame) {
  Engine e(StoreWith({{"firstStart", 1}, {"playMusic", 0}}));
  auto app = BuildApp(e);
  // Proves that building the app ran no frame, so the music option below can only have been
  // restored during creation.
  EXPECT_EQ(e.Time().frameCount, 0u);
  EXPECT_FALSE(app->settings->playMusic());
  EXPECT_EQ(e.Store().GetInt("playMusic"), 0);
}

TEST(SettingsStartTest, OptionsThatAreNotReadBackStartFromTheirDefaults) {
  // "firstStart" makes this a later start. The option values are chosen to differ from the
  // defaults, such as 90 against 45 for the angle and 0.5 against 1.0 for the distances, so that
  // reading any of them back would show.
  Hub h({{"firstStart", 1},
         {"playMusic", 1},
         {"snapToGrid", 1},
         {"snapToAngles", 1},
         {"snapAngle", 90},
         {"snapToDistance", 1},
         {"snapDistance", 0.5f},
         {"snapGridDistance", 0.25f},
         {"distanceBetweenMeasurementPoints", 0.5f},
         {"measurementUnit", std::string("cm")},
         {"snapToGridUnitLength", std::string("cm")},
         {"dominantHandRight", 0}});
  const Settings& s = *h.settings;
  EXPECT_FALSE(s.snapToGrid());
  EXPECT_FALSE(s.snapToAngles());
  EXPECT_EQ(s.snapAngle(), 45);
  EXPECT_FALSE(s.snapToDistance());
  EXPECT_EQ(s.snapDistance(), 1.0f);
  EXPECT_EQ(s.snapGridDistance(), 1.0f);
  EXPECT_EQ(s.distanceBetweenMeasurementPoints(), 1.0f);
  EXPECT_EQ(s.measurementUnitLength(), "m");
  EXPECT_EQ(s.snapToGridUnitLength(), "m");
  EXPECT_TRUE(s.dominantHandRight());
  // ...and the store keeps what it held.
  EXPECT_EQ(h.store->GetInt("snapToGrid"), 1);
}

// --- persisting setters ---

struct SetterCase {
  const char* label;
  std::function<void(Settings&)> call;
  std::string event;
  std::string key;
  PrefValue stored;
  std::function<bool(const Settings&)> optionSet;
};

class SettingsSetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SettingsSetterTest, SetsOptionThenStoreThenRaisesItsEventOnce) {
  const SetterCase& c = GetParam();
  Hub h;
  // Drops what the start announced, so that the list compared below holds the setter's own events
  // only.
  h.events.clear();
  const int saves = h.store->saves;
  bool storedAtEvent = false, optionAtEvent = false;
  // Looks at the store and the option from inside the event, which is the only place where the
  // order shows: after the call both would be set whichever came first. The locals are captured by
  // reference, so the setter must be called while they are in scope, as it is just below.
  EventOf(*h.settings, c.event).AddListener([&] {
    // HasKey comes first because at() throws on a missing key, and several of these keys are
    // absent after a first start.
    storedAtEvent = h.store->HasKey(c.key) && h.store->Values().at(c.key) == c.stored;
    optionAtEvent = c.optionSet(*h.settings);
  });
  c.call(*h.settings);
  EXPECT_EQ(h.events, Events{c.event});
  EXPECT_TRUE(storedAtEvent) << "the store did not hold the value when the event was raised";
  EXPECT_TRUE(optionAtEvent) << "the option was not set when the event was raised";
  // Fatal, since the at() on the next line would throw if the key were missing.
  ASSERT_TRUE(h.store->HasKey(c.key));
  EXPECT_EQ(h.store->Values().at(c.key), c.stored) << Show(h.store->Values().at(c.key));
  EXPECT_EQ(h.store->saves, saves);  // no explicit save
}

// The ints 0 and 1 stand for stored flags. The measuring mode is the odd one out: "angle" reaches
// the store and the event is raised, yet the option must still read "1d".
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsSetterTest,
    ::testing::Values(
        SetterCase{"PlayMusic", [](Settings& s) { s.SetPlayMusic(false); }, "playMusic",
                   "playMusic", 0, [](const Settings& s) { return !s.playMusic(); }},
        SetterCase{"SnapToAngles", [](Settings& s) { s.SetSnapToAngles(true); }, "snapToAngles",
                   "snapToAngles", 1, [](const Settings& s) { return s.snapToAngles(); }},
        SetterCase{"SnapAngle", [](Settings& s) { s.SetSnapAngle(90); }, "snapAngle",
                   "snapAngle", int32_t{90}, [](const Settings& s) { return s.snapAngle() == 90; }},
        SetterCase{"SnapToGrid", [](Settings& s) { s.SetSnapToGrid(true); }, "snapToGrid",
                   "snapToGrid", 1, [](const Settings& s) { return s.snapToGrid(); }},
        SetterCase{"SnapGridDistance", [](Settings& s) { s.SetSnapGridDistance(0.25f); },
                   "snapGridDistance", "snapGridDistance", 0.25f,
                   [](const Settings& s) { return s.snapGridDistance() == 0.25f; }},
        SetterCase{"SnapToGridUnitLength", [](Settings& s) { s.SetSnapToGridUnitLength("cm"); },
                   "snapToGridUnitLength", "snapToGridUnitLength", std::string("cm"),
                   [](const Settings& s) { return s.snapToGridUnitLength() == "cm"; }},
        SetterCase{"MeasuringMode", [](Settings& s) { Access::SetMeasuringMode(s, "angle"); },
                   "measuringMode", "measuringMode", std::string("angle"),
                   [](const Settings& s) { return s.measuringMode() == "1d"; }},
        SetterCase{"DistanceBetweenMeasurementPoints",
                   [](Settings& s) { Access::SetDistanceBetweenMeasurementPoints(s, 0.5f); },
                   "distanceBetweenMeasurementPoints", "distanceBetweenMeasurementPoints", 0.5f,
                   [](const Settings& s) {
                     // This setter changes two options: 0.5 holds no whole metre, so the unit text
                     // turns from "m" to "cm" as well.
                     return s.distanceBetweenMeasurementPoints() == 0.5f &&
                            s.measurementUnitLength() == "cm";
                   }},
        SetterCase{"MeasurementUnit", [](Settings& s) { Access::SetMeasurementUnit(s, "cm"); },
                   "measurementUnit", "measurementUnit", std::string("cm"),
                   [](const Settings& s) { return s.measurementUnitLength() == "cm"; }},
        SetterCase{"SnapToDistance", [](Settings& s) { Access::SetSnapToDistance(s, true); },
                   "snapToDistance", "snapToDistance", 1,
                   [](const Settings& s) { return s.snapToDistance(); }},
        SetterCase{"SnapDistance", [](Settings& s) { Access::SetSnapDistance(s, 0.5f); },
                   "snapDistance", "snapDistance", 0.5f,
                   [](const Settings& s) { return s.snapDistance() == 0.5f; }}),
    [](const ::testing::TestParamInfo<SetterCase>& i) { return i.param.label; });

struct SpacingCase {
  float distance;
  const char* unit;
};

class SettingsMarkSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

// 0.5 and 0.99 hold no whole metre and give "cm", so the distance is not rounded up; 1.0 is the
// first to give "m", and 2.5 does too. The negative spacing of -0.5 gives "cm".
TEST_P(SettingsMarkSpacingTest, PicksTheUnitTextFromTheWholeMetres) {
  Hub h;
  // Starts from a unit that no case expects, so both "cm" and "m" are real changes, and the "km"
  // left in the store shows that the spacing setter does not write the unit there.
  Access::SetMeasurementUnit(*h.settings, "km");
  h.events.clear();
  Access::SetDistanceBetweenMeasurementPoints(*h.settings, GetParam().distance);
  EXPECT_EQ(h.settings->measurementUnitLength(), GetParam().unit);
  // The factor stays at 1 whichever unit text is picked.
  EXPECT_EQ(h.settings->measurementUnitCalculation(), 1.0f);
  // Only the spacing's own event, and "measurementUnit" keeps what SetMeasurementUnit wrote.
  EXPECT_EQ(h.events, Events{"distanceBetweenMeasurementPoints"});
  EXPECT_EQ(h.store->GetString("measurementUnit"), "km");
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsMarkSpacingTest,
                         ::testing::Values(SpacingCase{0.5f, "cm"}, SpacingCase{0.99f, "cm"},
                                           SpacingCase{1.0f, "m"}, SpacingCase{2.5f, "m"},
                                           SpacingCase{-0.5f, "cm"}),
                         [](const ::testing::TestParamInfo<SpacingCase>& i) {
                           // 0.5 -> "Spacing0_5", -0.5 -> "SpacingMinus0_5".
                           std::string n = FormatGeneral(i.param.distance);
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the decimal point and the minus sign have to go. The sign
                           // becomes a word, which keeps 0.5 and -0.5 from getting the same name.
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           if (n[0] == '-') n = "Minus" + n.substr(1);
                           return "Spacing" + n;
                         });

TEST(SettingsStateTest, DominantHandAndPointerFlagAreNeitherStoredNorAnnounced) {
  Hub h;
  const Stored before = h.store->Values();
  h.events.clear();
  h.settings->SetDominantHand(false);
  h.settings->SetDisplayingUIPointers(true);
  EXPECT_FALSE(h.settings->dominantHandRight());
  EXPECT_TRUE(h.settings->displayingUIPointers());
  // The whole store is compared rather than one key, so a write under any name would be noticed.
  EXPECT_EQ(h.store->Values(), before);
  EXPECT_TRUE(h.events.empty());
}

// --- passthrough style ---

TEST(SettingsPassthroughTest, GettersReadTheStoreNotTheDefaults) {
  // A first start stores no passthrough value, so the Get functions find nothing and give zero,
  // false or a clear colour. The option in memory holds its own default meanwhile, as the 0.454 at
  // the end shows.
  Hub h;
  EXPECT_EQ(h.settings->GetPassthroughContrast(), 0.0f);
  EXPECT_EQ(h.settings->GetPassthroughBrightness(), 0.0f);
  EXPECT_EQ(h.settings->GetPassthroughPosterize(), 0.0f);
  EXPECT_FALSE(h.settings->GetPassthroughEdgeEnabled());
  EXPECT_EQ(h.settings->GetPassthroughEdge(), Color(0, 0, 0, 0));
  EXPECT_EQ(h.settings->GetPassthroughGradient(0), Color(0, 0, 0, 0));
  EXPECT_EQ(h.settings->passthroughContrast(), 0.454f);
}

// A style has two readers: `get` goes to the store, `option` gives the value in memory. Both have
// to agree after `set`.
struct FloatStyleCase {
  const char* key;
  void (Settings::*set)(float);
  float (Settings::*get)() const;
  float (Settings::*option)() const;
};

TEST(SettingsPassthroughTest, FloatStylesAreSavedAndReadBack) {
  const FloatStyleCase cases[] = {
      {"passthroughContrast", &Settings::SetPassthroughContrast,
       &Settings::GetPassthroughContrast, &Settings::passthroughContrast},
      {"passthroughBrightness", &Settings::SetPassthroughBrightness,
       &Settings::GetPassthroughBrightness, &Settings::passthroughBrightness},
      {"passthroughPosterize", &Settings::SetPassthroughPosterize,
       &Settings::GetPassthroughPosterize, &Settings::passthroughPosterize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A new hub for each style, so its event list and store hold nothing from the style before.
    Hub h;
    h.events.clear();
    (h.settings->*c.set)(0.3f);
    EXPECT_EQ((h.settings->*c.option)(), 0.3f);
    EXPECT_EQ((h.settings->*c.get)(), 0.3f);
    // `durable` holds what has been saved, so this fails if the value was only set. It is where
    // the passthrough setters differ from those in SettingsSetterTest, which must not save.
    EXPECT_EQ(h.store->durable.at(c.key), PrefValue(0.3f));  // saved
    EXPECT_EQ(h.events, Events{c.key});
  }
}

// The colour and the switch have keys of their own, so turning the edge off writes 0 under one and
// leaves "FF0000FF" under the other. Turning it on again therefore needs no colour.
TEST(SettingsPassthroughTest, EdgeColourSurvivesSwitchingTheEdgeOff) {
  Hub h;
  h.events.clear();
  h.settings->SetPassthroughEdge(Color(1, 0, 0, 1));
  h.settings->SetPassthroughEdgeEnabled(false);
  EXPECT_EQ(h.store->durable.at("passthroughEdge"), PrefValue(std::string("FF0000FF")));
  EXPECT_EQ(h.store->durable.at("passthroughEdgeEnabled"), PrefValue(0));
  EXPECT_FALSE(h.settings->GetPassthroughEdgeEnabled());
  EXPECT_FALSE(h.settings->passthroughEdgeEnabled());
  EXPECT_EQ(h.settings->GetPassthroughEdge(), Color(1, 0, 0, 1));
  EXPECT_EQ(h.settings->passthroughEdge(), Color(1, 0, 0, 1));
  EXPECT_EQ(h.events, (Events{"passthroughEdge", "passthroughEdgeEnabled"}));
  h.settings->SetPassthroughEdgeEnabled(true);
  EXPECT_TRUE(h.settings->GetPassthroughEdgeEnabled());
}

TEST(SettingsPassthroughTest, GradientColoursAreKeyedByIndex) {
  Hub h;
  h.events.clear();
  const Color c(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_TRUE(h.settings->SetPassthroughGradient(1, c));
  // The index is appended to the key, so index 1 is stored as "passthroughGradient1" and index 0
  // stays unwritten.
  EXPECT_TRUE(h.store->durable.count("passthroughGradient1"));
  EXPECT_FALSE(h.store->HasKey("passthroughGradient0"));
  EXPECT_EQ(h.settings->passthroughGradient()[1], c);
  const Color back = h.settings->GetPassthroughGradient(1);
  // The option in memory keeps the exact floats, but the stored colour has one byte per channel:
  // 0.2 becomes 51 of 255 and is read back as 51/255. One step of 1/255 is allowed for the
  // rounding.
  EXPECT_NEAR(back.r, c.r, 1.0f / 255);
  EXPECT_NEAR(back.g, c.g, 1.0f / 255);
  EXPECT_NEAR(back.b, c.b, 1.0f / 255);
  EXPECT_NEAR(back.a, c.a, 1.0f / 255);
  EXPECT_EQ(h.events, Events{"passthroughGradient"});
}

TEST(SettingsPassthroughTest, GradientIndexOutsideZeroAndOneIsRefused) {
  Hub h;
  h.events.clear();
  const Stored before = h.store->Values();
  const int saves = h.store->saves;
  const auto gradient = h.settings->passthroughGradient();
  // The nearest indices on either side of the valid range. A refusal must leave no trace, so the
  // store, the save count, the events and the colours in memory are each compared with their state
  // before the loop.
  for (int key : {2, -1}) {
    EXPECT_FALSE(h.settings->SetPassthroughGradient(key, Color(1, 1, 1, 1)));
    EXPECT_EQ(h.settings->GetPassthroughGradient(key), Color(0, 0, 0, 0));
  }
  EXPECT_EQ(h.store->Values(), before);
  EXPECT_EQ(h.store->saves, saves);
  EXPECT_TRUE(h.events.empty());
  EXPECT_EQ(h.settings->passthroughGradient(), gradient);
}

// --- codec ---

TEST(SettingsCodecTest, ColoursAreEightUpperCaseHexDigits) {
  // Channels are written in the order red, green, blue, alpha and rounded to the nearest byte:
  // 0.211 * 255 is 53.8, which gives 54 or "36", where cutting off would give "35". In the last
  // case 0.04 gives 10, written "0A", so the leading zero is kept and the text is eight digits
  // long.
  const std::pair<Color, const char*> cases[] = {
      {Color(1, 0, 0, 1), "FF0000FF"},
      {Color(0.211f, 0.258f, 0.007f, 0.459f), "36420275"},
      {Color(1.5f, -0.2f, 0.2f, 0), "FF003300"},  // clamped to 0..255
      {Color(0.04f, 0.6f, 0.8f, 1), "0A99CCFF"},
  };
  for (const auto& [color, text] : cases) EXPECT_EQ(prefs::EncodeColor(color), text);

  Hub h;
  EXPECT_TRUE(h.settings->SetPrefs("color", "c", Color(1, 0, 0, 1)));
  EXPECT_EQ(h.store->GetString("c"), "FF0000FF");
  EXPECT_EQ(std::get<Color>(h.settings->LoadPrefs("color", "c")), Color(1, 0, 0, 1));
}

// The tag decides how the stored value is read. A missing key gives the empty value of its tag:
// false, empty text or a clear colour. One wrong digit, the G in "bad", makes the whole colour
// clear instead of spoiling one channel. Lower-case digits are read too, with "80" giving an alpha
// of 128/255. A tag that is not known gives monostate even though the key exists.
TEST(SettingsCodecTest, LoadDecodesByTag) {
  Hub h({{"i", 2}, {"f", 0.25f}, {"s", std::string("text")}, {"bad", std::string("12345G78")},
         {"lower", std::string("ff000080")}});
  Settings& s = *h.settings;
  EXPECT_EQ(s.LoadPrefs("bool", "i"), Boxed(true));
  EXPECT_EQ(s.LoadPrefs("bool", "missing"), Boxed(false));
  EXPECT_EQ(s.LoadPrefs("int", "i"), Boxed(int32_t{2}));
  EXPECT_EQ(s.LoadPrefs("float", "f"), Boxed(0.25f));
  EXPECT_EQ(s.LoadPrefs("string", "s"), Boxed(std::string("text")));
  EXPECT_EQ(s.LoadPrefs("string", "missing"), Boxed(std::string()));
  EXPECT_EQ(s.LoadPrefs("color", "missing"), Boxed(Color(0, 0, 0, 0)));
  EXPECT_EQ(s.LoadPrefs("color", "bad"), Boxed(Color(0, 0, 0, 0)));
  EXPECT_EQ(s.LoadPrefs("color", "lower"), Boxed(Color(1, 0, 0, 128 / 255.0f)));
  EXPECT_EQ(s.LoadPrefs("double", "f"), Boxed(std::monostate{}));
}

TEST(SettingsCodecTest, WritesSaveAndMismatchedValuesStoreNothing) {
  Hub h;
  Settings& s = *h.settings;
  const Stored before = h.store->Values();
  int saves = h.store->saves;
  // The value's type must be the one the tag names, without conversion: an int is refused for
  // "bool" and a hex text for "color". A refusal neither writes nor saves.
  EXPECT_FALSE(s.SetPrefs("int", "k", 1.5f));
  EXPECT_FALSE(s.SetPrefs("bool", "k", int32_t{1}));
  EXPECT_FALSE(s.SetPrefs("color", "k", std::string("FF0000FF")));
  EXPECT_EQ(h.store->Values(), before);
  EXPECT_EQ(h.store->saves, saves);

  s.SetPrefs("unknown", "k", int32_t{1});  // writes nothing, still saves
  EXPECT_FALSE(h.store->HasKey("k"));
  // Moves the baseline on by the save just made, so that the four writes below can be counted from
  // it.
  EXPECT_EQ(h.store->saves, ++saves);

  EXPECT_TRUE(s.SetPrefs("bool", "b", true));
  EXPECT_TRUE(s.SetPrefs("int", "i", int32_t{-3}));
  EXPECT_TRUE(s.SetPrefs("float", "f", 2.5f));
  EXPECT_TRUE(s.SetPrefs("string", "s", std::string("x")));
  EXPECT_EQ(h.store->saves, saves + 4);
  // Flags have no type of their own in the store; true is kept as the int 1.
  EXPECT_EQ(h.store->durable.at("b"), PrefValue(1));
  EXPECT_EQ(h.store->durable.at("i"), PrefValue(-3));
  EXPECT_EQ(h.store->durable.at("f"), PrefValue(2.5f));
  EXPECT_EQ(h.store->durable.at("s"), PrefValue(std::string("x")));
}

// --- maintenance ---

TEST(SettingsMaintenanceTest, ClearPrefsOnlyInADevelopmentBuild) {
  for (bool development : {false, true}) {
    SCOPED_TRACE(development ? "development build" : "release build");
    Hub h;
    h.engine.device().developmentBuild = development;
    // Puts a saved value in the store first; without it `durable` could be empty before the call,
    // and finding it empty afterwards would prove nothing.
    h.settings->SetPassthroughContrast(0.3f);
    const int saves = h.store->saves;
    h.settings->ClearPrefs();
    if (development) {
      EXPECT_TRUE(h.store->Values().empty());
      EXPECT_TRUE(h.store->durable.empty());
      EXPECT_EQ(h.store->saves, saves + 1);
      // The next start is a first start again.
      Hub next(Stored(h.store->Values()));
      EXPECT_EQ(next.store->Values(), FirstStartValues());
      EXPECT_TRUE(next.events.empty());
    } else {
      EXPECT_TRUE(h.store->HasKey("firstStart"));
      EXPECT_EQ(h.store->saves, saves);
    }
  }
}

TEST(SettingsMaintenanceTest, SaveYourBoolWritesAndReadsBack) {
  Hub h;
  h.settings->SetYourBool(true);
  h.settings->SaveYourBool();
  EXPECT_EQ(h.store->GetInt("yourBool"), 1);
  EXPECT_TRUE(h.settings->yourBool());
}

// --- the Setting record ---

TEST(SettingsRecordTest, MissingKeyStoresTheDefaultWithASave) {
  MemoryPrefStore store;
  DebugLog log;
  SetCurrentLog(&log);
  Setting s(store, "int", "volume", int32_t{7});
  SetCurrentLog(nullptr);
  EXPECT_EQ(s.GetValue(), Boxed(int32_t{7}));
  EXPECT_EQ(s.GetName(), "volume");
  EXPECT_EQ(store.durable.at("volume"), PrefValue(7));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("volume"), std::string::npos);
}

TEST(SettingsRecordTest, StoredValueWinsOverTheDefault) {
  MemoryPrefStore store;
  // Set without a save, so the count of 0 at the end shows that the constructor only reads when
  // the key exists. The stored green differs from the red default, which tells the two apart.
  store.SetString("edge", "00FF00FF");
  Setting s(store, "color", "edge", Color(1, 0, 0, 1));
  EXPECT_EQ(s.GetValue(), Boxed(Color(0, 1, 0, 1)));
  EXPECT_EQ(store.saves, 0);
}

TEST(SettingsRecordTest, SetValueWritesSavesThenRaisesUpdated) {
  MemoryPrefStore store;
  Setting s(store, "float", "gain", 1.0f);
  int updated = 0;
  bool storedAtEvent = false;
  s.Updated.AddListener([&] {
    ++updated;
    // Reads `durable` and not the working values, so the event must come after the save and not
    // merely after the write. The count comes first because at() would throw on a missing key.
    storedAtEvent = store.durable.count("gain") && store.durable.at("gain") == PrefValue(0.5f);
  });
  EXPECT_TRUE(s.SetValue(0.5f));
  EXPECT_EQ(s.GetValue(), Boxed(0.5f));
  EXPECT_EQ(updated, 1);
  EXPECT_TRUE(storedAtEvent);

  // A value of another type is refused before anything is stored.
  const int saves = store.saves;
  EXPECT_FALSE(s.SetValue(std::string("loud")));
  EXPECT_EQ(s.GetValue(), Boxed(0.5f));
  EXPECT_EQ(store.GetFloat("gain"), 0.5f);
  EXPECT_EQ(store.saves, saves);
  EXPECT_EQ(updated, 1);
}

// The key holds the int 3 and the default is a float, yet neither is used: with the tag "double"
// unknown, the value stays monostate. The single log line must contain the key, so that the faulty
// setting can be found.
TEST(SettingsRecordTest, UnknownTypeYieldsNoValueAndNamesTheKey) {
  MemoryPrefStore store;
  store.SetInt("odd", 3);
  DebugLog log;
  SetCurrentLog(&log);
  Setting s(store, "double", "odd", 1.0f);
  SetCurrentLog(nullptr);
  EXPECT_EQ(s.GetValue(), Boxed(std::monostate{}));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("odd"), std::string::npos);
}

}  // namespace
}  // namespace hs
