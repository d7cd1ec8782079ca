/*
 * Gives each entity a slot, reusing freed ones first, and a generation that advances at birth and
 * at death, so a generation remembered from an earlier occupant stops matching.
 */
#include "platform/handle.h"

namespace hs {

Entity::Entity() {
  auto& slots = detail::g_slots;
  auto& free = detail::g_freeSlots;
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  detail::Slot& s = slots[slot_];
  if (++s.gen == 0) s.gen = 1;  // generation 0 means "never set"
  s.entity = this;
  gen_ = s.gen;
}

Entity::~Entity() {
  detail::Slot& s = detail::g_slots[slot_];
  s.entity = nullptr;
  if (++s.gen == 0) s.gen = 1;
  detail::g_freeSlots.push_back(slot_);
}

}  // namespace hs
