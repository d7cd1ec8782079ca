// Audio clips and players.
//
// A player's playback follows engine time: it keeps when it started and computes its position
// when asked, so a playing clip costs nothing per frame. It counts its plays, which the
// simulator reports.
#pragma once

#include <memory>
#include <string>

#include "platform/component.h"

namespace hs {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds
};

class AudioPlayer : public Component {
 public:
  const char* TypeName() const override { return "AudioPlayer"; }
  bool IsPlatformComponent() const override { return true; }
  void Describe(Value& out) const override;

  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  float volume = 1.0f;

  // Plays the clip from its start.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const;
  // Playback position in seconds.
  float Time() const;
  int Plays() const { return plays_; }

 private:
  double Now() const;
  float Elapsed() const;
  bool playing_ = false;  // started and not stopped or paused
  double startedAt_ = 0;  // engine time at which position 0 was (or would have been) played
  double pausedPosition_ = 0;
  bool paused_ = false;
  int plays_ = 0;
};

}  // namespace hs
