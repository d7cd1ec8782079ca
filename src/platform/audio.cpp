#include "platform/audio.h"

#include <cmath>

#include "platform/engine.h"

namespace hs {

double AudioPlayer::Now() const { return engine().Time().timeAsDouble; }

void AudioPlayer::Play() {
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = Now();
  ++plays_;
  object().MarkChanged();
}

void AudioPlayer::Pause() {
  if (!IsPlaying()) return;
  pausedPosition_ = Time();
  paused_ = true;
  object().MarkChanged();
}

void AudioPlayer::UnPause() {
  if (!paused_) return;
  paused_ = false;
  startedAt_ = Now() - pausedPosition_;
  object().MarkChanged();
}

void AudioPlayer::Stop() {
  playing_ = false;
  paused_ = false;
  object().MarkChanged();
}

// Elapsed time as a float, like the clip length: frame times summed in double land a hair
// either side of a float length, and a clip is over in the frame that reaches its length.
float AudioPlayer::Elapsed() const { return static_cast<float>(Now() - startedAt_); }

bool AudioPlayer::IsPlaying() const {
  if (!playing_ || paused_ || !clip) return false;
  return loop || Elapsed() < clip->length;
}

float AudioPlayer::Time() const {
  if (!clip || !playing_) return 0;
  if (paused_) return static_cast<float>(pausedPosition_);
  float t = Elapsed();
  if (clip->length <= 0) return 0;
  if (loop) return std::fmod(t, clip->length);
  return t < clip->length ? t : 0.0f;
}

void AudioPlayer::Describe(Value& out) const {
  out.Set("clip", clip ? Value::String(clip->name) : Value::Null());
  out.Set("plays", Value::Int(plays_));
  out.Set("playing", Value::Bool(IsPlaying()));
}

}  // namespace hs
