// A scene object: a name, an active flag, a transform under a parent, components and children.
//
// World position and rotation are derived from the local ones and the parent's, cached and
// invalidated on change; they can also be set directly. Every change of what the object shows
// is recorded in the engine's change journal, so a renderer mirrors only what changed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/journal.h"
#include "platform/maths/math.h"
#include "platform/core/small_vector.h"

namespace hs {

class Engine;

class SceneObject;
// Children and components: most objects have one or two, kept without a heap block.
using ChildList = SmallVector<std::unique_ptr<SceneObject>, 2>;
using ComponentList = SmallVector<std::unique_ptr<Component>, 2>;

namespace detail {
void RegisterComponent(Engine& e, Component* c, unsigned moments);

// How many children of one name a parent (or the scene's roots) has had: kept only for names
// that arrived more than once or whose only child left, so most objects keep none. The engine
// keeps them beside the objects.
struct SiblingCounter {
  std::string name;
  int next;
};
using SiblingCounters = std::vector<SiblingCounter>;
}  // namespace detail

class SceneObject : public Entity {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  Engine& engine() const { return *engine_; }
  ObjectId Id() const { return {HandleSlot(), HandleGeneration()}; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  // Index among siblings of the same name, in order of arrival; never reused.
  int SiblingIndex() const { return siblingIndex_; }
  // "A/B/C": names joined with "/", with "[i]" for the second and later siblings of a name.
  std::string Path() const;

  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // A rigid object's subtree moves as one with it: what lies below keeps its local poses while
  // the object moves, so a renderer may draw the subtree in one group that takes the object's
  // pose (a tape's ruler marks under the object that carries the tape's start and direction).
  bool Rigid() const { return rigid_; }
  void SetRigid(bool rigid);

  SceneObject* Parent() const { return parent_; }
  const ChildList& Children() const { return children_; }
  // Direct child by name (the first one), or nullptr.
  SceneObject* Find(std::string_view name) const;
  // Moves this object under `parent` (nullptr: a root). With keepWorld, the world pose stays.
  void SetParent(SceneObject* parent, bool keepWorld = true);

  // --- transform, local ---
  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalPose(Vec3 p, Quat q);

  // --- transform, world ---
  Vec3 Position() const { UpdateWorld(); return worldPosition_; }
  Quat Rotation() const { UpdateWorld(); return worldRotation_; }
  Vec3 LossyScale() const { UpdateWorld(); return worldScale_; }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetPose(Vec3 p, Quat q) {
    // The common case of many marks under one unturned parent, inline: the parent is clean,
    // unturned and unscaled, and the descendants are stale already.
    if (parent_ && !parent_->worldDirty_ && parent_->PlainWorld() &&
        (childrenDirty_ || children_.empty())) {
      PoseUnderPlainParent(p, q);
      parent_->childrenDirty_ = false;
      return;
    }
    SetPoseSlow(p, q);
  }
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  // Turns the forward axis towards `target` (world position), up as close as possible to `up`.
  void LookAt(Vec3 target, Vec3 up = Vec3::Up());
  // Turns by Euler angles about the object's own axes.
  void Rotate(Vec3 eulerDegrees);
  // Moves along the object's own axes.
  void Translate(Vec3 delta);
  Vec3 TransformPoint(Vec3 local) const;

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    detail::RegisterComponent(*engine_, raw, MomentsOf<T>());
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // This object or a descendant, depth first; with activeOnly, inactive objects are skipped.
  template <class T>
  T* GetComponentInChildren(bool activeOnly = true) const {
    if (activeOnly && !active_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (T* t = ch->GetComponentInChildren<T>(activeOnly)) return t;
    return nullptr;
  }
  const ComponentList& Components() const { return components_; }

  // Records a change of what this object shows (flags of JournalFlag) in the change journal. A
  // move is a change of the object's own pose under its parent: what lies below moves with it
  // and is not recorded.
  // The engine layer's setters call it; a component that changes what its object shows in a
  // way no setter sees calls it too.
  void Touch(uint8_t flags);
  // Records this object and every descendant (a change that the whole subtree shows).
  void TouchSubtree(uint8_t flags);

 private:
  friend class Engine;
  friend class ChangeJournal;
  void AttachComponent(std::unique_ptr<Component> c);
  void AttachChild(std::unique_ptr<SceneObject> child);
  std::unique_ptr<SceneObject> DetachChild(SceneObject* child);
  // Marks the world pose of every descendant stale (they moved with this object; the journal
  // records only this one).
  void InvalidateChildren();
  // Records the move of a pose setter and invalidates the descendants, unless the setter
  // changed neither the local pose nor the world pose kept (a pose set again as it was).
  void Moved(bool changed) {
    if (!changed) return;
    Touch(kJournalMoved);
    InvalidateChildren();
  }
  void UpdateWorld() const {
    if (worldDirty_) RecomputeWorld();
  }
  void RecomputeWorld() const;
  void SetPoseSlow(Vec3 p, Quat q);
  // SetPose for a clean and plain parent whose descendants are stale already (see SetPose).
  void PoseUnderPlainParent(Vec3 p, Quat q) {
    Touch(kJournalMoved);
    localPosition_ = p - parent_->worldPosition_;
    localRotation_ = q;
    worldScale_ = localScale_;
    KeepWorld(p, q);
  }
  // Keeps the exact world values a caller set (children derive from them).
  void KeepWorld(Vec3 p, Quat q) {
    worldPosition_ = p;
    worldRotation_ = q;
    worldDirty_ = false;
    plainKnown_ = false;
  }
  // Whether the (clean) world rotation is the identity and the world scale one, so that a
  // child's local pose is its world pose less this position.
  bool PlainWorld() const {
    if (!plainKnown_) {
      plain_ = worldRotation_.Identical(Quat::Identity()) && worldScale_.Identical(Vec3::One());
      plainKnown_ = true;
    }
    return plain_;
  }

  // What a move reads and writes lies together, first.
  Engine* engine_;
  SceneObject* parent_ = nullptr;
  mutable bool worldDirty_ = true;
  // Every child's world pose is stale already, so invalidating them again is nothing to do.
  bool childrenDirty_ = false;
  mutable bool plainKnown_ = false;
  mutable bool plain_ = false;
  bool active_ = true;
  bool rigid_ = false;
  bool destroying_ = false;   // engine bookkeeping: being destroyed
  bool hasCounters_ = false;  // the engine keeps sibling counters for this object's children
  int siblingIndex_ = 0;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::One();

  std::string name_;
  ChildList children_;
  ComponentList components_;
  ChangeJournal::Token journalPos_ = ChangeJournal::kNone;  // this object's latest journal entry
};

}  // namespace hs
