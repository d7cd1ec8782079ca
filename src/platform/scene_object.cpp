/*
 * Keeps a tree of objects, each owned by its parent or handed to the engine as a root, with local
 * poses and lazily derived world poses. A local setter marks the object and its descendants dirty;
 * the next world read runs UpdateWorld, which refreshes the ancestors first. World setters work
 * backwards to a local pose and store the given world value as it is. Changes stamp the object
 * with the current frame.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/engine.h"

namespace hs {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {
  changedFrame_ = engine.Time().frameCount;
}

SceneObject::~SceneObject() {
  // Children first, then components, so a component never outlives its object's subtree.
  children_.clear();
  components_.clear();
}

void SceneObject::MarkChanged() { changedFrame_ = engine_->Time().frameCount; }

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  AssignSiblingIndex();
  MarkChanged();
}

// Numbers are counted per name under one parent, so a renamed or moved object takes the next
// number of its name there.
void SceneObject::AssignSiblingIndex() {
  if (parent_) {
    siblingIndex_ = parent_->nextSiblingIndex_[name_]++;
  } else {
    engine_->AssignRootSiblingIndex(this);
  }
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  MarkChanged();
}

SceneObject* SceneObject::Find(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  components_.push_back(std::move(c));
  MarkChanged();
}

void SceneObject::AttachChild(std::unique_ptr<SceneObject> child) {
  // Set first, as AssignSiblingIndex counts under parent_. The cached world poses of the whole
  // subtree belong to its old place and are dropped below.
  child->parent_ = this;
  child->AssignSiblingIndex();
  child->worldDirty_ = true;
  child->InvalidateWorld();
  children_.push_back(std::move(child));
  MarkChanged();
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  // Recent children are the likeliest to go (ruler marks shrink from the end).
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i].get() == child) {
      // Moved out before the erase, which would otherwise destroy the child.
      std::unique_ptr<SceneObject> out = std::move(children_[i]);
      children_.erase(children_.begin() + static_cast<long>(i));
      out->parent_ = nullptr;
      MarkChanged();
      return out;
    }
  }
  return nullptr;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before detaching, while the old parent still counts. With keepWorld the new local pose is
  // worked out from these after attaching; the local scale is left as it is, so the world scale
  // can change.
  Vec3 wp = Position();
  Quat wr = Rotation();
  std::unique_ptr<SceneObject> self = engine_->DetachForReparent(this);
  if (!self) return;
  if (parent) {
    parent->AttachChild(std::move(self));
  } else {
    engine_->AttachRoot(std::move(self));
  }
  if (keepWorld) SetPose(wp, wr);
}

// A dirty object has only dirty descendants, so the walk can stop at one. This holds because a
// parent is brought up to date before its child's flag is cleared; new code that clears
// worldDirty_ must do the same.
void SceneObject::InvalidateWorld() {
  for (auto& c : children_) {
    if (!c->worldDirty_) {
      c->worldDirty_ = true;
      c->InvalidateWorld();
    }
  }
}

void SceneObject::UpdateWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    // Scale, then turn, then move: under an unturned parent at x = 10 with scale 2, a local x of 3
    // lands at 16.
    worldPosition_ = parent_->worldPosition_ +
                     parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Scale(parent_->worldScale_, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  worldDirty_ = true;
  InvalidateWorld();
  MarkChanged();
}

void SceneObject::SetLocalRotation(Quat q) {
  localRotation_ = q;
  worldDirty_ = true;
  InvalidateWorld();
  MarkChanged();
}

void SceneObject::SetLocalScale(Vec3 s) {
  localScale_ = s;
  worldDirty_ = true;
  InvalidateWorld();
  MarkChanged();
}

void SceneObject::SetLocalPose(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = q;
  worldDirty_ = true;
  InvalidateWorld();
  MarkChanged();
}

namespace {
// A parent scaled to zero on an axis cannot be undone there; the local value becomes 0 instead of
// infinite or NaN.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }
}  // namespace

void SceneObject::SetPosition(Vec3 p) {
  // Refreshes rotation and scale too and clears the dirty flag; otherwise the next read would
  // recompute and overwrite the exact position stored below.
  UpdateWorld();
  if (parent_) {
    parent_->UpdateWorld();
    // Undoes the steps of UpdateWorld in reverse: with an unturned parent at x = 10 and scale 2, a
    // target of 16 gives 6, then 3.
    Vec3 d = parent_->worldRotation_.Conjugate() * (p - parent_->worldPosition_);
    Vec3 s = parent_->worldScale_;
    localPosition_ = {SafeDiv(d.x, s.x), SafeDiv(d.y, s.y), SafeDiv(d.z, s.z)};
  } else {
    localPosition_ = p;
  }
  // Keep the exact world value the caller set; children derive from it.
  worldPosition_ = p;
  InvalidateWorld();
  MarkChanged();
}

void SceneObject::SetRotation(Quat q) {
  UpdateWorld();
  localRotation_ = parent_ ? (parent_->Rotation().Conjugate() * q).Normalized() : q;
  worldRotation_ = q;
  InvalidateWorld();
  MarkChanged();
}

void SceneObject::SetPose(Vec3 p, Quat q) {
  if (parent_) {
    parent_->UpdateWorld();
    const Quat& pr = parent_->worldRotation_;
    const Vec3& ps = parent_->worldScale_;
    if (pr.Identical(Quat::Identity()) && ps.Identical(Vec3::One())) {
      // The common case (marks under an unturned tape): no rotation to undo.
      localPosition_ = p - parent_->worldPosition_;
      localRotation_ = q;
    } else {
      Vec3 d = pr.Conjugate() * (p - parent_->worldPosition_);
      localPosition_ = {SafeDiv(d.x, ps.x), SafeDiv(d.y, ps.y), SafeDiv(d.z, ps.z)};
      localRotation_ = (pr.Conjugate() * q).Normalized();
    }
    // With the scale set here as well, all three world values are fresh, so this object needs no
    // UpdateWorld before its flag is cleared.
    worldScale_ = Scale(ps, localScale_);
  } else {
    localPosition_ = p;
    localRotation_ = q;
    worldScale_ = localScale_;
  }
  // Keep the exact world values the caller set; children derive from them.
  worldPosition_ = p;
  worldRotation_ = q;
  worldDirty_ = false;
  InvalidateWorld();
  MarkChanged();
}

void SceneObject::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - Position();
  if (d.IsZero()) return;  // nowhere to look: keep the rotation
  SetRotation(Quat::LookRotation(d, up));
}

void SceneObject::Rotate(Vec3 eulerDegrees) {
  SetLocalRotation((localRotation_ * Quat::Euler(eulerDegrees)).Normalized());
}

// The delta runs along the object's own turned axes but in world lengths, as scale is not applied.
void SceneObject::Translate(Vec3 delta) { SetPosition(Position() + Rotation() * delta); }

Vec3 SceneObject::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

}  // namespace hs
