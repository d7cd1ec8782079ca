/*
 * Works out where a clip stands from clock readings. Play notes a start time, and Elapsed measures
 * from it on the engine clock until FollowHost supplies the host's own figure, which then takes
 * over until the next Play. Pause stores the position and UnPause resumes from it; state,
 * IsPlaying and Time are answered on demand from these.
 */
#include "platform/services/audio.h"

#include <cmath>

#include "platform/core/engine.h"

namespace hs {

HS_DEFINE_COMPONENT(AudioPlayer)
void AudioPlayer::Declare(ClassBuilder<AudioPlayer>& c) {
  c.Shows("audio")
      .Field("clip", &Self::clipName)
      .HS_FIELD(loop)
      .HS_FIELD(volume)
      .HS_FIELD(state)
      .Field("plays", &Self::Plays);
}

void AudioPlayer::SetClip(std::shared_ptr<const AudioClip> c) { SetShown(clip_, std::move(c)); }

void AudioPlayer::SetLoop(bool b) { SetShown(loop_, b); }

void AudioPlayer::SetVolume(float v) { SetShown(volume_, v); }

const char* AudioPlayer::state() const {
  if (!playing_) return "stopped";
  return paused_ ? "paused" : "playing";
}

double AudioPlayer::Now() const { return engine().Time().timeAsDouble; }

void AudioPlayer::Play() {
  if (!clip_) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = Now();
  followsHost_ = false;
  ++plays_;
  Touch();
}

void AudioPlayer::Pause() {
  if (!IsPlaying()) return;
  // Read before paused_ is set, as Time returns pausedPosition_ from then on.
  pausedPosition_ = Time();
  paused_ = true;
  Touch();
}

void AudioPlayer::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // Moves the start so that the pause does not count: paused at 3 s and resumed at 20, the start
  // becomes 17, and at 21 the position is 4.
  startedAt_ = Now() - pausedPosition_;
  // When the host is followed, its figure stands at the same point until the next report.
  hostElapsed_ = static_cast<float>(pausedPosition_);
  Touch();
}

void AudioPlayer::Stop() {
  playing_ = false;
  paused_ = false;
  Touch();
}

// Elapsed time as a float, like the clip length: frame times summed in double land a hair
// either side of a float length, and a clip is over in the frame that reaches its length.
float AudioPlayer::Elapsed() const {
  if (followsHost_) return paused_ ? static_cast<float>(pausedPosition_) : hostElapsed_;
  return static_cast<float>(Now() - startedAt_);
}

void AudioPlayer::FollowHost(float elapsed) {
  if (!playing_ || paused_ || !std::isfinite(elapsed) || elapsed < 0) return;
  followsHost_ = true;
  hostElapsed_ = elapsed;
}

bool AudioPlayer::IsPlaying() const {
  if (!playing_ || paused_ || !clip_) return false;
  return loop_ || Elapsed() < clip_->length;
}

float AudioPlayer::Time() const {
  if (!clip_ || !playing_) return 0;
  if (paused_) return static_cast<float>(pausedPosition_);
  float t = Elapsed();
  // Keeps fmod from a zero divisor, which would give NaN. When looping, 6 s into a 2.5 s clip is
  // position 1.
  if (clip_->length <= 0) return 0;
  if (loop_) return std::fmod(t, clip_->length);
  return t < clip_->length ? t : 0.0f;
}

}  // namespace hs
