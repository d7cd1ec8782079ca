#include "platform/handle.h"

#include <vector>

namespace hs {
namespace {

struct Slot {
  Entity* entity = nullptr;
  uint32_t gen = 0;
};

// One table for the process; everything runs on the main thread.
std::vector<Slot>& Slots() {
  static std::vector<Slot> slots(1);  // slot 0 is never used
  return slots;
}
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}

}  // namespace

Entity::Entity() {
  auto& slots = Slots();
  auto& free = FreeSlots();
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  Slot& s = slots[slot_];
  if (++s.gen == 0) s.gen = 1;  // generation 0 means "never set"
  s.entity = this;
  gen_ = s.gen;
}

Entity::~Entity() {
  Slot& s = Slots()[slot_];
  s.entity = nullptr;
  if (++s.gen == 0) s.gen = 1;
  FreeSlots().push_back(slot_);
}

Entity* Entity::Resolve(uint32_t slot, uint32_t gen) {
  auto& slots = Slots();
  if (slot >= slots.size()) return nullptr;
  const Slot& s = slots[slot];
  return s.gen == gen ? s.entity : nullptr;
}

}  // namespace hs
