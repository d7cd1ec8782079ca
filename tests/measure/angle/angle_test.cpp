// The angle tool and its visual in the real scene, driven with the simulated controllers, and the
// stand-alone two-point arc visual in a small scene of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_scene.h"
#include "measure/angle/angle.h"
#include "measure/angle/angle_measure.h"
#include "measure/angle/orbit2.h"
#include "platform/drawing/line_visual.h"
#include "platform/drawing/visuals.h"

namespace hs {
namespace {

using Texts = std::vector<std::string>;
using Points = std::vector<Vec3>;

// One NaN or infinite component is enough to fail the whole value.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Every position and rotation under `root`, and every point of its lines, is a number.
::testing::AssertionResult AllFinite(const SceneObject* root) {
  // A null root passes as having nothing to check. That matters for `rotSolution`, which an angle
  // gets only in its first frame.
  if (!root) return ::testing::AssertionSuccess();
  if (!Finite(root->Position()) || !Finite(root->Rotation()))
    return ::testing::AssertionFailure() << root->Name() << " is not placed by numbers";
  if (const LineVisual* l = root->GetComponent<LineVisual>())
    for (const Vec3& p : l->points())
      if (!Finite(p)) return ::testing::AssertionFailure() << "a point of " << root->Name();
  // Depth first, stopping at the first bad object: the result of the inner call is handed up
  // unchanged, so the message names the object at fault and not the root the search began from.
  for (const auto& c : root->Children())
    if (auto r = AllFinite(c.get()); !r) return r;
  return ::testing::AssertionSuccess();
}

// Drives the angle tool through controller presses in the app's scene and reads back what it
// shows. The tool is selected before each test, so a test can begin with the press that places
// point 1. An angle passes through `parts` 1, 2 and 3 as its points are placed, while the tool's
// `clicks` goes 1, 2 and back to 0.
class AngleTest : public AppScene {
 protected:
  void SetUp() override { MeasureWith(tool()); }

  AngleMeasure& tool() { return *app->angleMeasure; }
  // Null when no angle is in progress: after the third press, a cancel or a switch to another
  // tool. A test that needs the angle afterwards must take the pointer before that.
  Angle* editing() { return tool().currentlyEditingAngle.get(); }

  // Three right-trigger presses; the finished angle, or none.
  Angle* Measure(Vec3 first, Vec3 vertex, Vec3 last) {
    // Call this only with no angle in progress. With one point already placed, the three presses
    // would give the vertex, the third point and then a new angle: the list would still grow by
    // one, but the angle returned would have a single part. The list is compared with its earlier
    // length because it keeps the angles of earlier measurements, cancelled ones included.
    const size_t before = tool().angles.size();
    PressAt(first);
    PressAt(vertex);
    PressAt(last);
    if (tool().angles.size() != before + 1 || !tool().angles.back()) return nullptr;
    return tool().angles.back()->GetComponent<Angle>();
  }

  static Texts Labels(const Angle& a) { return {a.frontText->text(), a.backText->text()}; }
  // The markers of point 1, the vertex and point 3.
  static Points Markers(const Angle& a) {
    return {a.first->Position(), a.center->Position(), a.last->Position()};
  }
  // Everything a user sees of an angle, to tell whether it changed.
  struct Shown {
    Texts labels;
    float inner, outer;
    Points line;
    Vec3 text;
    Points markers;
  };
  static Shown Show(const Angle& a) {
    // The values follow the order of the fields in `Shown`. They are copies, so a snapshot keeps
    // the old state while the angle goes on changing.
    return {Labels(a), a.innerCircle->fillAmount(), a.outerCircle->fillAmount(),
            a.line->points(), a.moveText->Position(), Markers(a)};
  }
  static void ExpectSame(const Shown& now, const Shown& before) {
    EXPECT_EQ(now.labels, before.labels);
    EXPECT_EQ(now.inner, before.inner);
    EXPECT_EQ(now.outer, before.outer);
    // Zero tolerance, here and for the markers: a fixed angle must be left alone, and one computed
    // again from a moved controller must not slip through as nearly the same.
    EXPECT_TRUE(NearPoints(now.line, before.line, 0));
    EXPECT_TRUE(now.text.Identical(before.text));
    EXPECT_TRUE(NearPoints(now.markers, before.markers, 0));
  }
  // Looks only at objects without a parent. The helper of an angle is such a root and not a child
  // of the angle, so destroying the angle's own subtree would not be enough to remove it.
  size_t RootsNamed(const std::string& name) {
    size_t n = 0;
    for (const auto& r : e.Roots())
      if (r->Name() == name) ++n;
    return n;
  }
};

// --- the visual ---

TEST_F(AngleTest, RightAngleIsDrawnAndLabelled) {
  // The log already holds lines from before the measurement; only those added after this point are
  // compared below.
  const size_t logStart = e.device().log.Lines().size();
  Angle* a = Measure({1, 0, 0}, {0, 0, 0}, {0, 0, 1});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->object().Parent(), &tool().object());
  EXPECT_EQ(a->parts, 3);
  EXPECT_FLOAT_EQ(a->angle, 90);
  EXPECT_EQ(Labels(*a), (Texts{"90\u00B0", "90\u00B0"}));
  // The fills are shares of a full turn: 90 / 360 = 0.25 for the angle, and the remaining 0.75 for
  // the outer circle.
  EXPECT_FLOAT_EQ(a->innerCircle->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(a->outerCircle->fillAmount(), 0.75f);
  // The drawn arms end 0.1 m from the vertex, while the markers stay at the points pressed, 1 m
  // away.
  EXPECT_TRUE(NearPoints(a->line->points(), {{0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}}));
  EXPECT_TRUE(NearPoints(Markers(*a), {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}));
  // The label carrier on the bisector, 0.3 m out, facing back along it.
  EXPECT_TRUE(Near(a->moveText->Position(), {0.212132f, 0, 0.212132f}));
  // The bisector of +x and +z has a yaw of 45 degrees; facing back along it adds 180, which gives
  // 225.
  EXPECT_NEAR(a->moveText->EulerAngles().y, 225, 1e-3);
  EXPECT_TRUE(Near(a->moveText->Up(), {0, 1, 0}));
  // The panel of the circles: forward along the first arm, up along the angle's normal.
  EXPECT_TRUE(Near(a->canvas->Position(), {0, 0, 0}));
  EXPECT_TRUE(Near(a->canvas->Forward(), {1, 0, 0}));
  // The normal is the cross product of the first arm and the second: (1, 0, 0) x (0, 0, 1) = (0,
  // -1, 0). Swapping the arms would turn the panel over.
  EXPECT_TRUE(Near(a->canvas->Up(), {0, -1, 0}));
  EXPECT_TRUE(Near(a->center->Forward(), {0, 0, 1}));  // left facing point 3

  std::vector<std::string> log(e.device().log.Lines().begin() + logStart,
                               e.device().log.Lines().end());
  EXPECT_EQ(log, (Texts{"SetPart(1)", "SetPart(2)", "SetPart(3)"}));

  const Value view = MeasurementsView(*app);
  ASSERT_EQ(view.Find("angles")->Items().size(), 1u);
  const Value& v = view.Find("angles")->Items()[0];
  EXPECT_EQ(v.Find("state")->AsString(), "fixed");
  EXPECT_EQ(v.Find("labels")->Items()[0].AsString(), "90\u00B0");
}

// Point 3 for a vertex at the origin and point 1 at (1, 0, 0) such that the angle, computed as
// the visual computes it, is exactly `degrees` (searched over neighbouring floats).
bool ExactThirdPoint(float degrees, Vec3& out) {
  // The cosine and sine are rounded to floats, so the angle computed back from them can miss a
  // half by a tiny amount. It would then round as an ordinary value and not as a tie, and the rule
  // for ties would go untested.
  const float r = degrees * kDeg2Rad;
  const Vec3 start{std::cos(r), 0, std::sin(r)};
  float x = start.x;
  // Both coordinates are stepped upwards one float at a time. A larger x makes the angle smaller
  // and a larger z makes it larger, so the grid of 400 by 400 points holds angles on both sides of
  // the wanted one.
  for (int i = 0; i < 400; ++i, x = std::nextafter(x, 2.0f)) {
    float z = start.z;
    for (int j = 0; j < 400; ++j, z = std::nextafter(z, 2.0f)) {
      if (AngleBetween(Vec3{x, 0, z}, Vec3{1, 0, 0}) == degrees) {
        out = {x, 0, z};
        return true;
      }
    }
  }
  // The caller asserts on this result, so a search that finds nothing stops the test and does not
  // let it go on with a near miss.
  return false;
}

// The two ties tell the rounding rules apart: 44.5 goes down to 44 and 45.5 up to 46, where
// rounding halves up would give 45 and 46. The other two cases lie well away from a half, so they
// need no exact point.
TEST_F(AngleTest, LabelRoundsToWholeDegreesHalvesToEven) {
  struct Case {
    float degrees;
    bool exact;
    const char* label;
  };
  const Case cases[] = {{44.5f, true, "44\u00B0"},
                        {45.5f, true, "46\u00B0"},
                        {91.3f, false, "91\u00B0"},
                        {179.6f, false, "180\u00B0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Vec3 third;
    if (c.exact) {
      ASSERT_TRUE(ExactThirdPoint(c.degrees, third));
    } else {
      third = {std::cos(c.degrees * kDeg2Rad), 0, std::sin(c.degrees * kDeg2Rad)};
    }
    Angle* a = Measure({1, 0, 0}, {0, 0, 0}, third);
    ASSERT_NE(a, nullptr);
    if (c.exact) {
      // Checked again on the tool's own result: the point has passed through the controller and
      // the measuring point by now, and the slightest change on the way would undo the tie.
      ASSERT_EQ(a->angle, c.degrees);
    } else {
      EXPECT_NEAR(a->angle, c.degrees, 1e-3);
    }
    EXPECT_EQ(Labels(*a), (Texts{c.label, c.label}));
  }
}

TEST_F(AngleTest, FollowsTheControllerUntilTheThirdPress) {
  PressAt({1, 0, 0});
  Angle* a = editing();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parts, 1);
  // With only point 1 placed, the line runs all the way to the controller. The cut to 0.1 m comes
  // with the vertex, when there are two arms to draw.
  MoveTo({0.5f, 0, 0.5f});  // the first arm follows
  EXPECT_TRUE(NearPoints(a->line->points(), {{1, 0, 0}, {0.5f, 0, 0.5f}}));

  PressAt({0, 0, 0});
  EXPECT_EQ(a->parts, 2);
  struct Step {
    Vec3 at;
    const char* label;
    float inner;
  };
  // Point 1 lies along +x from the vertex, so (-1, 0, 1) makes 135 degrees and fills 135 / 360 =
  // 0.375 of the inner circle. The distances differ from step to step, as only the direction may
  // count.
  const Step steps[] = {{{0, 0, 2}, "90\u00B0", 0.25f},
                        {{-1, 0, 1}, "135\u00B0", 0.375f},
                        {{1, 0, 1}, "45\u00B0", 0.125f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    MoveTo(s.at);
    EXPECT_EQ(Labels(*a), (Texts{s.label, s.label}));
    EXPECT_NEAR(a->innerCircle->fillAmount(), s.inner, 1e-6);
    EXPECT_NEAR(a->outerCircle->fillAmount(), 1 - s.inner, 1e-6);
    EXPECT_TRUE(Near(a->last->Position(), s.at));
    EXPECT_TRUE(Near(a->line->GetPosition(2), s.at.Normalized() * 0.1f));
  }

  PressAt({0, 0, 1});
  EXPECT_EQ(a->parts, 3);
  EXPECT_EQ(Labels(*a), (Texts{"90\u00B0", "90\u00B0"}));
  // With both follow references dropped the angle no longer depends on a controller, which the
  // moves below confirm.
  EXPECT_EQ(a->follow.get(), nullptr);
  EXPECT_EQ(a->angleFollow.get(), nullptr);
  const Shown fixed = Show(*a);
  for (Vec3 p : {Vec3{-1, 0, 0.2f}, Vec3{3, 1, 2}}) {
    MoveTo(p);
    ExpectSame(Show(*a), fixed);
  }
}

// The arm length must not depend on how far away the points are. The near points are only 0.02 and
// 0.03 m from the vertex, so their arms are drawn out beyond the markers. In the slanted case the
// last point is (-3, 0, 4) from the vertex, 5 m away, so its arm ends at (-0.06, 0.5, 0.08).
TEST_F(AngleTest, ArmsStayOneTenthOfAMetre) {
  struct Case {
    const char* name;
    Vec3 first, vertex, last;
  };
  const Case cases[] = {{"far points", {3, 1, 1}, {1, 1, 1}, {1, 3, 1}},
                        {"near points", {1.02f, 1, 1}, {1, 1, 1}, {1, 1, 1.03f}},
                        {"slanted", {2, 2, 2}, {0, 0.5f, 0}, {-3, 0.5f, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Angle* a = Measure(c.first, c.vertex, c.last);
    ASSERT_NE(a, nullptr);
    // The bisector expected below is the sum of the two unit arms. Opposite arms would add up to
    // zero and leave no direction, so a straight angle does not belong in this table.
    const Vec3 v = c.vertex;
    EXPECT_TRUE(NearPoints(a->line->points(),
                           {v + (c.first - v).Normalized() * 0.1f, v,
                            v + (c.last - v).Normalized() * 0.1f}));
    EXPECT_TRUE(NearPoints(Markers(*a), {c.first, c.vertex, c.last}));
    // The label on the bisector, 0.3 m from the vertex.
    const Vec3 bisector = ((c.first - v).Normalized() + (c.last - v).Normalized()).Normalized();
    EXPECT_TRUE(Near(a->moveText->Position(), v + bisector * 0.3f, 1e-4f));
  }
}

// Covers input that leaves a direction undefined. A point on the vertex gives an arm of zero
// length, and a straight angle has neither a single bisector nor a single normal. The label must
// still read 0 or 180 degrees, and no NaN may reach a position, a rotation, a line point or a
// fill.
TEST_F(AngleTest, DegenerateInputWritesTheLabelAndStaysFinite) {
  struct Case {
    const char* name;
    Vec3 first, vertex, last;
    const char* label;
  };
  const Case cases[] = {
      {"first on the vertex", {0, 1, 0}, {0, 1, 0}, {1, 1, 0}, "0\u00B0"},
      {"last on the vertex", {1, 1, 0}, {0, 1, 0}, {0, 1, 0}, "0\u00B0"},
      {"first on last", {1, 1, 0}, {0, 1, 0}, {1, 1, 0}, "0\u00B0"},
      {"all three at one place", {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, "0\u00B0"},
      {"straight, level", {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, "180\u00B0"},
      {"straight, upright", {0, 2, 0}, {0, 1, 0}, {0, 0, 0}, "180\u00B0"},
      {"straight along z", {0, 1, -1}, {0, 1, 0}, {0, 1, 2}, "180\u00B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PressAt(c.first);
    PressAt(c.vertex);
    Angle* a = editing();
    ASSERT_NE(a, nullptr);
    MoveTo(c.last);  // live, while the second arm follows
    EXPECT_EQ(Labels(*a), (Texts{c.label, c.label}));
    EXPECT_TRUE(AllFinite(&a->object()));
    EXPECT_TRUE(AllFinite(a->rotSolution.get()));
    // Pressed without moving, so the third point is fixed where it was just shown live and the
    // label must stay the same.
    Press(kTrigger);
    ASSERT_EQ(a->parts, 3);
    EXPECT_EQ(Labels(*a), (Texts{c.label, c.label}));
    // A few more frames, so that whatever still runs each frame on a fixed angle is checked as
    // well.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(AllFinite(&a->object()));
    EXPECT_TRUE(AllFinite(a->rotSolution.get()));
    EXPECT_TRUE(std::isfinite(a->angle));
    EXPECT_TRUE(std::isfinite(a->innerCircle->fillAmount()));
  }
}

// --- the tool's buttons ---

TEST_F(AngleTest, DominantTriggerPlacesFirstTwoEitherTriggerTheThird) {
  for (bool rightDominant : {true, false}) {
    SCOPED_TRACE(rightDominant ? "right dominant" : "left dominant");
    settings().SetDominantHand(rightDominant);
    const Hand dominant = rightDominant ? Hand::Right : Hand::Left;
    const Hand other = rightDominant ? Hand::Left : Hand::Right;
    const size_t before = tool().angles.size();
    // Far from every point used below, so a marker taken from the wrong hand would stand out.
    Place(other, {-2, 0, -2});

    Press(kTrigger, other);
    EXPECT_EQ(tool().clicks, 0);
    EXPECT_EQ(tool().angles.size(), before);

    PressAt({1, 0, 0}, kTrigger, dominant);
    Angle* a = editing();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(tool().clicks, 1);
    ASSERT_EQ(tool().angles.size(), before + 1);
    // An angle is listed from its first press on, not from its completion, so the list can hold
    // unfinished angles too.
    EXPECT_EQ(tool().angles.back().get(), tool().currentlyEditing.get());
    EXPECT_EQ(a->follow.get(), (rightDominant ? app->rightTip : app->leftTip).get());
    EXPECT_TRUE(Near(a->first->Position(), {1, 0, 0}));

    Press(kTrigger, other);  // does not fix the vertex
    EXPECT_EQ(tool().clicks, 1);
    EXPECT_EQ(a->parts, 1);
    PressAt({0, 0, 0}, kTrigger, dominant);
    EXPECT_EQ(tool().clicks, 2);

    // The other trigger fixes point 3 where the followed (dominant) measuring point is.
    Place(dominant, {0, 0, 1});
    Press(kTrigger, other);
    EXPECT_EQ(tool().clicks, 0);
    EXPECT_EQ(tool().currentlyEditing.get(), nullptr);
    EXPECT_EQ(editing(), nullptr);
    EXPECT_EQ(a->parts, 3);
    EXPECT_TRUE(NearPoints(Markers(*a), {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(Labels(*a), (Texts{"90\u00B0", "90\u00B0"}));
  }
}

TEST_F(AngleTest, CancelOnEitherControllerDestroysTheAngleInProgress) {
  Angle* fixed = Measure({1, 0, 0}, {0, 0, 0}, {0, 0, 1});
  ASSERT_NE(fixed, nullptr);
  // A `Ref` tests false once its object is destroyed, which a raw pointer could not show.
  Ref<SceneObject> fixedObj(&fixed->object());
  for (int clicks : {1, 2}) {
    for (Hand h : {Hand::Left, Hand::Right}) {
      SCOPED_TRACE(std::to_string(clicks) + (h == Hand::Left ? " left" : " right"));
      PressAt({2, 0, 0});
      if (clicks == 2) PressAt({3, 0, 0});
      ASSERT_EQ(tool().clicks, clicks);
      Frame();  // the visual's helper exists from its first frame on
      Ref<SceneObject> obj = tool().currentlyEditing;
      Ref<SceneObject> helper = editing()->rotSolution;
      ASSERT_TRUE(helper);

      Press(kCancel, h);
      EXPECT_FALSE(obj);
      EXPECT_FALSE(helper);  // the helper goes with its angle
      EXPECT_EQ(tool().clicks, 0);
      EXPECT_EQ(tool().currentlyEditing.get(), nullptr);
      EXPECT_EQ(editing(), nullptr);
      EXPECT_FALSE(tool().angles.back());  // listed, as a destroyed object
    }
  }
  // The fixed angle and four cancelled ones: one or two clicks, each with either hand.
  EXPECT_EQ(tool().angles.size(), 5u);
  EXPECT_TRUE(fixedObj);
  EXPECT_EQ(Labels(*fixed), (Texts{"90\u00B0", "90\u00B0"}));
  EXPECT_EQ(RootsNamed("RotSolution"), 1u);  // only the fixed angle's helper is left
}

TEST_F(AngleTest, ATriggerInTheSameFrameWinsOverCancel) {
  PressAt({1, 0, 0});
  Place(Hand::Right, {0, 0, 0});
  // Both buttons are set before the one frame is run, so the tool sees them together. The first
  // case has them on the same hand, the second on different hands.
  e.headset().Press(kTrigger | kCancel, Hand::Right);
  Frame();
  EXPECT_EQ(tool().clicks, 2);
  Place(Hand::Right, {0, 0, 1});
  e.headset().Press(kTrigger, Hand::Right);
  e.headset().Press(kCancel, Hand::Left);
  Frame();
  EXPECT_EQ(tool().clicks, 0);
  ASSERT_EQ(tool().angles.size(), 1u);
  ASSERT_TRUE(tool().angles[0]);
  EXPECT_EQ(tool().angles[0]->GetComponent<Angle>()->parts, 3);
}

// Either trigger may fix the third point, and the dominant one also starts an angle when `clicks`
// is 0. With both pressed at once, the reset to 0 must not let the same frame begin a second
// angle; the press in the following frame does start one.
TEST_F(AngleTest, NoNewAngleInTheFrameThePreviousOneIsFixed) {
  PressAt({1, 0, 0});
  PressAt({0, 0, 0});
  Place(Hand::Right, {0, 0, 1});
  e.headset().Press(kTrigger, Hand::Right);
  e.headset().Press(kTrigger, Hand::Left);
  Frame();
  EXPECT_EQ(tool().angles.size(), 1u);
  EXPECT_EQ(tool().clicks, 0);
  EXPECT_EQ(tool().currentlyEditing.get(), nullptr);

  Press(kTrigger);
  EXPECT_EQ(tool().angles.size(), 2u);
  EXPECT_EQ(tool().clicks, 1);
}

TEST_F(AngleTest, ForcedRightClickUsesTheRightMeasuringPoint) {
  settings().SetDominantHand(false);
  Place(Hand::Left, {-1, 0, 0});
  Place(Hand::Right, {1, 0, 0});
  tool().forceRightClick = true;
  Frame();
  EXPECT_FALSE(tool().forceRightClick);  // one frame only
  Angle* a = editing();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->follow.get(), app->rightTip.get());
  EXPECT_TRUE(Near(a->first->Position(), {1, 0, 0}));
  MoveTo({0.5f, 0, 0});
  EXPECT_TRUE(Near(a->line->GetPosition(1), {0.5f, 0, 0}));
  Frame();
  EXPECT_EQ(tool().clicks, 1);  // a set flag does not stay set

  // Pointers on a panel: the forced click is dropped, not kept for later.
  settings().SetDisplayingUIPointers(true);
  tool().forceRightClick = true;
  Frame();
  EXPECT_FALSE(tool().forceRightClick);
  EXPECT_EQ(tool().clicks, 1);
  settings().SetDisplayingUIPointers(false);
  Frame();
  EXPECT_EQ(tool().clicks, 1);

  // The vertex from the left (dominant) trigger, the third point from a forced click.
  PressAt({0, 0, 0}, kTrigger, Hand::Left);
  EXPECT_EQ(a->follow.get(), app->leftTip.get());
  // The right controller is still at (0.5, 0, 0). The third marker at (0, 0, -1) thus shows that a
  // forced click fixes the point being followed, here the left one, and does not switch to the
  // right.
  Place(Hand::Left, {0, 0, -1});
  tool().forceRightClick = true;
  Frame();
  EXPECT_EQ(tool().clicks, 0);
  EXPECT_TRUE(NearPoints(Markers(*a), {{1, 0, 0}, {0, 0, 0}, {0, 0, -1}}));
  EXPECT_EQ(Labels(*a), (Texts{"90\u00B0", "90\u00B0"}));
}

// Checked in both states: with nothing in progress no angle may start, and with one point placed
// neither a trigger nor a cancel from either hand may change it.
TEST_F(AngleTest, PointerOnAPanelBlocksEveryButton) {
  settings().SetDisplayingUIPointers(true);
  Press(kTrigger);
  EXPECT_TRUE(tool().angles.empty());
  settings().SetDisplayingUIPointers(false);
  PressAt({1, 0, 0});
  settings().SetDisplayingUIPointers(true);
  for (Hand h : {Hand::Left, Hand::Right}) {
    Press(kTrigger, h);
    Press(kCancel, h);
  }
  EXPECT_EQ(tool().clicks, 1);
  EXPECT_TRUE(tool().currentlyEditing);
}

TEST_F(AngleTest, SwitchingToolsDropsTheAngleInProgressOnly) {
  Angle* fixed = Measure({1, 0, 0}, {0, 0, 0}, {0, 0, 1});
  ASSERT_NE(fixed, nullptr);
  for (int clicks : {1, 2}) {
    SCOPED_TRACE(clicks);
    PressAt({2, 0, 0});
    if (clicks == 2) PressAt({3, 0, 0});
    ASSERT_EQ(tool().clicks, clicks);
    Ref<SceneObject> obj = tool().currentlyEditing;
    // Set just before the switch, to show that switching off clears a waiting click at once,
    // without a frame.
    tool().forceRightClick = true;
    tool().EnableMeasuring(false);
    EXPECT_FALSE(tool().enable);
    EXPECT_FALSE(obj);
    EXPECT_EQ(tool().clicks, 0);
    EXPECT_FALSE(tool().forceRightClick);
    EXPECT_EQ(editing(), nullptr);
    Press(kTrigger);  // switched off: nothing starts
    EXPECT_EQ(tool().currentlyEditing.get(), nullptr);
    // If this flag outlived the time switched off, the first frame after switching on would start
    // an angle nobody asked for.
    tool().forceRightClick = true;
    Frame();
    EXPECT_FALSE(tool().forceRightClick);  // cleared while switched off too
    tool().EnableMeasuring(true);
    Frame();
    EXPECT_EQ(tool().currentlyEditing.get(), nullptr);
  }
  EXPECT_EQ(Labels(*fixed), (Texts{"90\u00B0", "90\u00B0"}));
  EXPECT_EQ(fixed->parts, 3);
  Angle* next = Measure({0, 0, 1}, {0, 0, 0}, {1, 0, 1});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Labels(*next), (Texts{"45\u00B0", "45\u00B0"}));
}

// --- the two-point arc visual ---

TEST(OrbitTest, ShowsTheAngleOnceBeforeTheFirstFrame) {
  // An engine of its own without the app, so the references that the visual needs are wired by
  // hand. They must all be set before the first step, because the visual computes its angle once,
  // at that point.
  Engine e;
  SceneObject* pivot = e.CreateObject("Pivot");
  SceneObject* p1 = e.CreateObject("Point1");
  SceneObject* p2 = e.CreateObject("Point2");
  // The points are 2 m and 5 m from the pivot, yet both arms are expected at 0.6 m: here too the
  // length is fixed and only the direction counts.
  p1->SetPosition({2, 0, 0});
  p2->SetPosition({0, 0, 5});
  SceneObject* holder = e.CreateObject("Orbit");
  auto* orbit = holder->AddComponent<Orbit2>();
  auto* line = e.CreateObject("Line", holder)->AddComponent<LineVisual>();
  SceneObject* canvas = e.CreateObject("Canvas", holder);
  auto* inner = e.CreateObject("Inner", canvas)->AddComponent<Image>();
  auto* outer = e.CreateObject("Outer", canvas)->AddComponent<Image>();
  orbit->rotate = pivot;
  orbit->point1 = p1;
  orbit->point2 = p2;
  orbit->line = line;
  orbit->canvas = canvas;
  orbit->innerCircle = inner;
  orbit->outerCircle = outer;
  e.Step(1.0 / 72);

  EXPECT_FLOAT_EQ(orbit->angle, 90);
  EXPECT_FLOAT_EQ(inner->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(outer->fillAmount(), 0.75f);
  EXPECT_TRUE(NearPoints(line->points(), {{0.6f, 0, 0}, {0, 0, 0}, {0, 0, 0.6f}}));
  EXPECT_TRUE(Near(pivot->Forward(), {0, 0, 1}));
  EXPECT_TRUE(Near(canvas->Position(), {0, 0, 0}));
  EXPECT_TRUE(Near(canvas->Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(canvas->Up(), {0, -1, 0}));

  const Points shown = line->points();
  const Quat pivotTurn = pivot->Rotation(), canvasTurn = canvas->Rotation();
  // Moving all three points would change the result if it were computed again: the arms would
  // become (-4, -1, -1) and (-1, 3, -1), about 82 degrees apart. The values must stay as first
  // shown, and the canvas must stay at the origin although the pivot has left it.
  pivot->SetPosition({1, 1, 1});
  p1->SetPosition({-3, 0, 0});
  p2->SetPosition({0, 4, 0});
  for (int i = 0; i < 3; ++i) e.Step(1.0 / 72);
  EXPECT_TRUE(NearPoints(line->points(), shown, 0));
  EXPECT_FLOAT_EQ(orbit->angle, 90);
  EXPECT_FLOAT_EQ(inner->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(outer->fillAmount(), 0.75f);
  EXPECT_TRUE(pivot->Rotation().Identical(pivotTurn));
  EXPECT_TRUE(canvas->Rotation().Identical(canvasTurn));
  EXPECT_TRUE(Near(canvas->Position(), {0, 0, 0}));
}

}  // namespace
}  // namespace hs
