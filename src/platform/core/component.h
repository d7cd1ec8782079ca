// The base of every component: behaviour attached to a scene object.
//
// Call moments, in the order the engine runs them (see Engine::Step):
//   Awake        once, when the component is created (after the template that built it is wired)
//   Start        once, before the component's first frame
//   FixedUpdate  in every physics step
//   Update       every frame, while enabled on an active object
//   LateUpdate   every frame after every component's Update
//   OnDestroy    when the component's object is destroyed
// Only the moments a class overrides cost anything: the engine queues a component for its
// creation call, its first-frame call and the per-frame lists only when its class declares
// those moments.
//
// Every component class declares its fields and operations once (see fields.h): the one list
// serves the descriptions (the simulator's dumps, a renderer's mirror) and the binding registry.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/maths/math.h"
#include "platform/core/sequence.h"
#include "platform/reflection/value.h"

namespace hs {

class Engine;
class SceneObject;
struct ClassInfo;

// Whether a shown property keeps its value: exactly, bit for bit where the type's own equality
// is approximate (vectors).
template <class V, class A>
bool SameShown(const V& a, const A& b) {
  if constexpr (std::is_same_v<V, Vec3>) {
    return a.Identical(b);
  } else {
    return a == b;
  }
}
template <class T>
class ClassBuilder;

class Component : public Entity {
 public:
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Engine& engine() const;

  bool enabled = true;

  // What the class declares about itself (see HS_COMPONENT in fields.h).
  virtual const ClassInfo& Class() const = 0;
  // The class name as users and tests see it ("OneDimension").
  const char* TypeName() const;
  // Engine-layer components (labels, renderers, audio players...) are described with their
  // objects; every other component is one of the system's components.
  bool IsPlatformComponent() const;
  // The declared fields as members (name, then value) of the object being written into `out`.
  void Describe(ValueSink& out) const;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  // Runs `s` at once up to its first wait; the sequence ends with this component at the latest.
  SequenceHandle StartSequence(Sequence s);
  void StopSequence(SequenceHandle h);

  // Engine bookkeeping.
  bool started_ = false;
  bool awoken_ = false;
  unsigned moments_ = 0;

 protected:
  // Records that what this component shows on its object changed (for the change journal).
  void Touch() const;
  // Sets a shown property: when the value differs, stores it and records the change.
  template <class V, class A>
  void SetShown(V& field, A&& value) {
    if (SameShown(field, value)) return;
    field = std::forward<A>(value);
    Touch();
  }

 private:
  friend class SceneObject;
  SceneObject* object_ = nullptr;
};

// Which moments a component class declares (bit flags).
enum MomentBits : unsigned {
  kMomentFixed = 1,
  kMomentUpdate = 2,
  kMomentLate = 4,
  kMomentStart = 8,
  kMomentAwake = 16,
  kMomentsPerFrame = kMomentFixed | kMomentUpdate | kMomentLate,
};

template <class T>
constexpr unsigned MomentsOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kMomentFixed;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kMomentUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kMomentLate;
  if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kMomentStart;
  if constexpr (!std::is_same_v<decltype(&T::Awake), void (Component::*)()>) m |= kMomentAwake;
  return m;
}

}  // namespace hs
