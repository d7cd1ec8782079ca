// Tips on surfaces in the whole scene: the measuring tips, the mark on the surface, and the
// tools measuring between tips that stand on the room.
#include <gtest/gtest.h>

#include "measure/length/box_room.h"
#include "measure/length/length_scene.h"
#include "measure/length/measure_points.h"
#include "platform/drawing/ui.h"
#include "ui/menu_script.h"
#include "ui/surface_tips_switch.h"

namespace hs {
namespace {

const Quat kWest = Quat::Euler(0, -90, 0);  // forward along -x
const Quat kEast = Quat::Euler(0, 90, 0);

class SurfaceTipsSceneTest : public LengthScene {
 protected:
  SurfaceTipsSceneTest() { e.room().Replace(BoxRoom().Contents()); }
  Vec3 Tip(Hand h) { return (h == Hand::Right ? app->rightTip : app->leftTip)->Position(); }
  void Aim(Hand h, Vec3 at, Quat rotation) {
    e.headset().Controller(h).pose = {at, rotation};
  }
  SceneObject* Mark() { return e.FindByPath("MeasurePoints/SurfaceMark"); }
  void TipsOnSurfaces(bool on) {
    Frame();
    settings().SetTipsOnSurfaces(on ? 1 : 0);
  }
};

TEST_F(SurfaceTipsSceneTest, WhileTheOptionIsOffTheTipsStayAtTheirSourcesAndNothingIsBuilt) {
  Frame();
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, kWest);
  Aim(Hand::Left, {-0.3f, 1.1f, 0.2f}, kEast);
  Frames(2);
  EXPECT_TRUE(Tip(Hand::Right).Identical({0.3f, 1.2f, 0.1f}));
  EXPECT_TRUE(Tip(Hand::Left).Identical({-0.3f, 1.1f, 0.2f}));
  EXPECT_EQ(Mark(), nullptr);
  EXPECT_FALSE(app->measurePoints->surfaceTip());
}

TEST_F(SurfaceTipsSceneTest, TheDominantTipStandsWhereItsRayMeetsTheRoomWithAMarkOnTheSurface) {
  TipsOnSurfaces(true);
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, kWest);
  Aim(Hand::Left, {-0.3f, 1.1f, 0.2f}, kEast);
  Frame();
  EXPECT_TRUE(Near(Tip(Hand::Right), {-2, 1.2f, 0.1f}));
  EXPECT_TRUE(Tip(Hand::Left).Identical({-0.3f, 1.1f, 0.2f}));  // the other hand's is as before
  ASSERT_NE(Mark(), nullptr);
  EXPECT_TRUE(Mark()->ActiveInHierarchy());
  EXPECT_TRUE(Near(Mark()->Position(), {-2, 1.2f, 0.1f}));
  EXPECT_TRUE(Near(Mark()->Rotation() * Vec3::Up(), {1, 0, 0}));  // along the normal, to the user

  // Straight up: the ceiling. From 30 m up, nothing within the ray's 10 m: the tip stays at its
  // source and the mark goes.
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, Quat::Euler(-90, 0, 0));
  Frame();
  EXPECT_TRUE(Near(Tip(Hand::Right), {0.3f, 2.5f, 0.1f}));
  Aim(Hand::Right, {0.3f, 30, 0.1f}, Quat::Euler(-90, 0, 0));
  Frame();
  EXPECT_TRUE(Tip(Hand::Right).Identical({0.3f, 30, 0.1f}));
  EXPECT_FALSE(Mark()->ActiveSelf());

  // Left-handed: the left ray places the left tip.
  settings().SetDominantHand(false);
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, kWest);
  Frame();
  EXPECT_TRUE(Near(Tip(Hand::Left), {2, 1.1f, 0.2f}));
  EXPECT_TRUE(Tip(Hand::Right).Identical({0.3f, 1.2f, 0.1f}));
  EXPECT_TRUE(Mark()->ActiveSelf());
}

TEST_F(SurfaceTipsSceneTest, TheRayLeavesFromThePointingPose) {
  TipsOnSurfaces(true);
  // The runtime's pointing pose: 10 cm up from the grip, turned 45° down.
  e.headset().Controller(Hand::Right).rayOffset = {{0, 0.1f, 0}, Quat::Euler(45, 0, 0)};
  Aim(Hand::Right, {0, 1.0f, 0}, Quat::Identity());
  Frame();
  EXPECT_TRUE(Near(Tip(Hand::Right), {0, 0, 1.1f}, 1e-4f));
}

TEST_F(SurfaceTipsSceneTest, APanelBeforeTheSurfaceKeepsTheTipAtTheController) {
  TipsOnSurfaces(true);
  SceneObject* board = e.CreateObject("Board");
  board->SetPose({-1, 1.2f, 0.1f}, Quat::Euler(0, 90, 0));  // facing the controller
  board->AddComponent<Panel>()->SetSize({1, 1});
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, kWest);
  Frames(2);
  EXPECT_TRUE(Tip(Hand::Right).Identical({0.3f, 1.2f, 0.1f}));
  e.Destroy(board);
  Frame();
  EXPECT_TRUE(Near(Tip(Hand::Right), {-2, 1.2f, 0.1f}));
}

// A tape from wall to wall reads the room's width; with grid snapping on, its ends stay on the
// walls and take the wall's grid.
TEST_F(SurfaceTipsSceneTest, ATapeFromWallToWallMeasuresTheRoom) {
  TipsOnSurfaces(true);
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, kWest);
  Press(kTrigger);
  Aim(Hand::Right, {0.3f, 1.2f, 0.1f}, kEast);
  Press(kTrigger);
  ASSERT_EQ(tool().tapes.size(), 1u);
  SceneObject* tape = tool().tapes[0].get();
  EXPECT_EQ(Labels(tape), (std::vector<std::string>{"4 m", "4 m"}));

  // A step of 0.3 m: the world's grid would put the tip 10 cm off the wall (at x = -2.1).
  settings().SetSnapToGrid(true);
  settings().SetSnapGridDistance(0.3f);
  Aim(Hand::Right, {0.3f, 1.17f, 0.41f}, kWest);
  Press(kTrigger);
  EXPECT_TRUE(Near(tool().tapes[1]->Position(), {-2, 1.2f, 0.3f}));
}

TEST_F(SurfaceTipsSceneTest, TheSwitchShowsAndSetsTheOption) {
  Frame();
  Slider* knob = app->surfaceTips->slider.get();
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->value(), 0);
  knob->SetValue(1);  // as a press on the track does
  EXPECT_EQ(settings().tipsOnSurfaces(), 1);
  std::string why;
  ASSERT_TRUE(app->bindings.Call("Settings.SetTipsOnSurfaces", {0}, &why)) << why;
  EXPECT_EQ(knob->value(), 0);
  ASSERT_TRUE(app->bindings.Call("Settings.SetTipsOnSurfaces", {7}, &why)) << why;
  EXPECT_EQ(settings().tipsOnSurfaces(), 1);  // any number but 0 is on
  EXPECT_EQ(knob->value(), 1);
}

// A later start on a store that holds the choice: on from the first frame, without an event, and
// the switch shows it when the settings page opens.
class StoredTipsOnSurfacesTest : public AppScene {
 protected:
  static std::unique_ptr<PrefStore> Stored() {
    auto store = LaterRunStore();
    store->SetInt("tipsOnSurfaces", 1);
    return store;
  }
  StoredTipsOnSurfacesTest() : AppScene(Stored()) {}
};

TEST_F(StoredTipsOnSurfacesTest, TheStoredChoiceHoldsFromTheStartAndTheSwitchShowsIt) {
  EXPECT_EQ(settings().tipsOnSurfaces(), 1);
  Frame();
  app->menu->ToggleSettings();
  Frames(2);
  EXPECT_EQ(app->surfaceTips->slider->value(), 1);
  settings().SetTipsOnSurfaces(0);
  EXPECT_EQ(e.Store().GetInt("tipsOnSurfaces"), 0);
  EXPECT_EQ(app->surfaceTips->slider->value(), 0);
}

}  // namespace
}  // namespace hs
