#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "measure/length/flatten_rotation.h"
#include "measure/length/length_scene.h"
#include "settings/settings_test_access.h"

namespace hs {
namespace {

using Access = SettingsTestAccess;
using Texts = std::vector<std::string>;

class TapeTest : public LengthScene {};

// --- starting, stretching, fixing, cancelling ---

TEST_F(TapeTest, TriggerStartsStretchesAndFixesATape) {
  PressAt({0, 1, 0});
  SceneObject* tape = editing();
  ASSERT_NE(tape, nullptr);
  ASSERT_EQ(tool().tapes.size(), 1u);
  EXPECT_EQ(tool().tapes[0].get(), tape);
  EXPECT_EQ(tape->Parent(), &tool().object());
  EXPECT_TRUE(Near(tape->Position(), {0, 1, 0}));
  MeasureSizeVisual& visual = Visual(tape);
  EXPECT_TRUE(visual.cylinder->visible());
  EXPECT_EQ(visual.cylinderParent->LocalScale().z, 0.0001f);
  EXPECT_EQ(Labels(tape), (Texts{"", ""}));  // no stretch in the frame that starts it

  MoveTo({1.5f, 1, 0});
  EXPECT_EQ(Labels(tape), (Texts{"1.5 m", "1.5 m"}));
  EXPECT_FLOAT_EQ(visual.cylinderParent->LocalScale().z, 0.75f);
  EXPECT_TRUE(Near(visual.cylinderParent->Position(), {0, 1, 0}));
  EXPECT_TRUE(Near(visual.cylinderParent->Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(visual.cylinder->object().Position(), {0.75f, 1, 0}));  // mid-tape

  // The fixing press stretches once more, then lets go; it starts nothing.
  PressAt({2, 1, 0});
  EXPECT_EQ(editing(), nullptr);
  EXPECT_EQ(tool().tapes.size(), 1u);
  EXPECT_EQ(Labels(tape), (Texts{"2 m", "2 m"}));

  MoveTo({3, 1, 0});
  EXPECT_EQ(Labels(tape), (Texts{"2 m", "2 m"}));  // a fixed tape is left alone
  Value view = MeasurementsView(*app);
  ASSERT_EQ(view.Find("tapes")->Items().size(), 1u);
  const Value& v = view.Find("tapes")->Items()[0];
  EXPECT_EQ(v.Find("state")->AsString(), "fixed");
  EXPECT_EQ(v.Find("end")->Items()[0].AsNumber(), 2.0);
  EXPECT_EQ(v.Find("marks")->Items().size(), 3u);  // 0m, 1m, 2m

  Press(kTrigger);
  ASSERT_NE(editing(), nullptr);
  EXPECT_NE(editing(), tape);
  EXPECT_EQ(tool().tapes.size(), 2u);
}

TEST_F(TapeTest, OnlyTheDominantControllerCounts) {
  struct Case {
    bool rightDominant;
    Hand pressed;
    bool starts;
  };
  const Case cases[] = {{true, Hand::Right, true},
                        {true, Hand::Left, false},
                        {false, Hand::Left, true},
                        {false, Hand::Right, false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rightDominant ? "right" : "left") + " dominant, pressed " +
                 (c.pressed == Hand::Right ? "right" : "left"));
    tool().ClearTapes();
    settings().SetDominantHand(c.rightDominant);
    const Hand dominant = c.rightDominant ? Hand::Right : Hand::Left;
    const Hand other = c.rightDominant ? Hand::Left : Hand::Right;
    x += 1;
    Place(dominant, {x, 1, 0});
    Place(other, {5, 1, 5});
    Press(kTrigger, c.pressed);
    ASSERT_EQ(editing() != nullptr, c.starts);
    if (!c.starts) continue;
    SceneObject* tape = editing();
    EXPECT_TRUE(Near(tape->Position(), {x, 1, 0}));  // at the dominant tip
    Place(dominant, {x, 1, 1});
    Place(other, {5, 1, 7});
    Press(kTrigger, other);  // the other controller neither fixes...
    Press(kCancel, other);   // ...nor cancels
    ASSERT_EQ(editing(), tape);
    EXPECT_TRUE(Near(Visual(tape).endSection->Position(), {x, 1, 1}));
    Press(kCancel, dominant);
    EXPECT_EQ(editing(), nullptr);
    EXPECT_FALSE(tool().tapes[0]);  // destroyed, still listed
    EXPECT_EQ(tool().tapes.size(), 1u);
  }
}

TEST_F(TapeTest, BlockedPressesAreIgnoredButTheTapeStillFollows) {
  struct Case {
    const char* name;
    std::function<void(bool)> block;
  };
  const Case cases[] = {
      {"pointer on a panel", [this](bool b) { settings().SetDisplayingUIPointers(b); }},
      {"canClick false", [this](bool b) { tool().canClick = !b; }},
  };
  Frame();  // the pointers write the flag before their first frame
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool().ClearTapes();
    c.block(true);
    PressAt({0, 1, 0});
    EXPECT_EQ(editing(), nullptr);
    EXPECT_TRUE(tool().tapes.empty());

    c.block(false);
    PressAt({0, 1, 0});
    SceneObject* tape = editing();
    ASSERT_NE(tape, nullptr);
    c.block(true);
    PressAt({0, 1, 1}, kCancel);
    PressAt({0, 1, 2}, kTrigger);
    ASSERT_EQ(editing(), tape);
    EXPECT_EQ(Labels(tape), (Texts{"2 m", "2 m"}));
    c.block(false);
    Press(kTrigger);
    EXPECT_EQ(editing(), nullptr);
  }
}

TEST_F(TapeTest, ForcedTriggerUsesTheRightTipAndIgnoresThePointer) {
  settings().SetDominantHand(false);
  settings().SetDisplayingUIPointers(true);
  Place(Hand::Left, {-1, 1, 0});
  Place(Hand::Right, {1, 1, 0});
  tool().forceRightTrigger = true;
  Frame();
  SceneObject* tape = editing();
  ASSERT_NE(tape, nullptr);
  EXPECT_TRUE(Near(tape->Position(), {1, 1, 0}));
  EXPECT_FALSE(tool().forceRightTrigger);  // cleared at the end of the frame

  Frame();  // from now on it follows the dominant (left) tip
  EXPECT_TRUE(Near(Visual(tape).endSection->Position(), {-1, 1, 0}));
  EXPECT_EQ(Labels(tape), (Texts{"2 m", "2 m"}));

  tool().forceRightTrigger = true;
  Frame();
  EXPECT_EQ(editing(), nullptr);

  // canClick still holds forced presses back in single-tape mode.
  tool().canClick = false;
  tool().forceRightTrigger = true;
  Frame();
  EXPECT_EQ(editing(), nullptr);
  EXPECT_FALSE(tool().forceRightTrigger);
}

TEST_F(TapeTest, CancelLeavesForcedPressesOfItsFrameStanding) {
  PressAt({0, 1, 0});
  SceneObject* first = editing();
  ASSERT_NE(first, nullptr);
  tool().forceRightAButton = true;
  tool().forceRightTrigger = true;
  tool().forceRightGrip = true;
  MoveTo({0, 1, 1});
  EXPECT_EQ(editing(), nullptr);
  EXPECT_FALSE(tool().tapes[0]);
  EXPECT_TRUE(tool().forceRightTrigger);
  EXPECT_TRUE(tool().forceRightGrip);

  Frame();  // the standing forced trigger starts a new tape
  ASSERT_NE(editing(), nullptr);
  EXPECT_TRUE(Near(editing()->Position(), {0, 1, 1}));
  EXPECT_FALSE(tool().forceRightTrigger || tool().forceRightGrip || tool().forceRightAButton);
}

TEST_F(TapeTest, DisablingDropsTheTapeAndIgnoresPresses) {
  PressAt({0, 1, 0});
  ASSERT_NE(editing(), nullptr);
  tool().EnableMeasuring(false);
  EXPECT_EQ(editing(), nullptr);
  EXPECT_FALSE(tool().tapes[0]);
  PressAt({0, 1, 1});
  EXPECT_EQ(editing(), nullptr);
  tool().EnableMeasuring(true);
  PressAt({0, 1, 1});
  EXPECT_NE(editing(), nullptr);
}

TEST_F(TapeTest, ClearTapesDestroysEveryTapeAndLeavesTheToolIdle) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0});
  PressAt({0, 1, 1});
  PressAt({1, 1, 1});
  PressAt({0, 1, 2});
  MoveTo({1, 1, 2});
  ASSERT_EQ(tool().tapes.size(), 3u);
  std::vector<Ref<SceneObject>> tapes = tool().tapes;
  ASSERT_TRUE(app->bindings.Call("OneDimension.ClearTapes", {}));
  EXPECT_TRUE(tool().tapes.empty());
  for (auto& t : tapes) EXPECT_FALSE(t);
  EXPECT_EQ(editing(), nullptr);
  EXPECT_TRUE(MeasurementsView(*app).Find("tapes")->Items().empty());

  MoveTo({2, 1, 2});  // idle: nothing to stretch
  Press(kTrigger);
  EXPECT_NE(editing(), nullptr);
  EXPECT_EQ(tool().tapes.size(), 1u);
}

// --- labels ---

TEST_F(TapeTest, LabelsShowTheRoundedLengthWithTheUnit) {
  struct Case {
    float length;
    char separator;
    const char* text;
  };
  const Case cases[] = {{1.5f, '.', "1.5 m"},   {2, '.', "2 m"},       {0.125f, '.', "0.12 m"},
                        {0.135f, '.', "0.14 m"}, {1.5f, ',', "1,5 m"}, {12.3456f, '.', "12.35 m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    e.device().decimalSeparator = c.separator;
    PressAt({0, 1, 0});
    PressAt({c.length, 1, 0});
    EXPECT_EQ(Labels(tool().tapes.back().get()), (Texts{c.text, c.text}));
  }
}

TEST_F(TapeTest, LabelsSitAboveTheEndTurnedAsideOfTheTape) {
  // A tape heading 45 degrees to the right, sloping up.
  PressAt({0, 1, 0});
  MoveTo({1, 1.5f, 1});
  SceneObject* tape = editing();
  SceneObject* front = tape->Find("FrontCanvas");
  SceneObject* back = tape->Find("BackCanvas");
  EXPECT_TRUE(Near(front->Position(), {1, 1.7f, 1}));
  EXPECT_TRUE(Near(back->Position(), {1, 1.7f, 1}));
  const float h = std::sqrt(0.5f);
  EXPECT_TRUE(Near(front->Forward(), {-h, 0, h}));  // turned 90 degrees to the left
  EXPECT_TRUE(Near(back->Forward(), {h, 0, -h}));   // and to the right
  EXPECT_TRUE(Near(front->Up(), {0, 1, 0}));
  EXPECT_TRUE(Near(back->Up(), {0, 1, 0}));
}

TEST_F(TapeTest, UnflatLabelsLookAlongTheEndPointsPosition) {
  Access::SetShowMeasurementsFlat(settings(), false);
  PressAt({0, 1, 0});
  const Vec3 end{0, 1, 1};
  MoveTo(end);
  for (const char* name : {"FrontCanvas", "BackCanvas"}) {
    SCOPED_TRACE(name);
    SceneObject* canvas = editing()->Find(name);
    const float turn = std::string(name) == "FrontCanvas" ? -90.0f : 90.0f;
    const Quat expected = Quat::LookRotation(end) * Quat::Euler(0, turn, 0);
    EXPECT_TRUE(SameRotation(canvas->Rotation(), expected));
    EXPECT_TRUE(Near(canvas->Position(), end + expected * Vec3(0, 0.2f, 0)));
  }
}

TEST_F(TapeTest, NewTapeAtAnUnmovedTipKeepsTheTemplateLook) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0});  // fixed where the tip now is
  Press(kTrigger);     // a new tape at the same, unmoved tip
  SceneObject* tape = editing();
  ASSERT_NE(tape, nullptr);
  Frames(3);
  EXPECT_EQ(Labels(tape), (Texts{"", ""}));
  EXPECT_EQ(Visual(tape).cylinderParent->LocalScale().z, 0.0001f);
  MoveTo({1, 1, 0.5f});
  EXPECT_EQ(Labels(tape), (Texts{"0.5 m", "0.5 m"}));
}

TEST_F(TapeTest, ZeroLengthTapeShowsZeroAndOnlyItsEndMarks) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0});
  Place(Hand::Right, {0, 1, 0});
  Press(kTrigger);  // starts where the tip was before the last stretch
  Frame();          // the tip differs from the last end point: a stretch to zero length
  SceneObject* tape = editing();
  EXPECT_EQ(Labels(tape), (Texts{"0 m", "0 m"}));
  EXPECT_TRUE(Visual(tape).innerSections.empty());
  EXPECT_EQ(PairText(Visual(tape).startSection.get()), "0m");
}

// --- ruler marks ---

class TapeRulerTest : public LengthScene {};

TEST_F(TapeRulerTest, MarksAreAddedAndRemovedFromTheFarEnd) {
  const Vec3 start{0, 1, 0};
  PressAt(start);
  SceneObject* tape = editing();
  MeasureSizeVisual& visual = Visual(tape);
  MoveTo({0, 1, 0.5f});
  EXPECT_TRUE(visual.innerSections.empty());  // shorter than one spacing
  EXPECT_EQ(PairText(visual.startSection.get()), "0m");

  MoveTo({0, 1, 3.5f});
  ASSERT_EQ(MarkTexts(tape), (Texts{"1m", "2m", "3m"}));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Near(visual.innerSections[i]->Position(), {0, 1, i + 1.0f}));
  EXPECT_TRUE(Near(visual.startSection->Position(), start));
  EXPECT_TRUE(Near(visual.endSection->Position(), {0, 1, 3.5f}));
  const std::vector<Ref<SceneObject>> marks = visual.innerSections;

  // Shrinking (and turning to +x) removes the farthest mark first and moves the rest.
  MoveTo({2.5f, 1, 0});
  EXPECT_FALSE(marks[2]);
  ASSERT_TRUE(marks[1]);
  EXPECT_EQ(MarkTexts(tape), (Texts{"1m", "2m"}));
  EXPECT_TRUE(Near(marks[1]->Position(), {2, 1, 0}));
  MoveTo({1.2f, 1, 0});
  EXPECT_FALSE(marks[1]);
  ASSERT_TRUE(marks[0]);
  EXPECT_EQ(visual.innerSections.size(), 1u);
  EXPECT_EQ(visual.innerSections[0].get(), marks[0].get());  // kept, not rebuilt
  EXPECT_TRUE(Near(marks[0]->Position(), {1, 1, 0}));
  EXPECT_TRUE(Near(marks[0]->Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(visual.endSection->Position(), {1.2f, 1, 0}));
  EXPECT_TRUE(Near(visual.startSection->Position(), start));
}

TEST_F(TapeRulerTest, ShrinkingPastSeveralMarksInOneUpdateKeepsExactlyTheNearOnes) {
  struct Case {
    float from, to;  // lengths before and after the one update
    Texts kept;
  };
  const Case cases[] = {{3.5f, 1.2f, {"1m"}}, {5.5f, 2.2f, {"1m", "2m"}}, {4.5f, 0.5f, {}}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " m to " << c.to << " m");
    const Vec3 start{x, 1, 0};
    x += 1;
    PressAt(start);
    MoveTo(start + Vec3(0, 0, c.from));
    SceneObject* tape = editing();
    MeasureSizeVisual& visual = Visual(tape);
    const std::vector<Ref<SceneObject>> marks = visual.innerSections;
    const Texts all = MarkTexts(tape);
    ASSERT_EQ(marks.size(), static_cast<size_t>(c.from));

    MoveTo(start + Vec3(0, 0, c.to));
    EXPECT_EQ(MarkTexts(tape), c.kept);
    for (size_t i = 0; i < marks.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "mark " << i + 1);
      if (i >= c.kept.size()) {
        EXPECT_FALSE(marks[i]);  // destroyed, not only unlisted
        continue;
      }
      ASSERT_TRUE(marks[i]);
      EXPECT_EQ(visual.innerSections[i].get(), marks[i].get());  // kept, not rebuilt
      EXPECT_TRUE(Near(marks[i]->Position(), start + Vec3(0, 0, i + 1.0f)));
    }
    // Nothing else is left among the marks: the start mark, the end mark and the kept ones.
    EXPECT_EQ(visual.sectionsParent->Children().size(), c.kept.size() + 2);
    EXPECT_EQ(PairText(visual.startSection.get()), "0m");
    EXPECT_TRUE(Near(visual.endSection->Position(), start + Vec3(0, 0, c.to)));

    // The count the visual keeps matches its marks: growing back adds each mark once.
    MoveTo(start + Vec3(0, 0, c.from));
    EXPECT_EQ(MarkTexts(tape), all);
    Press(kTrigger);
  }
}

TEST_F(TapeRulerTest, ExactMultipleOfTheSpacingPutsAMarkOnTheEnd) {
  PressAt({0, 1, 0});
  MoveTo({0, 1, 2});
  MeasureSizeVisual& visual = Visual(editing());
  ASSERT_EQ(MarkTexts(editing()), (Texts{"1m", "2m"}));
  EXPECT_TRUE(Near(visual.innerSections[1]->Position(), visual.endSection->Position()));
}

TEST_F(TapeRulerTest, FlatMarkLabelsStandUprightFacingTheStart) {
  // Each tape is turned after its first stretch, so the marks that stay must turn with it.
  const std::vector<Vec3> ends = {{0, 2, 2}, {2, 2, 0}, {-1, -2, -1.5f}};  // 2 marks each
  for (bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat" : "along the tape");
    Access::SetShowMeasurementsFlat(settings(), flat);
    const Vec3 start{flat ? 0.0f : 5.0f, 1, 0};
    PressAt(start);
    for (const Vec3& d : ends) {
      SCOPED_TRACE(::testing::Message() << "towards " << d.x << " " << d.y << " " << d.z);
      MoveTo(start + d);
      MeasureSizeVisual& visual = Visual(editing());
      const Vec3 along = d.Normalized();
      const Vec3 labelForward = flat ? Vec3(-d.x, 0, -d.z).Normalized() : along;
      const Vec3 labelUp = flat ? Vec3(0, 1, 0)
                                : (Vec3(0, 1, 0) - along * Dot(along, Vec3(0, 1, 0))).Normalized();
      std::vector<SceneObject*> marks = {visual.startSection.get(), visual.endSection.get()};
      for (auto& m : visual.innerSections) marks.push_back(m.get());
      ASSERT_EQ(marks.size(), 4u);
      for (SceneObject* m : marks) {
        EXPECT_TRUE(Near(m->Forward(), along));  // the mark itself lies along the tape
        SceneObject* pivot = Pair(m).canvasPivot.get();
        EXPECT_TRUE(Near(pivot->Forward(), labelForward));
        EXPECT_TRUE(Near(pivot->Up(), labelUp));
      }
    }
    Press(kTrigger);
  }
}

// The marks ride on one rigid object that takes the tape's start and direction: a tape that
// turns moves that object and the end mark, and the journal records them, not the marks, which
// still stand at their spacings along the tape as a user sees them. (Flat labels stand upright:
// a tape whose slope changes turns their pivots as well, so that case sways level.)
TEST_F(TapeRulerTest, ATurningTapeMovesTheMarksLineNotEachMark) {
  Access::SetDistanceBetweenMeasurementPoints(settings(), 0.01f);
  for (bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat labels, swaying level" : "labels along the tape, swaying up and down");
    Access::SetShowMeasurementsFlat(settings(), flat);
    const Vec3 start{flat ? 0.0f : 3.0f, 1, 0};
    PressAt(start);
    MoveTo(start + Vec3(0, 0, 2.005f));
    MeasureSizeVisual& visual = Visual(editing());
    ASSERT_EQ(visual.innerSections.size(), 200u);
    EXPECT_TRUE(visual.sectionsParent->Rigid());
    JournalReader mirror(e.journal());
    const float y = flat ? 0.0f : 0.5f;
    for (const Vec3 d : {Vec3(0.3f, y, 2.0f), Vec3(-0.5f, 0, 1.95f), Vec3(0.1f, 2 * y, 1.96f)}) {
      SCOPED_TRACE(::testing::Message() << "towards " << d.x << " " << d.y << " " << d.z);
      mirror.Take();
      MoveTo(start + d);
      const ChangeSet c = mirror.Take();
      for (const Ref<SceneObject>& m : visual.innerSections)
        EXPECT_EQ(std::count(c.moved.begin(), c.moved.end(), m->Id()), 0) << m->Path();
      EXPECT_NE(std::count(c.moved.begin(), c.moved.end(), visual.sectionsParent->Id()), 0);
      EXPECT_LE(c.moved.size(), 20u);
      const Vec3 along = d.Normalized();
      for (size_t i = 0; i < visual.innerSections.size(); ++i) {
        const Vec3 p = visual.innerSections[i]->Position();
        EXPECT_LT(Distance(p, start + along * (0.01f * static_cast<float>(i + 1))), 1e-6f) << i;
      }
    }
    Press(kTrigger);
  }
}

TEST_F(TapeRulerTest, UnitChangeLabelsOnlyLaterMarks) {
  PressAt({0, 1, 0});
  MoveTo({0, 1, 1.5f});
  Access::SetMeasurementUnit(settings(), "cm");
  MoveTo({0, 1, 2.5f});
  EXPECT_EQ(MarkTexts(editing()), (Texts{"1m", "2cm"}));
  EXPECT_EQ(PairText(Visual(editing()).startSection.get()), "0m");
  EXPECT_EQ(Labels(editing()), (Texts{"2.5 cm", "2.5 cm"}));
}

TEST_F(TapeRulerTest, SpacingSetsTheMarkPositions) {
  Access::SetDistanceBetweenMeasurementPoints(settings(), 0.25f);
  PressAt({0, 1, 0});
  MoveTo({0, 1, 0.8f});
  MeasureSizeVisual& visual = Visual(editing());
  ASSERT_EQ(MarkTexts(editing()), (Texts{"1cm", "2cm", "3cm"}));
  EXPECT_TRUE(Near(visual.innerSections[2]->Position(), {0, 1, 0.75f}));
}

TEST_F(TapeRulerTest, MarksSayWhetherTheyStandAtAWholeMetre) {
  // Whole metres stand out only among marks finer than a metre; a new spacing looks again.
  auto looks = [&] {
    std::vector<std::string> out;
    MeasureSizeVisual& v = Visual(editing());
    out.push_back(v.startSection->GetComponent<Renderer>()->material());
    for (const auto& m : v.innerSections) out.push_back(m->GetComponent<Renderer>()->material());
    return out;
  };
  const std::string mark = MeasureSizeVisual::kMarkMaterial, metre = MeasureSizeVisual::kMetreMarkMaterial;
  PressAt({0, 1, 0});
  MoveTo({0, 1, 2.5f});
  EXPECT_EQ(looks(), (std::vector<std::string>{mark, mark, mark}));
  Access::SetDistanceBetweenMeasurementPoints(settings(), 0.5f);
  MoveTo({0, 1, 2.6f});
  EXPECT_EQ(looks(), (std::vector<std::string>{metre, mark, metre, mark, metre, mark}));
  EXPECT_EQ(Visual(editing()).endSection->GetComponent<Renderer>()->material(), mark);
}

TEST_F(TapeRulerTest, UpdateToTheSameEndPointChangesNothing) {
  PressAt({0, 1, 0});
  MoveTo({0, 1, 1.5f});
  MeasureSizeVisual& visual = Visual(editing());
  // Another start makes another distance, but the end point is the same to within 0.00001 m.
  tool().UpdateTape(editing(), {0, 1, -3}, {0, 1, 1.500004f});
  EXPECT_EQ(Labels(editing()), (Texts{"1.5 m", "1.5 m"}));
  visual.UpdateDistance(5.0f, {0, 1, -3}, {0, 1, 1.500004f});
  EXPECT_EQ(visual.innerSections.size(), 1u);
  EXPECT_TRUE(Near(visual.innerSections[0]->Position(), {0, 1, 1}));
}

// --- bounds of the ruler marks ---

class TapeRulerBoundsTest : public LengthScene {
 protected:
  // The distance of each intermediate mark from `start`.
  static std::vector<float> Distances(SceneObject* tape, Vec3 start) {
    std::vector<float> out;
    for (auto& m : Visual(tape).innerSections) out.push_back(m ? Distance(m->Position(), start) : -1);
    return out;
  }
};

// Within the bounds every mark is drawn; past one, every n-th (n of 1, 2, 5, 10...), each with
// its own label and at its own place, and the length label reads the exact length. (A spacing
// under 1 m names the unit "cm", with the length still in metres.)
TEST_F(TapeRulerBoundsTest, PastABoundEveryNthMarkIsDrawn) {
  struct Case {
    float spacing;
    Vec3 from, to;
    int32_t stride;
    size_t marks;
    const char* first;  // the first and the last mark's label
    const char* last;
    const char* length;
  };
  const Case cases[] = {
      // 1 cm on a 10 m tape: all of them.
      {0.01f, {0, 1, 0}, {0, 1, 10.005f}, 1, 1000, "1cm", "1000cm", "10.01 cm"},
      // 1 mm, the least spacing: all of them.
      {0.001f, {1, 1, 0}, {1, 1, 2.0005f}, 1, 2000, "1cm", "2000cm", "2 cm"},
      // A micrometre: every thousandth, 1 mm apart.
      {1e-6f, {2, 1, 0}, {2, 1, 2.0005f}, 1000, 2000, "1000cm", "2000000cm", "2 cm"},
      // 1 cm on 150 m: 15,000 wanted, every second of them is within 10,000.
      {0.01f, {3, 1, 0}, {3, 1, 150.005f}, 2, 7500, "2cm", "15000cm", "150.01 cm"},
      // Corner to corner of the allowed space: 34,641 marks wanted, every fifth drawn.
      {1, {-10000, -10000, -10000}, {10000, 10000, 10000}, 5, 6928, "5m", "34640m", "34641.02 m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Access::SetDistanceBetweenMeasurementPoints(settings(), c.spacing);
    PressAt(c.from);
    MoveTo(c.to);
    SceneObject* tape = editing();
    MeasureSizeVisual& visual = Visual(tape);
    EXPECT_EQ(visual.markStride, c.stride);
    ASSERT_EQ(visual.innerSections.size(), c.marks);
    const Texts marks = MarkTexts(tape);
    EXPECT_EQ(marks.front(), c.first);
    EXPECT_EQ(marks.back(), c.last);
    EXPECT_EQ(Labels(tape), (Texts{c.length, c.length}));
    // Mark i stands at (i + 1) × stride spacings from the start.
    const std::vector<float> at = Distances(tape, c.from);
    const float step = c.spacing * static_cast<float>(c.stride);
    for (size_t i : {size_t{0}, at.size() / 2, at.size() - 1}) {
      const float want = step * static_cast<float>(i + 1);
      EXPECT_NEAR(at[i], want, 1e-4f + 1e-6f * want) << "mark " << i;
    }
    Press(kTrigger);
    tool().ClearTapes();
  }
}

// Growing past the bound thins the marks: those whose index is still drawn stay (the same
// objects), the others go; shrinking back brings every mark again.
TEST_F(TapeRulerBoundsTest, ThinningKeepsTheMarksThatStayDrawn) {
  tool().rulerBounds->maxPerTape = 10;
  PressAt({0, 1, 0});
  MoveTo({0, 1, 9.5f});
  SceneObject* tape = editing();
  const std::vector<Ref<SceneObject>> before = Visual(tape).innerSections;
  ASSERT_EQ(before.size(), 9u);

  MoveTo({0, 1, 12.5f});  // 12 wanted: every second
  EXPECT_EQ(MarkTexts(tape), (Texts{"2m", "4m", "6m", "8m", "10m", "12m"}));
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "mark " << i + 1);
    if ((i + 1) % 2 == 0) {
      EXPECT_EQ(Visual(tape).innerSections[i / 2].get(), before[i].get());  // kept
    } else {
      EXPECT_FALSE(before[i]);  // destroyed
    }
  }
  // The marks under the tape are the start, the end and the drawn ones, nothing else.
  EXPECT_EQ(Visual(tape).sectionsParent->Children().size(), 6u + 2);
  EXPECT_EQ(Distances(tape, {0, 1, 0}), (std::vector<float>{2, 4, 6, 8, 10, 12}));

  MoveTo({0, 1, 60.5f});  // 60 wanted: every tenth (every fifth would be 12)
  EXPECT_EQ(MarkTexts(tape), (Texts{"10m", "20m", "30m", "40m", "50m", "60m"}));
  MoveTo({0, 1, 3.5f});
  EXPECT_EQ(MarkTexts(tape), (Texts{"1m", "2m", "3m"}));
  EXPECT_EQ(Visual(tape).markStride, 1);
  EXPECT_EQ(Visual(tape).sectionsParent->Children().size(), 3u + 2);
}

// All the tapes together draw at most the scene's budget; a tape that goes gives its marks back.
TEST_F(TapeRulerBoundsTest, TheTapesShareOneBudget) {
  RulerBounds& bounds = *tool().rulerBounds;
  bounds.maxPerTape = 10;
  bounds.maxInScene = 25;
  auto tapeOf = [&](float x, float length) {
    PressAt({x, 1, 0});
    MoveTo({x, 1, length + 0.5f});
    SceneObject* tape = editing();
    Press(kTrigger);  // fixed
    return tape;
  };
  SceneObject* a = tapeOf(0, 9);
  EXPECT_EQ(MarkTexts(a).size(), 9u);
  SceneObject* b = tapeOf(1, 9);
  EXPECT_EQ(MarkTexts(b).size(), 9u);
  SceneObject* c = tapeOf(2, 9);  // 7 left: 9 wanted, every second
  EXPECT_EQ(MarkTexts(c), (Texts{"2m", "4m", "6m", "8m"}));
  SceneObject* d = tapeOf(3, 9);  // 3 left: every fifth
  EXPECT_EQ(MarkTexts(d), (Texts{"5m"}));
  SceneObject* e = tapeOf(4, 9);  // 2 left: every fifth again
  EXPECT_EQ(MarkTexts(e), (Texts{"5m"}));
  EXPECT_EQ(bounds.inScene, 24);
  SceneObject* none = tapeOf(5, 9);  // 1 left: every tenth, which is none of 9
  EXPECT_EQ(MarkTexts(none), (Texts{}));
  EXPECT_EQ(Labels(none), (Texts{"9.5 m", "9.5 m"}));

  // A cancelled tape gives its marks back at once; so do cleared ones.
  PressAt({6, 1, 0});
  MoveTo({6, 1, 2.5f});
  EXPECT_EQ(MarkTexts(editing()), (Texts{"2m"}));
  EXPECT_EQ(bounds.inScene, 25);
  Press(kCancel);
  EXPECT_EQ(bounds.inScene, 24);
  tool().ClearTapes();
  EXPECT_EQ(bounds.inScene, 0);
  SceneObject* again = tapeOf(0, 9);
  EXPECT_EQ(MarkTexts(again).size(), 9u);
}

// --- snapping ---

class TapeSnapTest : public LengthScene {};

TEST_F(TapeSnapTest, DistanceSnapShortensTheTapeButNotTheLabelPosition) {
  struct Case {
    float step;
    const char* text;
    float snapped;
    size_t marks;
  };
  Access::SetSnapToDistance(settings(), true);
  float z = 0;
  for (const Case& c : {Case{1, "1 m", 1, 1}, Case{0.25f, "1.25 m", 1.25f, 1},
                        Case{0.5f, "1.5 m", 1.5f, 1}}) {
    SCOPED_TRACE(c.text);
    Access::SetSnapDistance(settings(), c.step);
    z += 1;
    PressAt({0, 1, z});
    MoveTo({1.3f, 1, z});
    SceneObject* tape = editing();
    EXPECT_EQ(Labels(tape), (Texts{c.text, c.text}));
    EXPECT_TRUE(Near(tape->Find("FrontCanvas")->Position(), {1.3f, 1.2f, z}));
    EXPECT_TRUE(Near(tape->Find("BackCanvas")->Position(), {1.3f, 1.2f, z}));
    EXPECT_FLOAT_EQ(Visual(tape).cylinderParent->LocalScale().z, c.snapped * 0.5f);
    EXPECT_EQ(Visual(tape).innerSections.size(), c.marks);
    EXPECT_TRUE(Near(Visual(tape).innerSections[0]->Position(), {1, 1, z}));
    EXPECT_TRUE(Near(Visual(tape).endSection->Position(), {1.3f, 1, z}));
    Press(kTrigger);
  }
}

TEST_F(TapeSnapTest, MarksFollowTheSnappedLength) {
  struct Case {
    float raw;
    float step;
    Texts marks;
  };
  const Case cases[] = {
      {1.9f, 1, {"1m", "2m"}},  // snapped up past a mark
      {0.9f, 1, {"1m"}},        // up from no mark at all
      {2.1f, 1.5f, {"1m"}},     // down below one
  };
  Access::SetSnapToDistance(settings(), true);
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.raw << " m with a step of " << c.step << " m");
    Access::SetSnapDistance(settings(), c.step);
    const Vec3 start{x, 1, 0};
    x += 1;
    PressAt(start);
    MoveTo(start + Vec3(0, 0, c.raw));
    MeasureSizeVisual& visual = Visual(editing());
    EXPECT_EQ(MarkTexts(editing()), c.marks);
    // At whole spacings, even beyond the end mark.
    for (size_t i = 0; i < c.marks.size() && i < visual.innerSections.size(); ++i)
      EXPECT_TRUE(Near(visual.innerSections[i]->Position(), start + Vec3(0, 0, i + 1.0f)));
    EXPECT_TRUE(Near(visual.endSection->Position(), start + Vec3(0, 0, c.raw)));
    Press(kTrigger);
  }
}

TEST_F(TapeSnapTest, AngleSnapTurnsTheTapeToTheNearestStep) {
  struct Case {
    Vec3 tip;  // relative to the start
    Vec3 direction;
  };
  settings().SetSnapToAngles(true);
  settings().SetSnapAngle(90);
  const Case cases[] = {
      {{0, 0.1f, 1}, {0, 0, 1}},     // forward and slightly up: exactly horizontal
      {{0, -0.1f, 1}, {0, 0, 1}},    // slightly down
      {{1, 0.1f, 0.2f}, {1, 0, 0}},  // mostly right
      {{-0.3f, 0.05f, -1}, {0, 0, -1}},
      {{0.1f, 1, 0.2f}, {0, 1, 0}},  // mostly up
  };
  const Vec3 start{0, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tip.x << " " << c.tip.y << " " << c.tip.z);
    PressAt(start);
    MoveTo(start + c.tip);
    SceneObject* tape = editing();
    const float length = c.tip.Magnitude();
    const Vec3 end = start + c.direction * length;
    EXPECT_TRUE(Near(Visual(tape).endSection->Position(), end));
    EXPECT_TRUE(Near(Visual(tape).cylinderParent->Forward(), c.direction));
    EXPECT_TRUE(Near(tape->Find("FrontCanvas")->Position() - Vec3(0, 0.2f, 0), end));
    EXPECT_FLOAT_EQ(Visual(tape).cylinderParent->LocalScale().z, length * 0.5f);
    Press(kTrigger);
  }
}

TEST_F(TapeSnapTest, AngleAndDistanceSnapTogetherPutTheEndOnTheStep) {
  Access::SetSnapToDistance(settings(), true);
  settings().SetSnapToAngles(true);
  settings().SetSnapAngle(90);
  PressAt({0, 1, 0});
  MoveTo({1.3f, 1.1f, 0.1f});
  SceneObject* tape = editing();
  EXPECT_TRUE(Near(Visual(tape).endSection->Position(), {1, 1, 0}));
  EXPECT_TRUE(Near(tape->Find("FrontCanvas")->Position(), {1, 1.2f, 0}));
  EXPECT_EQ(Labels(tape), (Texts{"1 m", "1 m"}));
  EXPECT_TRUE(Near(Visual(tape).innerSections[0]->Position(), {1, 1, 0}));
}

// --- tick sound ---

class TapeSoundTest : public LengthScene {};

TEST_F(TapeSoundTest, TicksAtMostEveryWaitTimeForChangesAboveTheThreshold) {
  AudioPlayer& tick = *tool().soundEffectAudioSource;
  Frames(10);  // past the first wait time
  PressAt({0, 1, 0});
  EXPECT_EQ(tick.Plays(), 0);
  MoveTo({0, 1, 0.05f});
  EXPECT_EQ(tick.Plays(), 1);
  MoveTo({0, 1, 0.10f});  // one frame later: too soon
  EXPECT_EQ(tick.Plays(), 1);
  Frames(6);
  MoveTo({0, 1, 0.055f});  // within 0.01 m of the last tick's length
  EXPECT_EQ(tick.Plays(), 1);
  MoveTo({0, 1, 0.2f});
  EXPECT_EQ(tick.Plays(), 2);
  Frames(6);
  EXPECT_EQ(tick.Plays(), 2);  // no stretch, no tick
}

TEST_F(TapeSoundTest, LengthOfTheLastTickCarriesOverToTheNextTape) {
  AudioPlayer& tick = *tool().soundEffectAudioSource;
  Frames(10);
  PressAt({0, 1, 0});
  MoveTo({0, 1, 1});
  ASSERT_EQ(tick.Plays(), 1);  // the last tick was at 1 m
  Press(kTrigger);             // fixed
  Frames(6);                   // past the wait time

  // The next tape is measured against that 1 m, not against zero.
  PressAt({0, 1, 2});
  MoveTo({0, 1, 3.005f});
  EXPECT_EQ(tick.Plays(), 1);
  Frames(6);
  MoveTo({0, 1, 2.5f});
  EXPECT_EQ(tick.Plays(), 2);
}

}  // namespace
}  // namespace hs
