// Background music from a fixed list of tracks: a random first track, then the list in order,
// from the last back to the first. A label shows whether music plays, the track's name and the
// elapsed and total time; a play/pause pair of buttons (one shown at a time) pauses and resumes,
// and the choice is stored in the `playMusic` option for the next start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/audio.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/reflection/fields.h"
#include "platform/core/scene_object.h"
#include "platform/core/sequence.h"

namespace hs {

class Settings;
class TextLabel;

// "{0:0}:{1:00}" of t seconds: whole minutes, a colon, whole seconds in two digits (127 s is
// "2:07", 59.9 s "0:59", 600 s "10:00"); the minutes and seconds go to `*minutes`, `*seconds`.
std::string FormatPlayTime(float t, int32_t* minutes, int32_t* seconds);

// What the player does, raised as it happens (for a host's report).
struct MusicEvent {
  enum class Kind {
    Playing,  // a track started or resumed
    Paused,
    Silent,   // the start with music switched off
  };
  Kind kind = Kind::Playing;
  std::string track;    // the current track's name (empty when silent)
  std::string elapsed;  // "0:41"
  std::string length;   // "1:36"
};

class MusicPlayer : public Component {
  HS_COMPONENT(MusicPlayer)
 public:
  void Start() override;

  // --- set in the scene ---
  Ref<SceneObject> playButton, pauseButton;  // exactly one is shown
  Ref<TextLabel> playerText;
  Ref<AudioPlayer> musicAudioSource;
  std::vector<std::shared_ptr<const AudioClip>> musicClips;  // the track list

  // --- state ---
  Ref<Settings> settings;  // Settings::Instance, taken before the first frame
  bool playing = true;     // the play/pause toggle
  bool waitingForTrackToEnd = false;
  int32_t musicClipsIndex = 0;
  std::string clipName;
  int32_t playingTimeMinutes = 0, playingTimeSeconds = 0;
  std::string playingTimeString;
  int32_t clipTimeMinutes = 0, clipTimeSeconds = 0;
  std::string clipTimeString;

  // --- operations (the play and pause buttons call PlayToggle) ---
  void PlayToggle();
  void Play();
  void Pause();
  void Stop();
  void PlayNext();

  Event<MusicEvent> musicEvents;

 private:
  // The track watch: refreshes the text every 0.01 s and moves on at the end of the track.
  Sequence WaitForTrackToEnd();
  void EndWatch();
  void RefreshElapsed();
  void SetText(const std::string& text);
  std::string TrackLine() const;  // "<name> <elapsed> / <length>"
  void Raise(MusicEvent::Kind kind);

  std::vector<std::string> musicClipNames() const;
  SequenceHandle watch_;
};

}  // namespace hs
