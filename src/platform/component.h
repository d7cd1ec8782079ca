// The base of every component: behaviour attached to a scene object.
//
// Call moments, in the order the engine runs them (see Engine::Step):
//   Awake        once, when the component is created (after the template that built it is wired)
//   Start        once, before the component's first frame
//   FixedUpdate  in every physics step
//   Update       every frame, while enabled on an active object
//   LateUpdate   every frame after every component's Update
//   OnDestroy    when the component's object is destroyed
// Only the moments a class overrides cost anything per frame: the engine lists a component in
// the per-frame lists only when its class declares that moment.
#pragma once

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/sequence.h"
#include "platform/value.h"

namespace hs {

class Engine;
class SceneObject;

class Component : public Entity {
 public:
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Engine& engine() const;

  bool enabled = true;

  // The class name as users and tests see it ("OneDimension").
  virtual const char* TypeName() const = 0;
  // Components of the engine layer (labels, renderers, audio players...) are described with
  // their objects; every other component is one of the system's components.
  virtual bool IsPlatformComponent() const { return false; }
  // Writes the fields a user or a test would inspect into `out` (an object value).
  virtual void Describe(Value& out) const {}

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

 private:
  friend class SceneObject;
  SceneObject* object_ = nullptr;
};

// Which per-frame moments a component class declares (bit flags).
enum MomentBits : unsigned {
  kMomentFixed = 1,
  kMomentUpdate = 2,
  kMomentLate = 4,
};

template <class T>
constexpr unsigned MomentsOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kMomentFixed;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kMomentUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kMomentLate;
  return m;
}

}  // namespace hs
