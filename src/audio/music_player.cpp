/*
 * Plays a list of tracks one after another on a single audio source and keeps a label in step with
 * it. Start picks a track and either calls Play or shows the silent state. Play starts or resumes
 * the clip and launches WaitForTrackToEnd, which refreshes the text until the source stops and
 * then calls PlayNext, which leads back to Play. Pause and Stop end that watch, so that it cannot
 * take a halted source for a finished track. After Start, only PlayToggle changes the buttons and
 * the stored option.
 */
#include "audio/music_player.h"

#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/drawing/visuals.h"
#include "settings/settings.h"

namespace hs {

namespace {

// How often a playing track's text is refreshed.
constexpr double kRefresh = 0.01;

void Show(const Ref<SceneObject>& o, bool shown) {
  if (SceneObject* obj = o.get()) obj->SetActive(shown);
}

}  // namespace

// In double precision: a float just below a whole minute stays below it after the division, so
// the seconds never come out negative.
std::string FormatPlayTime(float t, int32_t* minutes, int32_t* seconds) {
  const double whole = std::floor(static_cast<double>(t) / 60.0);
  const auto m = static_cast<int32_t>(whole);
  const auto s = static_cast<int32_t>(std::floor(static_cast<double>(t) - whole * 60.0));
  // Either pointer may be null when the caller wants only the text.
  if (minutes) *minutes = m;
  if (seconds) *seconds = s;
  // Enough for two 32-bit numbers of at most 11 characters each, the colon and the terminator.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>(m), static_cast<int>(s));
  return buf;
}

void MusicPlayer::Start() {
  settings = Settings::Instance;
  AudioPlayer* audio = musicAudioSource.get();
  if (!musicClips.empty()) {
    // The result indexes the list directly, so the upper bound must be exclusive.
    musicClipsIndex = engine().RandomRange(0, static_cast<int>(musicClips.size()));
    if (audio) {
      audio->SetClip(musicClips[static_cast<size_t>(musicClipsIndex)]);
      // The watch knows the end of a track by the source no longer playing; a looping source would
      // never get there.
      audio->SetLoop(false);
    }
  } else {
    Log("MusicPlayer: no music tracks; the player stays silent");
  }
  const Settings* s = settings.get();
  // Without settings the music plays, as if the option were on.
  if (!s || s->playMusic()) {
    Play();  // the buttons keep the scene's state, which shows the pause button
    return;
  }
  SetText("No music playing");
  // The clip is already on the source, so the first PlayToggle finds false here and only has to
  // call Play.
  playing = false;
  Show(playButton, true);
  Show(pauseButton, false);
  Raise(MusicEvent::Kind::Silent);
}

void MusicPlayer::SetText(const std::string& text) {
  if (TextLabel* l = playerText.get()) l->SetText(text);
}

std::string MusicPlayer::TrackLine() const {
  return clipName + " " + playingTimeString + " / " + clipTimeString;
}

void MusicPlayer::RefreshElapsed() {
  const AudioPlayer* audio = musicAudioSource.get();
  playingTimeString =
      FormatPlayTime(audio ? audio->Time() : 0, &playingTimeMinutes, &playingTimeSeconds);
}

// Sends the time strings as they stand, so Play fills them in before it raises; Pause sends those
// last refreshed.
void MusicPlayer::Raise(MusicEvent::Kind kind) {
  musicEvents.Invoke({kind, kind == MusicEvent::Kind::Silent ? std::string() : clipName,
                      playingTimeString, clipTimeString});
}

void MusicPlayer::Play() {
  AudioPlayer* audio = musicAudioSource.get();
  if (!audio || !audio->clip()) {
    SetText("No music playing");  // an empty track list: nothing to play
    return;
  }
  if (audio->IsPaused()) {
    audio->UnPause();
  } else {
    audio->Play();
  }
  clipName = audio->clip()->name;
  RefreshElapsed();
  clipTimeString = FormatPlayTime(audio->clip()->length, &clipTimeMinutes, &clipTimeSeconds);
  SetText("Currently Playing\n" + TrackLine());
  Raise(MusicEvent::Kind::Playing);
  // `watch_` holds one handle: an older watch has to be stopped before the handle is overwritten,
  // or EndWatch could no longer reach it.
  EndWatch();  // at most one watch
  watch_ = StartSequence(WaitForTrackToEnd());
}

Sequence MusicPlayer::WaitForTrackToEnd() {
  waitingForTrackToEnd = true;
  const uint64_t startFrame = engine().Time().frameCount;
  for (;;) {
    // Looked up anew on each round, since the source may go away during a wait; a lost source
    // counts as a finished track.
    const AudioPlayer* audio = musicAudioSource.get();
    if (!audio || !audio->IsPlaying()) {
      // A track with no length is over as soon as it starts: it moves on at the next frame, so
      // that a list of such tracks cannot go round within one frame.
      if (engine().Time().frameCount == startFrame) {
        co_await NextFrame();
        continue;
      }
      if (waitingForTrackToEnd) {
        // Cleared before PlayNext, because Stop and Play both call EndWatch: with the flag still
        // set, it would stop the very sequence that is running here.
        waitingForTrackToEnd = false;
        PlayNext();
      }
      co_return;
    }
    RefreshElapsed();
    SetText("Currently Playing\n" + TrackLine());
    co_await WaitSeconds(kRefresh);
  }
}

void MusicPlayer::EndWatch() {
  if (!waitingForTrackToEnd) return;
  waitingForTrackToEnd = false;
  StopSequence(watch_);
}

void MusicPlayer::Pause() {
  EndWatch();
  SetText("Paused\n" + TrackLine());  // the elapsed time as last refreshed
  if (AudioPlayer* audio = musicAudioSource.get()) audio->Pause();
  Raise(MusicEvent::Kind::Paused);
}

// Leaves `playing`, the buttons and the option alone and raises no event, so PlayNext can use it
// between tracks.
void MusicPlayer::Stop() {
  EndWatch();
  SetText("No Music Playing");
  if (AudioPlayer* audio = musicAudioSource.get()) audio->Stop();
}

void MusicPlayer::PlayNext() {
  Stop();
  if (musicClips.empty()) return;
  ++musicClipsIndex;
  // With three tracks, index 2 becomes 3 and wraps to 0; a single track wraps to itself and plays
  // again.
  if (musicClipsIndex >= static_cast<int32_t>(musicClips.size())) musicClipsIndex = 0;
  if (AudioPlayer* audio = musicAudioSource.get())
    audio->SetClip(musicClips[static_cast<size_t>(musicClipsIndex)]);
  Play();
}

void MusicPlayer::PlayToggle() {
  const bool was = playing;
  playing = !was;
  if (was) {
    Pause();
  } else {
    Play();
  }
  Show(playButton, !playing);
  Show(pauseButton, playing);
  if (Settings* s = settings.get()) s->SetPlayMusic(playing);
}

std::vector<std::string> MusicPlayer::musicClipNames() const {
  std::vector<std::string> names;
  // A null clip gives an empty name, so that the names keep the same indices as `musicClips`.
  for (const auto& c : musicClips) names.push_back(c ? c->name : std::string());
  return names;
}

HS_DEFINE_COMPONENT(MusicPlayer)
void MusicPlayer::Declare(ClassBuilder<MusicPlayer>& c) {
  c.HS_FIELD(playButton)
      .HS_FIELD(pauseButton)
      .HS_FIELD(playerText)
      .HS_FIELD(musicAudioSource)
      .Field("musicClips", &Self::musicClipNames)
      .HS_FIELD(settings)
      .HS_FIELD(playing)
      .HS_FIELD(waitingForTrackToEnd)
      .HS_FIELD(musicClipsIndex)
      .HS_FIELD(clipName)
      .HS_FIELD(playingTimeMinutes)
      .HS_FIELD(playingTimeSeconds)
      .HS_FIELD(playingTimeString)
      .HS_FIELD(clipTimeMinutes)
      .HS_FIELD(clipTimeSeconds)
      .HS_FIELD(clipTimeString);
  c.HS_OP(PlayToggle).HS_OP(Play).HS_OP(Pause).HS_OP(Stop).HS_OP(PlayNext);
}

}  // namespace hs
