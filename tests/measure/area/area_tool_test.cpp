// The area tool in the real scene: outlines traced with the simulated controllers, the finished
// surfaces and labels they leave, the button rules, and the older left-trigger collector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app_scene.h"
#include "measure/area/two_dimension.h"
#include "platform/drawing/mesh.h"
#include "platform/drawing/visuals.h"

namespace hs {
namespace {

using Texts = std::vector<std::string>;
using Points = std::vector<Vec3>;

// Drives the area tool through simulated button presses and checks the surfaces, labels, log lines
// and button rules that result. Trace plays a whole outline, and the static helpers read the
// finished object's mesh and label panel; tests of unfinished outlines press the buttons
// themselves and look at the tool's point lists. Finished areas pile up in the tool within one
// test, so checks compare with an earlier count or index. The last test needs no app scene and
// steps the older collector in its own engine.
class AreaToolTest : public AppScene {
 protected:
  void SetUp() override { MeasureWith(tool()); }

  TwoDimension& tool() { return *app->twoDimension; }

  // Trigger at the first point, grip at the others, then the trigger of `closer` closes.
  SceneObject* Trace(const Points& points, Hand hand = Hand::Right, Hand closer = Hand::Right) {
    // Counted before the first press, because a test may trace several outlines in one scene.
    const size_t before = tool().areaMeasurements.size();
    for (size_t i = 0; i < points.size(); ++i) PressAt(points[i], i == 0 ? kTrigger : kGrip, hand);
    // The closing press moves no controller and adds no point; it only ends the outline.
    Press(kTrigger, closer);
    // Null means the outline did not close into exactly one new area. Callers assert on it before
    // they use the pointer.
    if (tool().areaMeasurements.size() != before + 1) return nullptr;
    return tool().areaMeasurements.back().get();
  }

  static Texts Labels(const SceneObject* area) {
    const TwoDimensionCanvas* c = area->GetComponent<TwoDimensionCanvas>();
    return {c->frontText->text(), c->backText->text()};
  }
  static const Mesh& MeshOf(const SceneObject* area) {
    return *area->GetComponent<MeshSlot>()->mesh();
  }
  static Vec3 LabelPosition(const SceneObject* area) {
    return area->GetComponent<TwoDimensionCanvas>()->canvas->Position();
  }
  // Counts whole-line matches over the entire log, so a line repeated by an earlier outline in the
  // same test counts too.
  size_t LogCount(const std::string& line) {
    const auto& lines = e.device().log.Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

// --- finished areas ---

TEST_F(AreaToolTest, FloorTriangleIsNamedLabelledAndLogged) {
  // Set before tracing, so that the finished surface can be checked for carrying this material
  // rather than a default.
  tool().areaMaterial = "measured";
  SceneObject* area = Trace({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}});
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Name(), "New Area Measurement 1");
  EXPECT_EQ(area->Parent(), &tool().object());
  // Legs of 1 and 2 give a vector sum of length 2, and half of that is the 1 on the label.
  EXPECT_EQ(Labels(area), (Texts{"1m2", "1m2"}));
  EXPECT_FALSE(tool().currentlyEditing);
  EXPECT_TRUE(tool().currentAreaPoints.empty());
  EXPECT_TRUE(tool().currentAreaPointsPositions.empty());
  // The markers are gone: the surface is the tool's only child.
  EXPECT_EQ(tool().object().Children().size(), 1u);

  const Mesh& m = MeshOf(area);
  EXPECT_EQ(m.vertices, (Points{{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}));
  EXPECT_EQ(m.triangles.size(), 3u);
  EXPECT_EQ(area->GetComponent<Renderer>()->material(), "measured");
  // Mean of the three corners: x is (0 + 1 + 0) / 3 and z is (0 + 0 + 2) / 3.
  EXPECT_TRUE(Near(LabelPosition(area), {1.0f / 3, 0, 2.0f / 3}));
  // The unhalved vector sum, once for each label.
  EXPECT_EQ(LogCount("Area(): vector sum (0, 2, 0)"), 2u);

  const Value view = MeasurementsView(*app);
  ASSERT_EQ(view.Find("areas")->Items().size(), 1u);
  const Value& v = view.Find("areas")->Items()[0];
  EXPECT_EQ(v.Find("name")->AsString(), "New Area Measurement 1");
  EXPECT_EQ(v.Find("labels")->Items()[1].AsString(), "1m2");
}

// Every placed point is a vertex, the triangles cover the whole outline (one for every corner but
// two, their areas add up to the polygon's), and every face and vertex normal of the surface lies
// along one plane normal: the one the first three points give when they span a plane. `corners`
// counts the distinct corners (the placed points unless one was placed twice in a row).
void ExpectFullSurface(const Mesh& m, const Points& points, float area, size_t corners = 0) {
  if (corners == 0) corners = points.size();
  // A corner placed twice keeps both vertices, so this compares with the placed points and not
  // with the distinct corners.
  ASSERT_EQ(m.vertices.size(), points.size());
  // A simple polygon with n corners splits into n - 2 triangles: the six-cornered L gives 4
  // triangles, hence 12 indices.
  ASSERT_EQ(m.triangles.size(), 3 * (corners - 2));
  Vec3 first3 = Cross(points[1] - points[0], points[2] - points[0]).Normalized();
  Vec3 normal;
  float covered = 0;
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
               c = m.vertices[m.triangles[t + 2]];
    const Vec3 face = Cross(b - a, c - a);
    // Magnitudes are added without sign, so a flipped or overlapping triangle cannot cancel
    // another one out of the total.
    covered += 0.5f * face.Magnitude();
    // The first triangle sets the reference direction, and a later triangle wound the other way
    // fails against it.
    if (t == 0) normal = face.Normalized();
    EXPECT_TRUE(Near(face.Normalized(), normal, 1e-4f)) << "triangle " << t / 3;
  }
  EXPECT_NEAR(covered, area, 1e-4f);
  // Three points on one line have a zero cross product and give no direction to compare; then only
  // the agreement between triangles is checked. Otherwise the first three points decide the
  // facing, even against the outline's winding: the L that turns at its inner corner first gives
  // (0,1,0) there, while its whole outline winds towards (0,-1,0).
  if (!first3.IsZero()) {
    EXPECT_TRUE(Near(normal, first3, 1e-4f));
  }
  // A corner placed twice in a row is a vertex of no triangle, with no normal of its own.
  for (const int32_t v : m.triangles) EXPECT_TRUE(Near(m.normals[v], normal, 1e-4f));
}

TEST_F(AreaToolTest, OutlinesGiveTheirAreaAndSurface) {
  // A vertical wall turned 30 degrees about the vertical.
  const float c = std::cos(30 * kDeg2Rad), s = std::sin(30 * kDeg2Rad);
  // The direction along the wall is (cos 30°, 0, -sin 30°), about (0.866, 0, -0.5). It has length
  // 1 and is perpendicular to up, so the turned square still measures 1.
  const Vec3 along{c, 0, -s}, up{0, 1, 0}, o{0.5f, 0.2f, 2};
  struct Case {
    const char* name;
    Points points;
    const char* label;
    float area;
  };
  // The L is a 2 by 1 strip plus a 1 by 1 square, which makes 3. The two small triangles have
  // areas 0.125 and 0.375, both exact in binary, so they are true ties at two decimals: one rounds
  // down to 0.12 and the other up to 0.38.
  const Case cases[] = {
      {"wall square, clockwise", {{0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}}, "1m2", 1},
      {"wall square, counter-clockwise", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, "1m2", 1},
      {"turned wall square", {o, o + along, o + along + up, o + up}, "1m2", 1},
      {"floor L, turning at its inner corner first",
       {{2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}, {0, 0, 0}, {2, 0, 0}}, "3m2", 3},
      {"first three on one line",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}}, "2m2", 2},
      {"first three on one line, other way round",
       {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {2, 0, 1}}, "2m2", 2},
      {"first three on one vertical line",
       {{0, 0, 3}, {0, 0.5f, 3}, {0, 1, 3}, {1, 1, 3}, {1, 0, 3}}, "1m2", 1},
      {"an eighth of a square metre (ties to even)", {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}},
       "0.12m2", 0.125f},
      {"three eighths (ties to even)", {{0, 0, 0}, {0.75f, 0, 0}, {0, 0, 1}}, "0.38m2", 0.375f},
  };
  // The outlines share one scene, so this also shows that a finished area does not disturb the
  // next one.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SceneObject* area = Trace(k.points);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Labels(area), (Texts{k.label, k.label}));
    ExpectFullSurface(MeshOf(area), k.points, k.area);
  }
}

// A double press of the grip places a corner twice: the label and the surface still take the
// whole outline, in either winding.
TEST_F(AreaToolTest, CornerPlacedTwiceStillFillsTheOutline) {
  struct Case {
    const char* name;
    Points points;
    const char* label;
    float area;
  };
  const Case cases[] = {
      {"floor square", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 1}, {0, 0, 1}}, "1m2", 1},
      {"floor L, inner corner twice",
       {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}}, "3m2", 3},
      {"floor L, other way round",
       {{0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}, {0, 0, 0}}, "3m2", 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SceneObject* area = Trace(k.points);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Labels(area), (Texts{k.label, k.label}));
    // One point is a repeat, so the floor square has 5 vertices but 4 corners and must still give
    // 2 triangles.
    ExpectFullSurface(MeshOf(area), k.points, k.area, k.points.size() - 1);
  }
}

TEST_F(AreaToolTest, DegenerateOutlinesStillGetAnAreaObject) {
  // Every point on one line: no plane, no surface, and nothing that is not a number.
  const Vec3 o{3.1f, 0.7f, -5.3f}, d{0.37f, 0.11f, -0.53f};
  const Points lines[] = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
                          {o, o + d * 2.5f, o + d * 0.5f, o + d * 4, o + d}};
  for (const Points& points : lines) {
    SceneObject* line = Trace(points);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Labels(line), (Texts{"0m2", "0m2"}));
    EXPECT_TRUE(MeshOf(line).triangles.empty());
    // A normal computed by dividing by a zero length would be NaN and fail this comparison.
    for (const Vec3& n : MeshOf(line).normals) EXPECT_TRUE(n.Identical(Vec3::Zero()));
  }
  EXPECT_EQ(tool().areaMeasurements[0]->Name(), "New Area Measurement 1");
  // The panel needs no surface: its place is the mean of the four points, (0 + 1 + 2 + 3) / 4 =
  // 1.5.
  EXPECT_TRUE(Near(LabelPosition(tool().areaMeasurements[0].get()), {1.5f, 0, 0}));
}

TEST_F(AreaToolTest, LabelPanelSitsAtTheMeanOfThePoints) {
  SceneObject* square = Trace({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  ASSERT_NE(square, nullptr);
  EXPECT_TRUE(Near(LabelPosition(square), {0.5f, 0, 0.5f}));
  SceneObject* raised = Trace({{1, 2, 3}, {3, 2, 3}, {3, 2, 4}});
  ASSERT_NE(raised, nullptr);
  // The height takes part as well: x is (1 + 3 + 3) / 3, y stays 2 and z is (3 + 3 + 4) / 3.
  EXPECT_TRUE(Near(LabelPosition(raised), {7.0f / 3, 2, 10.0f / 3}));
}

TEST_F(AreaToolTest, DecimalCommaDevice) {
  // Changed after the scene is up, so the label must pick up the separator when the area is made.
  // The area is 1 × 5 / 2 = 2.5.
  e.device().decimalSeparator = ',';
  SceneObject* area = Trace({{0, 0, 0}, {1, 0, 0}, {0, 0, 5}});
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(Labels(area), (Texts{"2,5m2", "2,5m2"}));
}

// --- the buttons ---

TEST_F(AreaToolTest, CloseNeedsThreePointsAndEitherTrigger) {
  PressAt({0, 0, 0}, kTrigger);
  PressAt({1, 0, 0}, kGrip);
  ASSERT_EQ(tool().currentAreaPoints.size(), 2u);
  // With two points a trigger from either hand is ignored: it neither closes the outline, nor adds
  // a point, nor starts over.
  Press(kTrigger, Hand::Right);
  Press(kTrigger, Hand::Left);
  EXPECT_TRUE(tool().currentlyEditing);
  EXPECT_EQ(tool().currentAreaPoints.size(), 2u);
  EXPECT_TRUE(tool().areaMeasurements.empty());

  PressAt({0, 0, 2}, kGrip);
  ASSERT_EQ(tool().currentAreaPoints.size(), 3u);
  EXPECT_EQ(tool().currentAreaPointsPositions, (Points{{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}));
  Press(kTrigger, Hand::Left);  // the non-dominant trigger closes too
  EXPECT_FALSE(tool().currentlyEditing);
  ASSERT_EQ(tool().areaMeasurements.size(), 1u);
  EXPECT_EQ(Labels(tool().areaMeasurements[0].get()), (Texts{"1m2", "1m2"}));

  // The closing press starts nothing; the next one does.
  EXPECT_TRUE(tool().currentAreaPoints.empty());
  // Starting again after a close takes a separate press; the new outline then holds just its first
  // point.
  Press(kTrigger);
  EXPECT_TRUE(tool().currentlyEditing);
  EXPECT_EQ(tool().currentAreaPoints.size(), 1u);
}

TEST_F(AreaToolTest, OnlyTheDominantControllerStartsAddsAndCancels) {
  for (bool rightDominant : {true, false}) {
    SCOPED_TRACE(rightDominant ? "right dominant" : "left dominant");
    settings().SetDominantHand(rightDominant);
    const Hand dominant = rightDominant ? Hand::Right : Hand::Left;
    const Hand other = rightDominant ? Hand::Left : Hand::Right;
    const size_t before = tool().areaMeasurements.size();
    // The controllers are set far apart so that a point taken from the wrong hand would show up as
    // a wrong position.
    Place(dominant, {5, 0, 5});
    Place(other, {-5, 0, -5});

    Press(kTrigger, other);
    EXPECT_FALSE(tool().currentlyEditing);
    EXPECT_TRUE(tool().currentAreaPoints.empty());

    PressAt({0, 0, 0}, kTrigger, dominant);
    ASSERT_TRUE(tool().currentlyEditing);
    // Grip and cancel from the other hand must leave the open outline alone. Its trigger is not
    // tried here, as it may close an outline once there are three points.
    Press(kGrip, other);
    Press(kCancel, other);
    EXPECT_TRUE(tool().currentlyEditing);
    EXPECT_EQ(tool().currentAreaPointsPositions, (Points{{0, 0, 0}}));

    // Points are taken at the dominant measuring point.
    PressAt({1, 0, 0}, kGrip, dominant);
    PressAt({0, 0, 1}, kGrip, dominant);
    EXPECT_EQ(tool().currentAreaPointsPositions, (Points{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
    // Three points are enough to close, yet cancel discards them and leaves no area behind.
    Press(kCancel, dominant);
    EXPECT_FALSE(tool().currentlyEditing);
    EXPECT_TRUE(tool().currentAreaPoints.empty());
    EXPECT_EQ(tool().areaMeasurements.size(), before);
  }
}

TEST_F(AreaToolTest, PointerOnAPanelBlocksEveryButton) {
  settings().SetDisplayingUIPointers(true);
  Press(kTrigger);
  EXPECT_FALSE(tool().currentlyEditing);

  settings().SetDisplayingUIPointers(false);
  PressAt({0, 0, 0}, kTrigger);
  PressAt({1, 0, 0}, kGrip);
  PressAt({0, 0, 1}, kGrip);
  settings().SetDisplayingUIPointers(true);
  // Each button would show if it got through: grip would add a fourth point, cancel would empty
  // the list and trigger would close the three points into an area.
  for (uint32_t b : {kGrip, kCancel, kTrigger}) {
    Press(b, Hand::Right);
    Press(b, Hand::Left);
  }
  EXPECT_TRUE(tool().currentlyEditing);
  EXPECT_EQ(tool().currentAreaPoints.size(), 3u);
  EXPECT_TRUE(tool().areaMeasurements.empty());

  settings().SetDisplayingUIPointers(false);
  // The blocked presses were dropped and not queued, and the same outline can still be closed.
  Press(kTrigger);
  EXPECT_EQ(tool().areaMeasurements.size(), 1u);
}

TEST_F(AreaToolTest, CancelDropsTheMarkersAndKeepsFinishedAreas) {
  SceneObject* done = Trace({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}});
  ASSERT_NE(done, nullptr);
  PressAt({3, 0, 0}, kTrigger);
  PressAt({4, 0, 0}, kGrip);
  // Copied before the cancel, because the tool empties its own list. A Ref tests false once its
  // object is destroyed, which is how the copies show that the markers are gone.
  std::vector<Ref<SceneObject>> markers = tool().currentAreaPoints;
  ASSERT_EQ(markers.size(), 2u);
  for (auto& m : markers) ASSERT_TRUE(m);
  EXPECT_TRUE(Near(markers[1]->Position(), {4, 0, 0}));

  Press(kCancel);
  for (auto& m : markers) EXPECT_FALSE(m);
  EXPECT_FALSE(tool().currentlyEditing);
  EXPECT_TRUE(tool().currentAreaPointsPositions.empty());
  ASSERT_EQ(tool().areaMeasurements.size(), 1u);
  EXPECT_EQ(tool().areaMeasurements[0].get(), done);
  EXPECT_EQ(Labels(done), (Texts{"1m2", "1m2"}));
  // Only the finished surface is left under the tool, so no marker stayed behind in the scene.
  EXPECT_EQ(tool().object().Children().size(), 1u);
}

TEST_F(AreaToolTest, SwitchingOffDiscardsTheOutlineAndNumberingGoesOn) {
  ASSERT_NE(Trace({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}), nullptr);
  PressAt({3, 0, 0}, kTrigger);
  PressAt({4, 0, 0}, kGrip);
  std::vector<Ref<SceneObject>> markers = tool().currentAreaPoints;

  // Switching off through this call discards the open outline, unlike writing the enable field
  // directly, which only freezes it.
  tool().EnableMeasuring(false);
  EXPECT_FALSE(tool().enable);
  EXPECT_FALSE(tool().currentlyEditing);
  for (auto& m : markers) EXPECT_FALSE(m);
  EXPECT_TRUE(tool().currentAreaPointsPositions.empty());
  Press(kTrigger);
  EXPECT_FALSE(tool().currentlyEditing);

  tool().EnableMeasuring(true);
  SceneObject* second = Trace({{0, 0, 0}, {2, 0, 0}, {0, 0, 1}});
  ASSERT_NE(second, nullptr);
  // The discarded outline used up no number, and switching off and on does not restart the count.
  EXPECT_EQ(second->Name(), "New Area Measurement 2");
  EXPECT_EQ(Labels(second), (Texts{"1m2", "1m2"}));
  EXPECT_EQ(tool().areaMeasurements.size(), 2u);
  EXPECT_TRUE(tool().areaMeasurements[0]);
}

TEST_F(AreaToolTest, ClosedGatesFreezeAnOutline) {
  PressAt({0, 0, 0}, kTrigger);
  PressAt({1, 0, 0}, kGrip);
  PressAt({0, 0, 1}, kGrip);
  // The settings store writes `enable` directly and the start-up blocks `canClick`: both
  // freeze the outline with its markers.
  for (bool viaEnable : {true, false}) {
    SCOPED_TRACE(viaEnable ? "enable" : "canClick");
    (viaEnable ? tool().enable : tool().canClick) = false;
    // With three points placed, grip, cancel and trigger would each change the outline if the
    // closed gate let them through.
    for (uint32_t b : {kGrip, kCancel, kTrigger}) Press(b);
    EXPECT_TRUE(tool().currentlyEditing);
    EXPECT_EQ(tool().currentAreaPoints.size(), 3u);
    for (auto& m : tool().currentAreaPoints) EXPECT_TRUE(m);
    EXPECT_TRUE(tool().areaMeasurements.empty());
    (viaEnable ? tool().enable : tool().canClick) = true;
  }
  // Both gates are open again, and the points placed before the freeze close into one area.
  Press(kTrigger);
  EXPECT_EQ(tool().areaMeasurements.size(), 1u);
}

// --- the older collector ---

TEST(AreaToolFailTest, CollectsLeftTriggerPointsOnlyWhileEnabled) {
  Engine e;
  SceneObject* obj = e.CreateObject("Old");
  auto* fail = obj->AddComponent<TwoDimensionFail>();
  SceneObject* left = e.CreateObject("Left");
  SceneObject* right = e.CreateObject("Right");
  // The bare engine has no app scene to supply controllers, so plain objects stand in and their
  // positions become the points.
  fail->leftController = left;
  fail->rightController = right;
  left->SetPosition({1, 2, 3});
  right->SetPosition({4, 5, 6});
  // A press is only seen by the component when the engine steps, so the two go together.
  auto press = [&](Hand h) {
    e.headset().Press(AppScene::kTrigger, h);
    e.Step(1.0 / 72);
  };

  // The collector starts disabled, so this press must leave no trace.
  press(Hand::Left);
  EXPECT_FALSE(fail->newAreaStarted);
  EXPECT_TRUE(fail->currentPointList.empty());

  fail->enable = true;
  press(Hand::Right);
  EXPECT_FALSE(fail->newAreaStarted);
  press(Hand::Left);
  left->SetPosition({7, 8, 9});
  // The left controller already stands at the second point, so if grip or cancel were taken, the
  // final list would differ from the two trigger points.
  e.headset().Press(AppScene::kGrip | AppScene::kCancel, Hand::Left);
  e.Step(1.0 / 72);
  press(Hand::Left);
  EXPECT_TRUE(fail->newAreaStarted);
  EXPECT_EQ(fail->currentPointList, (Points{{1, 2, 3}, {7, 8, 9}}));

  Mesh m;
  // The mesh has vertices but no triangles: the area comes from the outline alone.
  m.vertices = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
  EXPECT_FLOAT_EQ(fail->Area(m), 1.0f);
  const auto& lines = e.device().log.Lines();
  ASSERT_FALSE(lines.empty());
  // Crossing each vertex with the next adds up to (2, 0, 0); the logged sum has the opposite sign.
  // Its length is 2 either way, and half of that is the area of 1.
  EXPECT_EQ(lines.back(), "Area(): vector sum (-2, 0, 0)");
}

}  // namespace
}  // namespace hs
