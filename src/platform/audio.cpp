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

bool AudioPlayer::IsPlaying() const {
  if (!playing_ || paused_ || !clip) return false;
  return loop || Now() - startedAt_ < clip->length;
}

float AudioPlayer::Time() const {
  if (!clip || !playing_) return 0;
  if (paused_) return static_cast<float>(pausedPosition_);
  double t = Now() - startedAt_;
  if (clip->length <= 0) return 0;
  if (loop) return static_cast<float>(std::fmod(t, static_cast<double>(clip->length)));
  return t < clip->length ? static_cast<float>(t) : 0.0f;
}

void AudioPlayer::Describe(Value& out) const {
  out.Set("clip", clip ? Value::String(clip->name) : Value::Null());
  out.Set("plays", Value::Int(plays_));
  out.Set("playing", Value::Bool(IsPlaying()));
}

}  // namespace hs
