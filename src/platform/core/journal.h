// The change journal: which scene objects were created, moved, changed or destroyed since a
// reader last looked, so that a renderer mirrors the scene at a cost proportional to what
// changed, never to the size of the scene.
//
// Every change to what an object shows goes through a setter that records the object here,
// whenever it happens: in a frame step, between frames (a binding called by the host) or at the
// end of a frame. A reader (`JournalReader`) describes the whole scene once when it opens, then
// takes the change set of each frame:
//   created    objects that are new since the last take (describe them in full);
//   moved      objects whose own pose changed: their local position, rotation or scale under
//              their parent (or their world pose, set directly). What lies below a moved
//              object moved with it and is not listed for it: a reader that wants world poses
//              carries the move down the subtree itself;
//   changed    objects of which something else that a description shows changed (its path,
//              its active state, a component added, a label's text, a renderer's colour...);
//   destroyed  objects that the reader knew and that are gone now.
// An object created and destroyed between two takes appears in none of the lists. An object can
// be both moved and changed.
//
// While no reader is open nothing is recorded, so an engine without a renderer pays one branch
// per change. Entries are kept only as far back as the oldest open reader needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hs {

class SceneObject;

// A stable name for an object: its handle slot and the generation of that slot. Two objects
// never share an id, even when one reuses the other's slot.
struct ObjectId {
  uint32_t slot = 0;
  uint32_t gen = 0;
  explicit operator bool() const { return gen != 0; }
  friend bool operator==(ObjectId a, ObjectId b) { return a.slot == b.slot && a.gen == b.gen; }
  friend bool operator!=(ObjectId a, ObjectId b) { return !(a == b); }
  uint64_t Key() const { return (static_cast<uint64_t>(gen) << 32) | slot; }
};

enum JournalFlag : uint8_t {
  kJournalCreated = 1,
  kJournalMoved = 2,
  kJournalChanged = 4,
  kJournalDestroyed = 8,
};

struct ChangeSet {
  std::vector<ObjectId> created;
  std::vector<ObjectId> moved;
  std::vector<ObjectId> changed;
  std::vector<ObjectId> destroyed;
  bool Empty() const {
    return created.empty() && moved.empty() && changed.empty() && destroyed.empty();
  }
};

class JournalReader;

class ChangeJournal {
 public:
  // A position in the journal: what was recorded before it is known to whoever holds it.
  using Token = uint64_t;
  static constexpr uint64_t kNone = ~uint64_t{0};

  ChangeJournal() = default;
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;
  ~ChangeJournal();

  // Whether any reader is open (otherwise nothing is recorded).
  bool Recording() const { return !readers_.empty(); }
  // The position after everything recorded so far.
  Token Now() const { return base_ + entries_.size(); }
  // The oldest token that `Since` still answers for (the position of the oldest open reader).
  Token Oldest() const { return base_; }
  // What changed after `token` (which must lie between Oldest() and Now()), in the order the
  // objects were first recorded. Costs time in proportion to the entries after the token.
  ChangeSet Since(Token token) const;

  // Records a change of `obj` (flags of JournalFlag).
  void Record(SceneObject& obj, uint8_t flags) {
    if (!readers_.empty()) Append(obj, flags);
  }
  // Entries kept right now (for tests and measurements).
  size_t Kept() const { return entries_.size(); }

 private:
  friend class JournalReader;
  struct Entry {
    ObjectId id;
    uint8_t flags;
  };
  void Append(SceneObject& obj, uint8_t flags);
  void Attach(JournalReader* r);
  void Detach(JournalReader* r);
  void Advance(JournalReader* r);
  void Trim();

  std::vector<Entry> entries_;  // entries_[i] lies at position base_ + i
  Token base_ = 0;
  // Entries at or after this position are newer than every token handed out, so a further
  // change of an object recorded there can be added to its entry instead of a new one.
  Token epoch_ = 0;
  std::vector<JournalReader*> readers_;
};

// One mirror's view of the journal. Opening it starts recording; the reader first describes the
// whole scene itself, then takes the changes of each frame.
class JournalReader {
 public:
  explicit JournalReader(ChangeJournal& journal);
  ~JournalReader();
  JournalReader(const JournalReader&) = delete;
  JournalReader& operator=(const JournalReader&) = delete;

  // The changes since the reader opened or last took, and moves on past them.
  ChangeSet Take();
  ChangeJournal::Token Position() const { return position_; }

 private:
  friend class ChangeJournal;
  ChangeJournal* journal_;
  ChangeJournal::Token position_;
};

}  // namespace hs
