// The room's measurements as a whole, in the real scene: kept across runs in the measurement
// store while keepMeasurements is on (every kind rebuilt in place, raising no event, cleared ones
// gone), the measurements page (newest first, highlighting, paging), the keep and units options
// with their switches and the grid in imperial units, and the CSV export's quoting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_scene.h"
#include "measure/angle/angle_measure.h"
#include "measure/area/two_dimension.h"
#include "measure/room_measurements.h"
#include "platform/drawing/ui.h"
#include "platform/reflection/json_writer.h"
#include "ui/measurement_options.h"
#include "ui/measurements_page.h"
#include "ui/menu_script.h"

namespace hs {
namespace {

// The option is set in the store before the scene is made from it, so keeping is on from the first
// frame.
std::unique_ptr<MemoryPrefStore> KeepingStore() {
  auto store = LaterRunStore();
  store->SetInt("keepMeasurements", 1);
  return store;
}

// A scene whose measurement store is one the test holds (with `kept` in it at the start).
class KeptScene : public AppScene {
 protected:
  explicit KeptScene(std::unique_ptr<PrefStore> store = KeepingStore(), Value kept = Value::Null())
      : AppScene(std::move(store)) {
    // The plain pointer is taken before the engine becomes the store's owner, so that the tests
    // can still read `kept` and `saves` afterwards.
    auto m = std::make_unique<MemoryMeasurementStore>();
    m->kept = std::move(kept);
    measurements_ = m.get();
    e.SetMeasurementStore(std::move(m));
    app->OnMeasurement([this](const MeasurementEvent& ev) { events.push_back(MeasurementLine(ev)); });
  }
  MemoryMeasurementStore& kept() { return *measurements_; }
  Value View() { return MeasurementsView(*app); }

  // One of each: a tape, a chain of two segments, an area and an angle.
  void MeasureEveryKind() {
    // Leaves four measurements with easily checked values: a tape of 1.5 m, a chain of 1 m + 1 m =
    // 2 m, a right triangle with legs of 1 m and 2 m (1 m2), and an angle of 90 degrees at its
    // second point. The grip adds the chain's middle point and the area's further corners. Each
    // tool is switched off before the next is used; the angle tool is left on at the end.
    Frame();
    PressAt({0, 1, 0.5f});
    PressAt({1.5f, 1, 0.5f});
    app->oneDimension->EnableMultiMeasuring(true);
    PressAt({0, 1.2f, 1});
    PressAt({1, 1.2f, 1}, kGrip);
    PressAt({1, 1.2f, 2});
    app->oneDimension->EnableMultiMeasuring(false);
    app->oneDimension->EnableMeasuring(false);
    app->twoDimension->EnableMeasuring(true);
    PressAt({0, 0.5f, 0.5f});
    PressAt({1, 0.5f, 0.5f}, kGrip);
    PressAt({0, 0.5f, 2.5f}, kGrip);
    Press(kTrigger);
    app->twoDimension->EnableMeasuring(false);
    app->angleMeasure->EnableMeasuring(true);
    PressAt({1, 0.8f, 0.5f});
    PressAt({0, 0.8f, 0.5f});
    PressAt({0, 0.8f, 1.5f});
    Frame();  // the late step of the last press saved
  }

  std::vector<std::string> events;

 private:
  MemoryMeasurementStore* measurements_ = nullptr;
};

class KeptMeasurementsTest : public KeptScene {};

TEST_F(KeptMeasurementsTest, EveryKindIsRebuiltInPlaceAtTheNextStartWithoutEvents) {
  MeasureEveryKind();
  const Value before = View();
  ASSERT_EQ(before.Find("list")->Items().size(), 4u);
  // The two runs share only this value: the second engine gets a measurement store of its own.
  const Value saved = kept().kept;
  std::string fault;
  ASSERT_TRUE(CheckKeptMeasurements(saved, &fault)) << fault;
  ASSERT_EQ(saved.Find("measurements")->Items().size(), 4u);

  // The next start, on what was kept.
  Engine next(KeepingStore());
  auto store = std::make_unique<MemoryMeasurementStore>();
  store->kept = saved;
  next.SetMeasurementStore(std::move(store));
  auto nextApp = BuildApp(next);
  std::vector<std::string> nextEvents;
  // Listening starts before the first step, so that an event raised while that step rebuilds the
  // measurements would be recorded.
  nextApp->OnMeasurement([&](const MeasurementEvent& ev) { nextEvents.push_back(MeasurementLine(ev)); });
  next.Step(kFrame);
  // The whole view is compared rather than the number of entries, so a changed name, order or
  // label fails too.
  EXPECT_EQ(MeasurementsView(*nextApp), before)
      << ToJsonText(MeasurementsView(*nextApp)) << "\n" << ToJsonText(before);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(nextEvents.empty()) << nextEvents.front();
  // Numbering goes on past the kept ones.
  nextApp->twoDimension->CalculateMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  // The kept area holds number 1, so the first one made in this run must be number 2.
  EXPECT_EQ(nextApp->twoDimension->areaMeasurements.back()->Name(), "New Area Measurement 2");
  nextApp->oneDimension->StartMeasure(false);
  next.headset().Controller(Hand::Right).pose.position = {0, 0, 1};
  next.headset().Press(kTrigger, Hand::Right);
  next.Step(kFrame);
  // The first item is the newest. It is \"Tape 2\" because chains are numbered apart from tapes:
  // the kept ones are \"Tape 1\" and \"Chain 1\".
  EXPECT_EQ(MeasurementsView(*nextApp).Find("list")->Items()[0].Find("name")->AsString(), "Tape 2");
}

TEST_F(KeptMeasurementsTest, ClearedOnesAreKeptNoMoreAndSwitchingOffKeepsNothing) {
  MeasureEveryKind();
  // Reads the store afresh at each call, in the order of measuring, and so tells what is kept
  // rather than what stands in the room.
  auto kinds = [this] {
    std::vector<std::string> out;
    for (const Value& m : kept().kept.Find("measurements")->Items()) out.push_back(m.Find("kind")->AsString());
    return out;
  };
  EXPECT_EQ(kinds(), (std::vector<std::string>{"tape", "chain", "area", "angle"}));
  app->twoDimension->ClearAreas();
  app->angleMeasure->ClearAngles();
  // Clearing reaches the store with the next frame, so a frame must run before the kept kinds are
  // read.
  Frame();
  EXPECT_EQ(kinds(), (std::vector<std::string>{"tape", "chain"}));
  // A cleared chain's last segment stays in the room, as a tape of its own.
  app->oneDimension->ClearMultiTapes();
  Frame();
  EXPECT_EQ(kinds(), (std::vector<std::string>{"tape", "tape"}));
  const int saves = kept().saves;
  settings().SetKeepMeasurements(0);
  Frame();
  // Switching off saves exactly once more, with an empty list, so that the next start finds
  // nothing to rebuild.
  EXPECT_EQ(kept().saves, saves + 1);
  EXPECT_EQ(kinds(), std::vector<std::string>{});
  EXPECT_EQ(View().Find("list")->Items().size(), 2u) << "what stands stays for this run";
  // The angle tool is still on from MeasureEveryKind; it goes off so that the next two presses
  // make a tape.
  app->angleMeasure->EnableMeasuring(false);
  app->oneDimension->EnableMeasuring(true);
  PressAt({0, 0, 0});
  PressAt({1, 0, 0});
  Frame();
  EXPECT_EQ(kept().saves, saves + 1) << "nothing is kept while the option is off";
  settings().SetKeepMeasurements(1);
  Frame();
  // Switching on again saves all that stands in the room: the two tapes from before and the one
  // measured while the option was off.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"tape", "tape", "tape"}));
}

class NotKeepingTest : public KeptScene {
 protected:
  // The plain later-run store has no keepMeasurements entry, which leaves the option at its
  // default of 0.
  NotKeepingTest() : KeptScene(LaterRunStore()) {}
};

TEST_F(NotKeepingTest, WithTheOptionOffNothingIsSavedOrRebuilt) {
  kept().kept = Value::Object();  // a value that would be refused, were it read
  MeasureEveryKind();
  EXPECT_EQ(kept().saves, 0);
  EXPECT_EQ(View().Find("list")->Items().size(), 4u);
}

// --- the measurements page ---

class MeasurementsPageTest : public KeptScene {
 protected:
  MeasurementsPage& page() { return *app->measurementsPage; }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    // The page has a fixed set of row objects and leaves the ones it does not need inactive, so
    // only active rows count as listed.
    for (size_t i = 0; i < page().rows.size(); ++i)
      if (page().rows[i]->ActiveSelf()) out.push_back(page().rowTexts[i]->text());
    return out;
  }
};

TEST_F(MeasurementsPageTest, ListsNewestFirstAndHighlightsWhereAMeasurementStands) {
  MeasureEveryKind();
  app->menu->ShowMeasurements();
  Frame();
  EXPECT_FALSE(app->menu->measureUI->ActiveSelf());
  EXPECT_TRUE(app->menu->measurementsUI->ActiveSelf());
  // The reverse of the order of measuring, which makes the angle row 0, the area row 1 and the
  // tape row 3 for the Highlight calls below.
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Angle 1 \u00B7 angle \u00B7 90\u00B0",
                        "New Area Measurement 1 \u00B7 area \u00B7 1m2",
                        "Chain 1 \u00B7 chain \u00B7 2 m",
                        "Tape 1 \u00B7 tape \u00B7 1.5 m",
                    }));
  EXPECT_EQ(page().countText->text(), "4 measurements, newest first");
  page().Highlight(3);
  ASSERT_TRUE(page().highlight);
  EXPECT_TRUE(page().highlight->ActiveSelf());
  // The tape runs from x = 0 to x = 1.5 at the same height and depth, so its middle is at x =
  // 0.75.
  EXPECT_TRUE(Near(page().highlight->Position(), {0.75f, 1, 0.5f}));  // the tape's middle
  EXPECT_EQ(page().highlightedName, "Tape 1");
  // Another row's highlight replaces the one shown; only a second press on the same row takes it
  // away.
  page().Highlight(0);
  EXPECT_TRUE(Near(page().highlight->Position(), {0, 0.8f, 0.5f}));  // the angle's vertex
  page().Highlight(0);
  EXPECT_FALSE(page().highlight->ActiveSelf()) << "a second press on the row takes it away";
  // Row 1 is the area, the measurement that is cleared next while its highlight is showing.
  page().Highlight(1);
  app->twoDimension->ClearAreas();
  Frame();
  EXPECT_FALSE(page().highlight->ActiveSelf()) << "gone with its measurement";
  EXPECT_EQ(Rows().size(), 3u);
  // Other pages hide the list.
  app->menu->ToggleSettings();
  EXPECT_FALSE(app->menu->measurementsUI->ActiveSelf());
  app->menu->ShowMeasurements();
  app->menu->HideMeasurements();
  // Going back leads to the measure page, even though ToggleSettings was called before the list
  // was shown again.
  EXPECT_TRUE(app->menu->measureUI->ActiveSelf());
  EXPECT_FALSE(app->menu->measurementsUI->ActiveSelf());
}

TEST_F(MeasurementsPageTest, PagesThroughALongList) {
  Frame();
  // Each pair of presses makes one tape, and tape n is n tenths of a metre long, so a row's length
  // confirms its number.
  for (int i = 0; i < 8; ++i) {
    PressAt({0, 1, 0});
    PressAt({0.1f * static_cast<float>(i + 1), 1, 0});
  }
  Frame();
  // A page holds six rows: tapes 8 to 3 come first, which leaves tapes 2 and 1 for the older page.
  EXPECT_EQ(Rows().size(), 6u);
  EXPECT_EQ(Rows().front(), "Tape 8 \u00B7 tape \u00B7 0.8 m");
  // The range is added when the list is longer than one page; the four measurements of the test
  // above show none.
  EXPECT_EQ(page().countText->text(), "8 measurements, newest first (1-6)");
  page().ShowOlder();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Tape 2 \u00B7 tape \u00B7 0.2 m", "Tape 1 \u00B7 tape \u00B7 0.1 m"}));
  page().ShowOlder();  // nothing older: the last page stays
  EXPECT_EQ(Rows().size(), 2u);
  page().ShowNewer();
  EXPECT_EQ(Rows().size(), 6u);
}

// --- the options ---

class MeasurementOptionsTest : public KeptScene {
 protected:
  MeasurementOptionsTest() : KeptScene(LaterRunStore()) {}
  MenuScript& menu() { return *app->menu; }
};

TEST_F(MeasurementOptionsTest, SettersStoreAnnounceAndTheSwitchesShowThem) {
  Frame();
  EXPECT_EQ(settings().keepMeasurements(), 0);
  EXPECT_EQ(settings().unitSystem(), "metric");
  EXPECT_FALSE(e.Store().HasKey("keepMeasurements")) << "the defaults write nothing";
  EXPECT_FALSE(e.Store().HasKey("unitSystem"));
  int changes = 0;
  settings().unitSystemUpdated.AddListener([&changes] { ++changes; });
  MeasurementOptions& sw = *app->measurementOptions;
  // SetValue calls the slider's binding, unlike SetValueWithoutNotify, so this covers the way from
  // the switch to the stored option.
  sw.imperial->SetValue(1);  // as a press on the track does
  EXPECT_EQ(settings().unitSystem(), "imperial");
  EXPECT_EQ(e.Store().GetString("unitSystem"), "imperial");
  // One change must be announced once, also when the switch is refreshed in answer to it.
  EXPECT_EQ(changes, 1);
  std::string why;
  ASSERT_TRUE(app->bindings.Call("Settings.SetUnitSystem", {std::string("feet")}, &why)) << why;
  EXPECT_EQ(settings().unitSystem(), "metric") << "any other text is metric";
  // The knob follows a change made through the binding, without the test refreshing it.
  EXPECT_EQ(sw.imperial->value(), 0);
  // A number other than 0 and 1 is brought into range: 5 is kept as 1, and the switch shows 1.
  ASSERT_TRUE(app->bindings.Call("Settings.SetKeepMeasurements", {5}, &why)) << why;
  EXPECT_EQ(settings().keepMeasurements(), 1);
  EXPECT_EQ(sw.keepMeasurements->value(), 1);
}

TEST_F(MeasurementOptionsTest, InImperialUnitsTheGridStepsAreImperialOnTheSamePositions) {
  Frame();
  menu().SetGridActive(true);
  // The argument is a slider position, not a length: position 3 is 0.25 m in the metric table and
  // 1/2 inch in the imperial one.
  menu().SetGridMeasurement(3);
  EXPECT_EQ(settings().snapGridDistance(), 0.25f);
  EXPECT_EQ(menu().gridCorrectionText->text(), "0.25m");
  settings().SetUnitSystem("imperial");
  EXPECT_EQ(settings().snapGridDistance(), kImperialSteps[3]) << "1/2\" at the same position";
  EXPECT_EQ(settings().snapToGridUnitLength(), "in");
  EXPECT_EQ(menu().gridCorrectionText->text(), "1/2\"");
  const char* readouts[] = {"1/16\"", "1/8\"", "1/4\"", "1/2\"", "1\"", "12\""};
  for (int i = 0; i < 6; ++i) {
    menu().SetGridMeasurement(static_cast<float>(i));
    EXPECT_EQ(settings().snapGridDistance(), kImperialSteps[static_cast<size_t>(i)]);
    EXPECT_EQ(menu().gridCorrectionText->text(), readouts[i]);
  }
  // The tips snap to the grid in sixteenths: 1 ft.
  Place(Hand::Right, {0.4f, 1.0f, -0.1f});
  Frame();
  // The loop ended on position 5, a step of 12 inches or 0.3048 m. Each coordinate goes to the
  // nearest multiple: 0.4 is 1.31 steps and gives 1, 1.0 is 3.28 steps and gives 3 (0.9144), -0.1
  // is -0.33 steps and gives 0.
  EXPECT_TRUE(Near(app->rightTip->Position(), {0.3048f, 0.9144f, 0}));
  settings().SetUnitSystem("metric");
  // The position is still 5, which is 1 m in the metric table; the 0.25 m chosen at the start does
  // not come back.
  EXPECT_EQ(settings().snapGridDistance(), 1.0f);
  EXPECT_EQ(menu().gridCorrectionText->text(), "1m");
}

// A start on a store in imperial units: labels, ruler marks and distance snapping in feet.
class ImperialTapeTest : public KeptScene {
 protected:
  // Static because it supplies the base class's argument, before any part of the fixture has been
  // constructed.
  static std::unique_ptr<PrefStore> Imperial() {
    auto store = LaterRunStore();
    store->SetString("unitSystem", "imperial");
    return store;
  }
  ImperialTapeTest() : KeptScene(Imperial()) {}
};

TEST_F(ImperialTapeTest, TapesReadFeetAndInchesWithAMarkEveryFoot) {
  Frame();
  PressAt({0, 1, 0});
  PressAt({1.6f, 1, 0});
  const Value tape = View().Find("tapes")->Items()[0];
  // 1.6 m is 62.99 inches, which reads as 63 inches, or 5 feet 3. The last mark is 5' (1.524 m),
  // as 6 feet (1.829 m) would lie beyond the tape's end.
  EXPECT_EQ(tape.Find("labels")->Items()[0].AsString(), "5' 3\"");
  std::vector<std::string> marks;
  for (const Value& m : tape.Find("marks")->Items()) marks.push_back(m.AsString());
  EXPECT_EQ(marks, (std::vector<std::string>{"0'", "1'", "2'", "3'", "4'", "5'"}));
}

// --- the export ---

TEST(MeasurementsCsvTest, TextsAreQuotedAndNeverRunAsFormulas) {
  Engine e(LaterRunStore());
  auto m = std::make_unique<MemoryMeasurementStore>();
  // A kept area under a name a user might have typed into the file.
  Value area = Value::Object();
  area.Set("id", Value::Int(7));
  area.Set("kind", Value::String("area"));
  // The name combines the hard cases for a CSV field: a leading equals sign, double quotes and a
  // comma.
  area.Set("name", Value::String("=HYPERLINK(\"x\"), \"big\" room"));
  area.Set("value", Value::Float(1));
  area.Set("points", Value::Vecs({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
  Value list = Value::Array();
  list.Push(area);
  Value kept = Value::Object();
  kept.Set("version", Value::Int(1));
  kept.Set("measurements", std::move(list));
  m->kept = kept;
  e.SetMeasurementStore(std::move(m));
  // The option and the kept value must both be in place before the first step, which rebuilds the
  // area that the export then lists.
  e.Store().SetInt("keepMeasurements", 1);
  auto app = BuildApp(e);
  e.Step(1.0 / 72);
  // The text starts with the UTF-8 byte order mark and its lines end in CRLF. Quotes inside a
  // field are doubled, and the apostrophe before the equals sign makes a spreadsheet take the name
  // as text. The value 1 stays unquoted, as a number.
  EXPECT_EQ(MeasurementsCsv(*app),
            "\xEF\xBB\xBF\"name\",\"kind\",\"value\",\"unit\",\"label\",\"points\"\r\n"
            "\"'=HYPERLINK(\"\"x\"\"), \"\"big\"\" room\",\"area\",1,\"m2\",\"1m2\","
            "\"[[0,0,0],[1,0,0],[1,0,1],[0,0,1]]\"\r\n");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the JSON text begins this way.
  EXPECT_EQ(MeasurementsJson(*app).rfind("{\n  \"measurements\": [", 0), 0u);
}

}  // namespace
}  // namespace hs
