// Checked references to scene objects and components.
//
// Every object and component owns a slot in one table; a `Ref<T>` names the slot and the
// generation it was made with. Destroying the target bumps the generation, so every reference
// that still names it reads as none from then on. A reference never dangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace hs {

class Entity;

namespace detail {
// One table for the process, as two arrays (the entity of each slot and its generation, 12 bytes
// a slot); everything runs on the main thread. Slot 0 is never used. The table never shrinks.
inline std::vector<Entity*> g_slotEntities(1);
inline std::vector<uint32_t> g_slotGenerations(1);
inline std::vector<uint32_t> g_freeSlots;
}  // namespace detail

class Entity {
 public:
  Entity();
  virtual ~Entity();
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  uint32_t HandleSlot() const { return slot_; }
  uint32_t HandleGeneration() const { return gen_; }
  // Resolves a (slot, generation) pair; nullptr once the entity is gone.
  static Entity* Resolve(uint32_t slot, uint32_t gen) {
    if (slot >= detail::g_slotGenerations.size() || gen == 0) return nullptr;
    return detail::g_slotGenerations[slot] == gen ? detail::g_slotEntities[slot] : nullptr;
  }

 private:
  uint32_t slot_;
  uint32_t gen_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit by design, like a pointer
    if (p) {
      slot_ = p->HandleSlot();
      gen_ = p->HandleGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

  T* get() const {
    if (gen_ == 0) return nullptr;
    // A reference that was set names a slot that exists: the table never shrinks.
    return detail::g_slotGenerations[slot_] == gen_
               ? static_cast<T*>(detail::g_slotEntities[slot_])
               : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Whether this reference was ever set (even if its target is gone now).
  bool WasSet() const { return gen_ != 0; }
  void Reset() { slot_ = gen_ = 0; }
  // Whether both name the same target, alive or not.
  bool SameTarget(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace hs
