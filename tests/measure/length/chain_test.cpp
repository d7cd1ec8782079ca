/*
 * Drives chains of joined tape segments through simulated controller presses and checks the tool's
 * state, the labels and the measurements view. A first press opens a chain, each grip completes a
 * segment and starts the next, the trigger finishes the chain and cancel discards it. While a
 * chain is open its label and completed segments are in multiEditVisuals and its press points in
 * multiPoints; finishing empties both and keeps the visuals in allMultiEditVisuals. Tests place a
 * tip first and then press or run a frame, since the tool reacts to frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "measure/length/length_scene.h"
#include "settings/settings_test_access.h"

namespace hs {
namespace {

using Access = SettingsTestAccess;
using Texts = std::vector<std::string>;

class ChainTest : public LengthScene {
 protected:
  // Chains exist only in this mode, so a failed binding call stops the test before its body runs.
  // The base fixture must have built app by now.
  void SetUp() override {
    ASSERT_TRUE(app->bindings.Call("OneDimension.EnableMultiMeasuring", {true}));
  }

  // Follows the current chain. A new chain gets another label, so a test that reads an earlier one
  // keeps the pointer from before.
  SceneObject* label() { return tool().currentMultiEditVisual.get(); }
  std::string Total() { return label() ? PairText(label()) : "<no label>"; }
  // The chains of the user-level view: state and total of each.
  std::vector<std::string> Chains() {
    // Entries read like "open 0 m" or "finished 2 m", in the order the chains were started.
    std::vector<std::string> out;
    const Value view = MeasurementsView(*app);
    for (const Value& c : view.Find("chains")->Items())
      out.push_back(c.Find("state")->AsString() + " " + c.Find("total")->AsString());
    return out;
  }
};

TEST_F(ChainTest, TotalAddsTheCompletedSegmentsAndTheOpenOne) {
  PressAt({0, 1, 0});
  SceneObject* chainLabel = label();
  ASSERT_NE(chainLabel, nullptr);
  EXPECT_EQ(chainLabel->Parent(), nullptr);
  EXPECT_EQ(Total(), "0 m");
  MoveTo({1, 1, 0});
  EXPECT_EQ(Total(), "1 m");
  PressAt({1, 1, 0}, kGrip);
  PressAt({1, 1, 1}, kGrip);
  EXPECT_EQ(Total(), "2 m");  // right after the second grip
  EXPECT_EQ(tool().multiEditVisuals.size(), 3u);  // the label and two completed segments
  MoveTo({2, 1, 1});
  EXPECT_EQ(Total(), "3 m");
  // Each segment is an ordinary tape with its own labels.
  ASSERT_EQ(tool().tapes.size(), 3u);
  for (auto& t : tool().tapes) EXPECT_EQ(Labels(t.get()), (Texts{"1 m", "1 m"}));
  // The label sits at the mean of the press points and the end point.
  const Vec3 center = (Vec3(0, 1, 0) + Vec3(1, 1, 0) + Vec3(1, 1, 1) + Vec3(2, 1, 1)) / 4.0f;
  EXPECT_TRUE(Near(chainLabel->Position(), center));

  Press(kTrigger);
  EXPECT_FALSE(tool().currentlyEditingMulti);
  EXPECT_EQ(editing(), nullptr);
  EXPECT_TRUE(tool().multiEditVisuals.empty());
  EXPECT_TRUE(tool().multiPoints.empty());
  EXPECT_EQ(tool().allMultiEditVisuals.size(), 3u);  // the last segment is only in `tapes`
  EXPECT_EQ(Chains(), Texts{"finished 3 m"});
  const Value view = MeasurementsView(*app);
  const Value& points = *view.Find("chains")->Items()[0].Find("points");
  ASSERT_EQ(points.Items().size(), 3u);  // the press points: start and the two grips
  EXPECT_EQ(points.Items()[2].Items()[2].AsNumber(), 1.0);
  MoveTo({3, 1, 1});
  EXPECT_EQ(PairText(chainLabel), "3 m");  // a finished chain is left alone
}

TEST_F(ChainTest, TotalUsesTheDevicesDecimalSeparator) {
  struct Case {
    const char* separator;
    const char* total;
    const char* segment;
  };
  // The total is 1 m completed plus 1.5 m open. The second separator is the Arabic one, which
  // takes more than one byte in UTF-8, so code that assumes a single character would fail.
  const Case cases[] = {{",", "2,5 m", "1,5 m"}, {"\u066B", "2\u066B5 m", "1\u066B5 m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    e.device().decimalSeparator = c.separator;
    PressAt({0, 1, 0});
    PressAt({1, 1, 0}, kGrip);
    MoveTo({1, 1, 1.5f});
    EXPECT_EQ(Total(), c.total);
    EXPECT_EQ(Labels(editing()), (Texts{c.segment, c.segment}));
    Press(kTrigger);
    // Chains finished in earlier rounds stay in the view, so only the last entry belongs to this
    // case.
    EXPECT_EQ(Chains().back(), std::string("finished ") + c.total);
  }
}

TEST_F(ChainTest, LeftHandedChainAndForcedGripAtTheRightTip) {
  settings().SetDominantHand(false);
  Place(Hand::Left, {0, 1, 0});
  Place(Hand::Right, {3, 1, 3});
  Press(kTrigger, Hand::Right);  // not the dominant controller
  EXPECT_FALSE(tool().currentlyEditingMulti);
  Press(kTrigger, Hand::Left);
  ASSERT_TRUE(tool().currentlyEditingMulti);
  Place(Hand::Left, {1, 1, 0});
  // The total still becomes 1 m because the frame stretches the segment to the left tip, whichever
  // button was pressed.
  Press(kGrip, Hand::Right);  // ignored, but the segment follows the left tip
  EXPECT_EQ(tool().tapes.size(), 1u);
  EXPECT_EQ(Total(), "1 m");
  Press(kGrip, Hand::Left);
  ASSERT_EQ(tool().tapes.size(), 2u);
  EXPECT_TRUE(Near(editing()->Position(), {1, 1, 0}));
  // The flag works even though the right hand is not dominant, and one frame uses it up. The third
  // press point is therefore the right tip at (3, 1, 3).
  tool().forceRightGrip = true;  // starts the next segment at the right tip
  Frame();
  ASSERT_EQ(tool().tapes.size(), 3u);
  EXPECT_TRUE(Near(editing()->Position(), {3, 1, 3}));
  EXPECT_EQ(tool().multiPoints.size(), 3u);
  EXPECT_FALSE(tool().forceRightGrip);
}

TEST_F(ChainTest, SingleSegmentTotalIsTheRawDistanceWhenDistanceSnaps) {
  Access::SetSnapToDistance(settings(), true);
  PressAt({0, 1, 0});
  MoveTo({1.3f, 1, 0});
  // Distance snapping changes the tape's own labels to 1 m but not the chain's total, which keeps
  // the measured 1.3 m.
  EXPECT_EQ(Total(), "1.3 m");
  EXPECT_EQ(Labels(editing()), (Texts{"1 m", "1 m"}));
}

TEST_F(ChainTest, TotalFollowsTheAngleSnappedEnd) {
  settings().SetSnapToAngles(true);
  settings().SetSnapAngle(90);
  PressAt({0, 1, 0});
  MoveTo({1, 1, 0.3f});  // snapped onto +x at the same length
  // The end is about 17 degrees off +x, so it snaps to 0 rather than 90. Snapping turns the
  // segment without shortening it, which puts the end at about 1.044 instead of 1.
  const float length = std::sqrt(1.09f);
  EXPECT_TRUE(Near(tool().multiStop, {length, 1, 0}));
  EXPECT_TRUE(Near(label()->Position(), {length / 2, 1, 0}));
}

TEST_F(ChainTest, TriggerAndGripInOneFrameFinishAndStartANewChain) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0}, kGrip);
  SceneObject* first = label();
  Place(Hand::Right, {1, 1, 1});
  // Pressed on the headset directly, without a frame, so that the grip on the next line arrives in
  // the same one. The trigger takes effect first: it ends the old chain at (1,1,1) with 2 m, and
  // the grip opens a new one there.
  e.headset().Press(kTrigger, Hand::Right);
  Press(kGrip);
  EXPECT_TRUE(tool().currentlyEditingMulti);
  ASSERT_NE(label(), nullptr);
  EXPECT_NE(label(), first);
  EXPECT_EQ(tool().multiPoints, std::vector<Vec3>{Vec3(1, 1, 1)});
  EXPECT_TRUE(Near(editing()->Position(), {1, 1, 1}));
  EXPECT_EQ(Total(), "0 m");
  EXPECT_EQ(PairText(first), "2 m");
  EXPECT_EQ(Chains(), (Texts{"finished 2 m", "open 0 m"}));
  // The finished chain's label and its first segment are kept for ClearMultiTapes.
  EXPECT_EQ(tool().allMultiEditVisuals.size(), 2u);
}

TEST_F(ChainTest, CancelRemovesOnlyTheOpenChain) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0}, kGrip);
  PressAt({2, 1, 0});  // finished
  SceneObject* finished = tool().allMultiEditVisuals[0].get();

  PressAt({0, 1, 1});
  PressAt({1, 1, 1}, kGrip);
  MoveTo({2, 1, 1});
  // Copied before the cancel, which empties the tool's own list. The references turn false once
  // their objects are destroyed. The segment being stretched is not in this list and is held
  // separately.
  std::vector<Ref<SceneObject>> open = tool().multiEditVisuals;
  Ref<SceneObject> segment = tool().currentlyEditing;
  ASSERT_EQ(open.size(), 2u);
  tool().forceRightTrigger = true;
  Press(kCancel);
  for (auto& o : open) EXPECT_FALSE(o);
  EXPECT_FALSE(segment);
  EXPECT_FALSE(tool().currentlyEditingMulti);
  EXPECT_TRUE(tool().multiPoints.empty());
  EXPECT_TRUE(tool().forceRightTrigger);  // left standing by the cancel
  EXPECT_EQ(PairText(finished), "2 m");
  EXPECT_EQ(Chains(), Texts{"finished 2 m"});
}

TEST_F(ChainTest, ClearMultiTapesKeepsTheLastSegmentOfEachChain) {
  std::vector<Ref<SceneObject>> lastSegments;
  for (float z : {0.0f, 1.0f}) {
    PressAt({0, 1, z});
    PressAt({1, 1, z}, kGrip);
    PressAt({2, 1, z});
    lastSegments.push_back(tool().tapes.back());
  }
  ASSERT_EQ(tool().tapes.size(), 4u);
  std::vector<Ref<SceneObject>> finished = tool().allMultiEditVisuals;
  // Each of the two chains leaves its label and its first segment here. The last segments are held
  // only in tapes, so they outlive ClearMultiTapes and go with ClearTapes.
  ASSERT_EQ(finished.size(), 4u);
  ASSERT_TRUE(app->bindings.Call("OneDimension.ClearMultiTapes", {}));
  EXPECT_TRUE(tool().allMultiEditVisuals.empty());
  for (auto& o : finished) EXPECT_FALSE(o);
  for (auto& s : lastSegments) {
    ASSERT_TRUE(s);
    EXPECT_EQ(Labels(s.get()), (Texts{"1 m", "1 m"}));
  }
  EXPECT_TRUE(Chains().empty());
  tool().ClearTapes();
  for (auto& s : lastSegments) EXPECT_FALSE(s);
}

TEST_F(ChainTest, IgnoresCanClickButNotThePointer) {
  tool().canClick = false;
  PressAt({0, 1, 0});
  EXPECT_TRUE(tool().currentlyEditingMulti);
  PressAt({1, 1, 0}, kGrip);
  EXPECT_EQ(tool().tapes.size(), 2u);
  // While the pointer is shown, grip, trigger and cancel are all ignored, yet the open end keeps
  // following the tip. The second segment therefore reaches 1 m and the total 2 m.
  settings().SetDisplayingUIPointers(true);
  PressAt({1, 1, 1}, kGrip);
  PressAt({1, 1, 1}, kTrigger);
  PressAt({1, 1, 1}, kCancel);
  EXPECT_EQ(tool().tapes.size(), 2u);
  EXPECT_TRUE(tool().currentlyEditingMulti);
  EXPECT_EQ(Total(), "2 m");  // still stretched while the pointer is shown
  settings().SetDisplayingUIPointers(false);
  Press(kTrigger);
  EXPECT_FALSE(tool().currentlyEditingMulti);
}

TEST_F(ChainTest, ClearTapesDuringAChainSkipsTheStretch) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0}, kGrip);
  tool().ClearTapes();
  // The segment being stretched is gone but the chain is still open, so this frame must cope with
  // having no tape to stretch.
  MoveTo({1, 1, 1});
  EXPECT_TRUE(tool().currentlyEditingMulti);
  PressAt({1, 1, 2}, kGrip);  // the next segment starts as usual
  ASSERT_NE(editing(), nullptr);
  EXPECT_TRUE(Near(editing()->Position(), {1, 1, 2}));
  Press(kTrigger);
  EXPECT_FALSE(tool().currentlyEditingMulti);
}

TEST_F(ChainTest, DisablingDiscardsTheOpenChain) {
  PressAt({0, 1, 0});
  PressAt({1, 1, 0}, kGrip);
  MoveTo({1, 1, 1});
  // Held from before the call, to show that disabling destroys the objects and does not merely
  // forget them.
  std::vector<Ref<SceneObject>> open = tool().multiEditVisuals;
  Ref<SceneObject> segment = tool().currentlyEditing;
  tool().EnableMeasuring(false);
  for (auto& o : open) EXPECT_FALSE(o);
  EXPECT_FALSE(segment);
  EXPECT_FALSE(tool().currentlyEditingMulti);
  EXPECT_TRUE(tool().multiPoints.empty());
  EXPECT_TRUE(Chains().empty());
}

TEST_F(ChainTest, LabelFacesTheHeadHorizontally) {
  struct Case {
    Vec3 head;
    Vec3 end;
  };
  const Case cases[] = {
      {{0, 1.6f, -2}, {2, 1, 0}},   // head behind, segment to the right
      {{3, 0.2f, 1}, {1, 3, 0}},    // head low, segment rising
      {{-1, 2.5f, 4}, {0, 1, -2}},  // head ahead and high, segment going back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.head.x << " " << c.head.y << " " << c.head.z);
    // Set before the frames that turn the label, so that the label faces this case's head.
    e.headset().head.position = c.head;
    PressAt({0, 1, 0});
    MoveTo(c.end);
    SceneObject* l = label();
    const Vec3 toHead = c.head - l->Position();
    // Height is dropped before normalizing, so the label turns but never tilts. No case puts the
    // head straight above or below the label, where this direction would be zero.
    const Vec3 horizontal = Vec3(toHead.x, 0, toHead.z).Normalized();
    EXPECT_TRUE(Near(l->Forward(), horizontal));
    EXPECT_TRUE(Near(l->Up(), {0, 1, 0}));
    // Finishes the chain, so the next case's first press opens a new one.
    Press(kTrigger);
  }
}

}  // namespace
}  // namespace hs
