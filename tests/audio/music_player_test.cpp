// The music player in the real scene, with short tracks of its own where the order matters: the
// time format, the track order from a random start, pause and resume, the silent start, and the
// stored choice across runs.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "first_run_scene.h"
#include "later_run.h"

namespace hs {
namespace {

struct TimeCase {
  float seconds;
  const char* text;
  int32_t minutes, wholeSeconds;
};

class MusicTimeFormatTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(MusicTimeFormatTest, MinutesColonTwoDigitSeconds) {
  int32_t m = -1, s = -1;
  EXPECT_EQ(FormatPlayTime(GetParam().seconds, &m, &s), GetParam().text);
  EXPECT_EQ(m, GetParam().minutes);
  EXPECT_EQ(s, GetParam().wholeSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    Music, MusicTimeFormatTest,
    ::testing::Values(TimeCase{0, "0:00", 0, 0}, TimeCase{127, "2:07", 2, 7},
                      TimeCase{59.9f, "0:59", 0, 59}, TimeCase{600, "10:00", 10, 0},
                      TimeCase{3599.5f, "59:59", 59, 59},
                      // The float just below a whole minute is not a minute yet.
                      TimeCase{59.999996f, "0:59", 0, 59}, TimeCase{119.99999f, "1:59", 1, 59}),
    [](const ::testing::TestParamInfo<TimeCase>& i) { return "Case" + std::to_string(i.index); });

std::shared_ptr<const AudioClip> Track(const char* name, float length) {
  return std::make_shared<AudioClip>(AudioClip{name, length});
}

// The real scene of a later run, its track list replaced before the player's first frame.
struct MusicScene : FirstRunScene {
  explicit MusicScene(std::vector<std::shared_ptr<const AudioClip>> tracks,
                      std::unique_ptr<PrefStore> store = LaterRunStore(), uint32_t seed = 12345)
      : FirstRunScene(std::move(store)) {
    e.SeedRandom(seed);
    music().musicClips = std::move(tracks);
    Frame();
  }
  std::string Text() { return music().playerText->text(); }
  AudioPlayer& Audio() { return *music().musicAudioSource; }
  bool PlayShown() { return music().playButton->ActiveSelf(); }
  bool PauseShown() { return music().pauseButton->ActiveSelf(); }
  // The tracks started, in order ("music playing: A 0:00 / 0:01" gives "A").
  std::vector<std::string> Started() const {
    std::vector<std::string> out;
    for (const auto& [t, line] : story)
      if (line.rfind("music playing: ", 0) == 0)
        out.push_back(line.substr(15, line.find(' ', 15) - 15));
    return out;
  }
};

// From a random first track the list plays in order, from the last back to the first, each
// track for its length.
TEST(MusicPlayerTest, TracksFollowInListOrderFromTheRandomFirstOne) {
  std::set<int> firsts;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    MusicScene s({Track("A", 1), Track("B", 2), Track("C", 0.5f)}, LaterRunStore(), seed);
    const int first = s.music().musicClipsIndex;
    firsts.insert(first);
    s.RunFor(7);
    const std::vector<std::string> names = {"A", "B", "C"};
    const std::vector<std::string> started = s.Started();
    ASSERT_GE(started.size(), 5u);
    for (size_t i = 0; i < started.size(); ++i)
      EXPECT_EQ(started[i], names[(static_cast<size_t>(first) + i) % 3]) << "track " << i;
    // Each starts when the one before has played its length (to within a frame).
    const float lengths[] = {1, 2, 0.5f};
    std::vector<double> at;
    for (const auto& [t, line] : s.story)
      if (line.rfind("music playing: ", 0) == 0) at.push_back(t);
    for (size_t i = 1; i < at.size(); ++i)
      EXPECT_NEAR(at[i] - at[i - 1], lengths[(static_cast<size_t>(first) + i - 1) % 3],
                  FirstRunScene::kFrame + 1e-9);
  }
  EXPECT_EQ(firsts.size(), 3u) << "every track can come first";
}

// While a track plays its text follows the playback time from frame to frame: the watch
// refreshes it every 0.01 s, more often than a frame comes. (Resumed within a second, so that
// the refreshes do not fall on the whole seconds by chance.)
TEST(MusicPlayerTest, ThePlayingTextFollowsEveryFrame) {
  MusicScene s({Track("Long", 70)});
  s.RunFor(0.7);
  s.music().PlayToggle();
  s.Frame();
  s.music().PlayToggle();
  for (int i = 0; i < 3 * 64; ++i) {
    s.Frame();
    ASSERT_EQ(s.Text(), "Currently Playing\nLong " + FormatPlayTime(s.Audio().Time(), nullptr, nullptr) +
                            " / 1:10")
        << "at " << s.Now();
  }
}

TEST(MusicPlayerTest, ASingleTrackPlaysAgainFromItsStart) {
  MusicScene s({Track("Only", 1)});
  EXPECT_EQ(s.Audio().Plays(), 1);
  s.RunFor(1.5);
  EXPECT_EQ(s.Audio().Plays(), 2);
  EXPECT_NEAR(s.Audio().Time(), 0.5, 0.02);
  EXPECT_EQ(s.Started(), (std::vector<std::string>{"Only", "Only"}));
}

// A pause holds the position and shows the time last refreshed; play resumes from there. Each
// toggle swaps the buttons and stores the choice.
TEST(MusicPlayerTest, PauseAndPlayResumeWhereTheTrackWas) {
  MusicScene s({Track("Long", 70)});
  s.RunFor(61.5);
  EXPECT_EQ(s.Text(), "Currently Playing\nLong 1:01 / 1:10");
  EXPECT_TRUE(s.PauseShown());
  EXPECT_FALSE(s.PlayShown());
  s.music().PlayToggle();
  EXPECT_EQ(s.Text(), "Paused\nLong 1:01 / 1:10");
  EXPECT_FALSE(s.music().waitingForTrackToEnd);
  EXPECT_TRUE(s.PlayShown());
  EXPECT_FALSE(s.PauseShown());
  EXPECT_FALSE(s.settings().playMusic());
  EXPECT_EQ(s.store->GetInt("playMusic"), 0);
  const float paused = s.Audio().Time();
  s.RunFor(20);
  EXPECT_EQ(s.Audio().Time(), paused);
  EXPECT_EQ(s.Text(), "Paused\nLong 1:01 / 1:10");
  s.music().PlayToggle();
  EXPECT_EQ(s.Audio().Time(), paused);
  EXPECT_EQ(s.Audio().Plays(), 1) << "resumed, not started again";
  EXPECT_TRUE(s.PauseShown());
  EXPECT_EQ(s.store->GetInt("playMusic"), 1);
  s.RunFor(1);
  EXPECT_EQ(s.Text(), "Currently Playing\nLong 1:02 / 1:10");
  // The track ends after its whole length has played, pauses not counted.
  s.RunFor(70 - paused - 1 - 0.1);
  EXPECT_EQ(s.Started().size(), 2u) << "resumed once";
  s.RunFor(0.2);
  EXPECT_EQ(s.Started().size(), 3u) << "then started again at its end";
}

// A start with music switched off shows the play button; the first toggle plays the track
// chosen at start, from its beginning.
TEST(MusicPlayerTest, ASilentStartPlaysTheChosenTrackAtTheFirstToggle) {
  auto store = LaterRunStore();
  store->SetInt("firstStart", 1);
  store->SetInt("playMusic", 0);
  MusicScene s({Track("A", 5), Track("B", 5), Track("C", 5)}, std::move(store));
  EXPECT_EQ(s.Text(), "No music playing");
  EXPECT_TRUE(s.PlayShown());
  EXPECT_FALSE(s.PauseShown());
  EXPECT_FALSE(s.Audio().IsPlaying());
  EXPECT_EQ(s.TimeOf("music off"), FirstRunScene::kFrame);
  const int chosen = s.music().musicClipsIndex;
  s.RunFor(2);
  s.music().PlayToggle();
  EXPECT_TRUE(s.Audio().IsPlaying());
  EXPECT_EQ(s.Audio().Time(), 0);
  EXPECT_EQ(s.music().musicClipsIndex, chosen);
  EXPECT_EQ(s.Text(), std::string("Currently Playing\n") + "ABC"[chosen] + " 0:00 / 0:05");
}

// The choice holds for the next run: paused, the next start is silent; played again, the one
// after plays.
TEST(MusicPlayerTest, TheStoredChoiceHoldsAcrossRuns) {
  auto copy = [](const PrefStore& from) {
    auto to = std::make_unique<MemoryPrefStore>();
    for (const auto& [k, v] : from.Values()) to->Set(k, v);
    return to;
  };
  std::unique_ptr<MemoryPrefStore> store = LaterRunStore();
  for (bool playing : {true, false, true}) {
    SCOPED_TRACE(playing ? "a run that plays" : "a silent run");
    FirstRunScene s(std::move(store));
    s.Frame();
    EXPECT_EQ(s.music().musicAudioSource->IsPlaying(), playing);
    EXPECT_EQ(s.music().pauseButton->ActiveSelf(), playing);
    s.RunFor(1);
    s.music().PlayToggle();
    EXPECT_EQ(s.music().musicAudioSource->IsPlaying(), !playing);
    store = copy(*s.store);
  }
}

// Tracks without a length move on once a frame, never round and round within one; an empty
// list stays silent.
TEST(MusicPlayerTest, TracksWithoutLengthOrNoTracksDoNotHang) {
  MusicScene s({Track("Empty", 0), Track("Void", 0)});
  s.RunFor(0.5);
  const size_t frames = static_cast<size_t>(0.5 / FirstRunScene::kFrame);
  EXPECT_LE(s.Started().size(), frames + 2);
  EXPECT_GE(s.Started().size(), frames / 2);

  MusicScene none({});
  EXPECT_EQ(none.Text(), "No music playing");
  none.music().PlayToggle();
  none.music().PlayToggle();
  none.RunFor(1);
  EXPECT_FALSE(none.Audio().IsPlaying());
}

}  // namespace
}  // namespace hs
