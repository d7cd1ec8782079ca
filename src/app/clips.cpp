/*
 * Holds one constant table of clips and answers every other question from it: the two lists filter
 * it by kind, and the listing turns each row into an object. The lists hand out pointers into the
 * table, not copies. The first-run panels take a voice clip's place in its list as its section
 * number, so row order matters as much as content.
 */
#include "app/clips.h"

namespace hs {

// Built on the first call and unchanged afterwards, so references to it and pointers into its rows
// hold until static destruction at exit. Inserting a voice row before the third shifts the later
// sections, while the first-run panels still put Continue on section 2 and Done on section 7.
const std::vector<ClipSpec>& Clips() {
  static const std::vector<ClipSpec> table = {
      {ClipKind::Voice, "tutorial-0-offer", "Welcome to Handspan",
       "Would you like a short tour of the tools? Press Start tour to begin, or Skip tour to "
       "start measuring right away.",
       7.0f, "a button: Start tour or Skip tour"},
      {ClipKind::Voice, "tutorial-1-skipped", "Tour skipped",
       "The tour is skipped, and every tool is ready. Turn the wrist of your menu hand to open "
       "the menu and choose what to measure.",
       7.4f, ""},
      {ClipKind::Voice, "tutorial-2-menu-hand", "Your menu hand",
       "The menu rides on your other hand. Turn that wrist, palm up, to open it. Choose the hand "
       "you measure with, then press Continue on this panel.",
       9.3f, "the Continue button"},
      {ClipKind::Voice, "tutorial-3-tape", "Measure a length",
       "Hold your measuring hand where a length begins and pull the trigger. A tape stretches "
       "from there to your hand.",
       6.7f, "the trigger"},
      {ClipKind::Voice, "tutorial-4-fix", "Fix the tape",
       "Move your hand to where the length ends and pull the trigger again. The tape stays in "
       "the room, showing its length.",
       7.1f, "the trigger"},
      {ClipKind::Voice, "tutorial-5-area-tool", "The area tool",
       "The area tool is on now. Hold your hand on the first corner of a surface and pull the "
       "trigger.",
       5.8f, "the trigger"},
      {ClipKind::Voice, "tutorial-6-area-points", "Add the corners",
       "Move to each next corner and press the grip to add it. Add at least two corners, then "
       "pull the trigger to close the area.",
       7.6f, "two grip presses, then the trigger"},
      {ClipKind::Voice, "tutorial-7-end", "Well done",
       "That is the whole tour. Open the menu to choose tapes, chains, areas or angles, and "
       "remember that every measurement is an estimate. Press Done to close this panel.",
       10.6f, ""},
      {ClipKind::Music, "Measured Steps", "", "slow chords in C major over a soft beat, 80 beats a minute", 96.0f,
       ""},
      {ClipKind::Music, "Chalk Lines", "", "a plucked line over a low drone in A minor", 118.0f,
       ""},
      {ClipKind::Music, "Quiet Room", "", "soft pads in F major, no beat", 84.0f, ""},
  };
  return table;
}

namespace {
std::vector<const ClipSpec*> OfKind(ClipKind kind) {
  std::vector<const ClipSpec*> out;
  // The loop variable must stay a reference: with a copy, the stored address would dangle after
  // each pass.
  for (const ClipSpec& c : Clips())
    if (c.kind == kind) out.push_back(&c);
  return out;
}
}  // namespace

std::vector<const ClipSpec*> VoiceClips() { return OfKind(ClipKind::Voice); }
std::vector<const ClipSpec*> MusicTracks() { return OfKind(ClipKind::Music); }

Value ClipsView() {
  Value list = Value::Array();
  for (const ClipSpec& c : Clips()) {
    Value v = Value::Object();
    // Whatever is not Voice is listed as "music", so a third kind would need its own case here.
    v.Set("kind", Value::String(c.kind == ClipKind::Voice ? "voice" : "music"));
    v.Set("name", Value::String(c.name));
    v.Set("text", Value::String(c.text));
    v.Set("length", Value::Float(c.length));
    list.Push(std::move(v));
  }
  return list;
}

}  // namespace hs
