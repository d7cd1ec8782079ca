// Panel faders and head-following panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/drawing/ui.h"
#include "ui/canvas_fader_script.h"
#include "ui/follow_camera_in_front.h"

namespace hs {
namespace {

// A fader on a panel group, with the frames in which its completion event was raised.
struct FaderScene {
  Engine e;
  PanelGroup* group = nullptr;
  CanvasFaderScript* fader = nullptr;
  std::vector<int> completions;
  int frame = 0;

  explicit FaderScene(eFadeType type, float duration = 1, bool startOnCreation = false,
                      bool withGroup = true) {
    Engine::BuildScope scope(e);
    SceneObject* o = e.CreateObject("Notice");
    if (withGroup) group = o->AddComponent<PanelGroup>();
    fader = o->AddComponent<CanvasFaderScript>();
    fader->_canvasGroup = group;
    fader->fadeType = type;
    fader->fadingDuration = duration;
    fader->_startFadeOnCreation = startOnCreation;
    fader->onCompleteEvent.AddListener([this] { completions.push_back(frame); });
  }
  void Frames(int n, double dt = 0.125) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      e.Step(dt);
    }
  }
};

// A full sweep takes the duration written before StartFading, whatever it was at creation, and
// the event comes in the frames past 0.95 up to the end.
TEST(CanvasFaderTest, FadeInRaisesItsCompletionFromPastTheThresholdToTheEnd) {
  struct Case {
    float duration;
    int lastFrame;
    std::vector<int> completions;
  };
  for (const Case& c : {Case{2, 16, {16}}, Case{4, 32, {31, 32}}}) {
    SCOPED_TRACE(c.duration);
    FaderScene s(eFadeType::fade_in, 1);
    EXPECT_EQ(s.fader->_alpha, 0.0f);
    s.fader->fadingDuration = c.duration;
    s.fader->StartFading();
    s.Frames(c.lastFrame - 1);
    EXPECT_TRUE(s.fader->_isFading);
    EXPECT_LT(s.group->alpha(), 1.0f);
    s.Frames(1);
    EXPECT_FALSE(s.fader->_isFading);
    EXPECT_EQ(s.group->alpha(), 1.0f);
    s.Frames(5);
    EXPECT_EQ(s.completions, c.completions);
  }
}

TEST(CanvasFaderTest, FadeOutAlreadyAtZeroEndsNextFrameRaisingOnce) {
  FaderScene s(eFadeType::fade_out, 2);
  s.fader->_alpha = 0;
  s.fader->StartFading();
  s.Frames(1);
  EXPECT_FALSE(s.fader->_isFading);
  EXPECT_EQ(s.fader->_alpha, -0.0625f);  // not clamped
  s.Frames(3);
  EXPECT_EQ(s.completions, (std::vector<int>{1}));
}

// A fade continues from the current opacity, also when the direction is written mid-fade.
TEST(CanvasFaderTest, AFadeTurnsBackFromWhereItIs) {
  FaderScene s(eFadeType::fade_in, 2);
  s.fader->StartFading();
  s.Frames(8);
  EXPECT_EQ(s.group->alpha(), 0.5f);
  s.fader->fadeType = eFadeType::fade_out;
  s.Frames(1);
  EXPECT_EQ(s.group->alpha(), 0.4375f);
  s.Frames(6);
  EXPECT_TRUE(s.fader->_isFading);
  EXPECT_EQ(s.group->alpha(), 0.0625f);
  EXPECT_TRUE(s.completions.empty());
  s.Frames(1);
  EXPECT_FALSE(s.fader->_isFading);
  EXPECT_EQ(s.group->alpha(), 0.0f);
  EXPECT_EQ(s.completions, (std::vector<int>{16}));
}

TEST(CanvasFaderTest, CreationSetsTheStartingOpacityAndReportsAMissingGroup) {
  FaderScene out(eFadeType::fade_out, 0.5f, true);
  EXPECT_EQ(out.group->alpha(), 1.0f);
  EXPECT_TRUE(out.fader->_isFading);
  EXPECT_EQ(out.fader->fadeSpeed, 2.0f);
  out.Frames(4);
  EXPECT_EQ(out.group->alpha(), 0.0f);

  FaderScene in(eFadeType::fade_in, 0, true);  // no duration: the speed stays 1
  EXPECT_EQ(in.group->alpha(), 0.0f);
  EXPECT_EQ(in.fader->fadeSpeed, 1.0f);

  FaderScene bare(eFadeType::fade_in, 1, false, false);
  const auto& lines = bare.e.device().log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "[warning] CanvasFadeScript: please add a Canvas Group to the Canvas"),
            1);
  bare.fader->StartFading();
  bare.Frames(9);
  EXPECT_FALSE(bare.fader->_isFading);
}

// --- following the head ---

TEST(FollowCameraInFrontTest, SettlesInFrontOfAStillHeadWithoutOvershooting) {
  Engine e;
  SceneObject* camera = e.CreateObject("CenterEyeAnchor");
  camera->SetPose({0, 1.6f, 0}, Quat::Euler(0, 30, 0));
  SceneObject* panel = e.CreateObject("Notice");
  panel->SetPosition({2, 0.5f, -1});
  auto* follow = panel->AddComponent<FollowCameraInFront>();
  follow->FirstPersonCamera = camera;
  follow->distanceToHead = 1.5f;

  const Vec3 target = camera->TransformPoint({0, 0, 1.5f});
  const Vec3 start = panel->Position();
  float distance = Distance(start, target);
  for (int i = 0; i < 72 * 6; ++i) {
    e.Step(1.0 / 72);
    const Vec3 p = panel->Position();
    ASSERT_LE(Dot(target - start, p - target), 0.0f) << "passed the target in frame " << i;
    ASSERT_LE(Distance(p, target), distance) << "frame " << i;
    distance = Distance(p, target);
    // Read face on: the panel's forward axis points from the head through the panel.
    ASSERT_GT(Dot(panel->Forward(), (p - camera->Position()).Normalized()), 0.9999f);
  }
  EXPECT_LT(distance, 1e-4f);

  // The head moves; frames of very different lengths never carry the panel past its target.
  camera->SetPosition({0, 1.6f, 3});
  const Vec3 moved = camera->TransformPoint({0, 0, 1.5f});
  const Vec3 from = panel->Position();
  for (double dt : {1.0 / 72, 0.3, 1.0 / 90, 0.7, 0.05, 2.0, 1.0, 3.0, 5.0, 5.0, 5.0}) {
    e.Step(dt);
    ASSERT_LE(Dot(moved - from, panel->Position() - moved), 0.0f) << "a frame of " << dt << " s";
  }
  EXPECT_LT(Distance(panel->Position(), moved), 1e-3f);

  // Moving fast towards a target that jumps to just ahead of it: the step that would carry it
  // past stops on the target, at rest.
  camera->SetPose({0, 0, 0}, Quat::Identity());
  panel->SetPosition({0, 0, -20});
  follow->velocity = Vec3::Zero();
  for (int i = 0; i < 20; ++i) e.Step(1.0 / 72);
  ASSERT_GT(follow->velocity.z, 5.0f);
  const float z = panel->Position().z;
  camera->SetPosition({0, 0, z + 0.01f - 1.5f});
  const Vec3 ahead = camera->TransformPoint({0, 0, 1.5f});
  e.Step(1.0 / 72);
  EXPECT_TRUE(panel->Position().Identical(ahead));
  EXPECT_TRUE(follow->velocity.Identical(Vec3::Zero()));
}

}  // namespace
}  // namespace hs
