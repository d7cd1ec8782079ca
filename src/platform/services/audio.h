// Audio clips and players.
//
// A player's playback follows engine time: it keeps when it started and computes its position
// when asked, so a playing clip costs nothing per frame. It counts its plays, which the
// simulator reports.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/reflection/fields.h"

namespace hs {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds
};

// Its description carries what was asked of it (clip, loop, volume, plays, whether it was
// started or paused), not the playback position, which moves with time alone.
class AudioPlayer : public Component {
  HS_COMPONENT(AudioPlayer)
 public:
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<const AudioClip> c);
  bool loop() const { return loop_; }
  void SetLoop(bool b);
  float volume() const { return volume_; }
  void SetVolume(float v);

  // Plays the clip from its start.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const;
  // Paused, and not stopped since: Play would start the clip again, UnPause resumes it.
  bool IsPaused() const { return playing_ && paused_; }
  // Playback position in seconds.
  float Time() const;
  // For a host that plays the clip itself: how far its playback has got since the clip was
  // started (unwrapped when looping; pauses not counted). From then until the next Play the
  // position follows the host's playback instead of engine time, so what the app shows and
  // waits for is what is heard.
  void FollowHost(float elapsed);
  int Plays() const { return plays_; }

 private:
  const char* clipName() const { return clip_ ? clip_->name.c_str() : nullptr; }
  // "stopped", "playing" (started and not paused, though the clip may have ended) or "paused".
  const char* state() const;
  double Now() const;
  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float Elapsed() const;
  bool playing_ = false;  // started and not stopped or paused
  double startedAt_ = 0;  // engine time at which position 0 was (or would have been) played
  double pausedPosition_ = 0;
  bool paused_ = false;
  int plays_ = 0;
  bool followsHost_ = false;
  float hostElapsed_ = 0;
};

}  // namespace hs
