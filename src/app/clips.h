// Every clip the scene plays besides the tape's tick, in one table: the tutorial's eight voice
// clips, each with the section it belongs to, and the music tracks.
//
// The scene builds its clips, its tutorial sections and its track list from this table, and a
// build script that makes the sound files reads it through `handspan-sim clips` (one JSON object
// a line: kind, name, text, length). A voice clip says its section's text; its length, which is
// how long its step plays it, is the spoken text plus a pause of at most 0.4 s (the build measures
// the speech and fails when the two part). A track's text says what it sounds like.
#pragma once

#include <vector>

#include "platform/reflection/value.h"

namespace hs {

enum class ClipKind { Voice, Music };

struct ClipSpec {
  ClipKind kind;
  const char* name;      // a track's name is what the music player shows
  const char* title;     // a voice clip: its section's heading; a track: empty
  const char* text;      // a voice clip: what it says and its section shows; a track: its sound
  float length;          // seconds
  const char* waitsFor;  // a voice clip: what its step waits for once it is over; else empty
};

// The whole table: the voice clips of steps 0 to 7 in order, then the tracks.
const std::vector<ClipSpec>& Clips();
// The voice clips in step order, and the tracks in list order.
std::vector<const ClipSpec*> VoiceClips();
std::vector<const ClipSpec*> MusicTracks();
// The table as the clips listing shows it: {"kind": "voice" or "music", "name", "text",
// "length"} for each clip, in table order.
Value ClipsView();

}  // namespace hs
