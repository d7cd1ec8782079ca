/*
 * Logs object changes and turns the part after a reader's position into a change set. Taking reads
 * from that position, then moves the reader and the epoch to the end and trims what no open reader
 * still needs. Positions count from the journal's start, so erasing old entries leaves them valid.
 */
#include "platform/core/journal.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/scene_object.h"

namespace hs {

ChangeJournal::~ChangeJournal() {
  // A reader that outlives the journal then takes empty sets and skips detaching.
  for (JournalReader* r : readers_) r->journal_ = nullptr;
}

void ChangeJournal::Append(SceneObject& obj, uint8_t flags) {
  const Token p = obj.journalPos_;
  // An entry before the epoch may already have been taken, so flags added there could be missed; a
  // new entry is made instead.
  if (p != kNone && p >= epoch_) {
    entries_[static_cast<size_t>(p - base_)].flags |= flags;
    return;
  }
  obj.journalPos_ = Now();
  entries_.push_back(Entry{obj.Id(), flags});
}

ChangeSet ChangeJournal::Since(Token token) const {
  ChangeSet out;
  if (token < base_) token = base_;
  const size_t from = static_cast<size_t>(token - base_);
  auto classify = [&out](ObjectId id, uint8_t f) {
    const bool created = f & kJournalCreated, destroyed = f & kJournalDestroyed;
    if (created && destroyed) return;
    if (destroyed) {
      out.destroyed.push_back(id);
    } else if (created) {
      out.created.push_back(id);
    } else {
      if (f & kJournalMoved) out.moved.push_back(id);
      if (f & kJournalChanged) out.changed.push_back(id);
    }
  };
  if (token >= epoch_) {
    // One epoch: every object has at most one entry.
    for (size_t i = from; i < entries_.size(); ++i) classify(entries_[i].id, entries_[i].flags);
    return out;
  }
  // Several epochs: an object may have an entry in each; merge them in first-seen order.
  std::unordered_map<uint64_t, size_t> seen;
  std::vector<Entry> merged;
  for (size_t i = from; i < entries_.size(); ++i) {
    auto [it, fresh] = seen.emplace(entries_[i].id.Key(), merged.size());
    if (fresh) {
      merged.push_back(entries_[i]);
    } else {
      // Created in one epoch and destroyed in a later one cancel out only once their flags are
      // joined.
      merged[it->second].flags |= entries_[i].flags;
    }
  }
  for (const Entry& e : merged) classify(e.id, e.flags);
  return out;
}

void ChangeJournal::Attach(JournalReader* r) {
  readers_.push_back(r);
  r->position_ = Now();
  epoch_ = Now();
}

void ChangeJournal::Detach(JournalReader* r) {
  readers_.erase(std::remove(readers_.begin(), readers_.end(), r), readers_.end());
  Trim();
}

void ChangeJournal::Advance(JournalReader* r) {
  r->position_ = Now();
  epoch_ = Now();
  Trim();
}

void ChangeJournal::Trim() {
  if (readers_.empty()) {
    // Positions do not restart at 0, so those still stored in objects stay below the epoch and are
    // not taken for live entries.
    base_ = Now();
    epoch_ = base_;
    entries_.clear();
    return;
  }
  Token oldest = Now();
  for (const JournalReader* r : readers_) oldest = std::min(oldest, r->position_);
  // Of 100 entries, 49 droppable ones stay for now, but 50 go.
  const size_t drop = static_cast<size_t>(oldest - base_);
  // Dropped in batches, so that a reader taking every frame costs no shifting per frame.
  if (drop == 0 || (drop < 4096 && drop * 2 < entries_.size())) return;
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<long>(drop));
  base_ = oldest;
}

JournalReader::JournalReader(ChangeJournal& journal) : journal_(&journal) { journal.Attach(this); }

JournalReader::~JournalReader() {
  if (journal_) journal_->Detach(this);
}

ChangeSet JournalReader::Take() {
  if (!journal_) return {};
  ChangeSet out = journal_->Since(position_);
  journal_->Advance(this);
  return out;
}

}  // namespace hs
