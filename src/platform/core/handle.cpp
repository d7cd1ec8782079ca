/*
 * Entities take a slot of the shared table when built, the last freed one first, and give it back
 * when destroyed.
 */
#include "platform/core/handle.h"

namespace hs {

Entity::Entity() {
  auto& free = detail::g_freeSlots;
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(detail::g_slotEntities.size());
    detail::g_slotEntities.push_back(nullptr);
    detail::g_slotGenerations.push_back(0);
  }
  uint32_t& gen = detail::g_slotGenerations[slot_];
  if (++gen == 0) gen = 1;  // generation 0 means "never set"
  detail::g_slotEntities[slot_] = this;
  gen_ = gen;
}

Entity::~Entity() {
  detail::g_slotEntities[slot_] = nullptr;
  uint32_t& gen = detail::g_slotGenerations[slot_];
  // A slot first used at generation 1 idles at 2 and is reused at 3.
  if (++gen == 0) gen = 1;
  detail::g_freeSlots.push_back(slot_);
}

}  // namespace hs
