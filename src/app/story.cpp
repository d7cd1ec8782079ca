// The lines that tell the first run and the music as a user follows them, from the events the
// options hub, the tutorial and the music player raise.
#include <memory>

#include "app/app.h"
#include "app/clips.h"
#include "audio/music_player.h"
#include "settings/settings.h"
#include "tutorial/tutorial.h"

namespace hs {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a step added
// without a line.
std::string StartupLine(StartupStep s) {
  switch (s) {
    case StartupStep::DisclaimerShown: return "disclaimer shown";
    case StartupStep::DisclaimerHidden: return "disclaimer hidden";
    case StartupStep::ConnectionWarningShown: return "connection warning shown";
    case StartupStep::ConnectionWarningHidden: return "connection warning hidden";
    case StartupStep::TutorialStarted: return "first-run notices over: the tutorial starts";
    case StartupStep::HeadsetPanelHidden: return "headset panel hidden";
    case StartupStep::ToolsReleased:
      return "tools released: hand menu shown, the tape and area tools take clicks";
    case StartupStep::TutorialPanelHidden: return "tutorial panel hidden";
  }
  // Reached only with a value that is none of the cases above; the line is then empty.
  return {};
}

// Uses the tutorial step as an index into the voice clips, so the clips' order must follow the
// steps. With five clips, steps 0 to 4 have a voice, and -1 or 5 gives null. The returned pointer
// outlives the local vector because it points at the clip, not into the vector.
const ClipSpec* VoiceOf(int32_t step) {
  const std::vector<const ClipSpec*> voices = VoiceClips();
  return step >= 0 && static_cast<size_t>(step) < voices.size() ? voices[static_cast<size_t>(step)]
                                                                 : nullptr;
}

std::string TutorialLine(const TutorialEvent& e) {
  const std::string step = "tutorial step " + std::to_string(e.step);
  const ClipSpec* voice = VoiceOf(e.step);
  switch (e.kind) {
    case TutorialEvent::Kind::Step:
      return step + (voice ? std::string(": ") + voice->title : std::string());
    case TutorialEvent::Kind::VoiceOver:
      // An empty waitsFor means that the clip waits for nothing. The test reads its first
      // character, so a clip without a wait needs an empty string, not null.
      return step + ": voice over" +
             (voice && *voice->waitsFor ? std::string(", waits for ") + voice->waitsFor
                                        : std::string());
    case TutorialEvent::Kind::AreaPointCounted:
      return "tutorial counts area point " + std::to_string(e.count);
    case TutorialEvent::Kind::Completed:
      return "tutorial complete (stored): the tape and area tools take clicks";
    case TutorialEvent::Kind::ModeRestored:
      return "tutorial over: measuring mode \"" + e.mode + "\" again";
    case TutorialEvent::Kind::HandMenuShown: return "hand menu shown";
    // Borrows the startup text so that the same event reads alike from either source.
    case TutorialEvent::Kind::HeadsetPanelHidden: return StartupLine(StartupStep::HeadsetPanelHidden);
  }
  return {};
}

// Track "A" at "0:05" of "3:10" gives "music playing: A 0:05 / 3:10"; the silent line leaves the
// track out.
std::string MusicLine(const MusicEvent& e) {
  const std::string track = e.track + " " + e.elapsed + " / " + e.length;
  switch (e.kind) {
    case MusicEvent::Kind::Playing: return "music playing: " + track;
    case MusicEvent::Kind::Paused: return "music paused: " + track;
    case MusicEvent::Kind::Silent: return "music off: no music playing";
  }
  return {};
}

}  // namespace

// Attaches to the sources that exist at the time of the call; one created later stays unheard.
// Each source's callback keeps its own copy of the listener, so the caller may drop the function,
// but whatever it captured by reference must live as long as events can arrive.
void App::OnStory(const std::function<void(const std::string&)>& listener) {
  if (Settings* s = settings.get())
    s->startupEvents.AddListener([listener](StartupStep step) { listener(StartupLine(step)); });
  if (Tutorial* t = tutorial.get())
    t->tutorialEvents.AddListener(
        [listener](const TutorialEvent& e) { listener(TutorialLine(e)); });
  if (MusicPlayer* m = music.get())
    m->musicEvents.AddListener([listener](const MusicEvent& e) { listener(MusicLine(e)); });
}

}  // namespace hs
