/*
 * Keeps a tree of objects whose world poses are computed lazily from local ones. Local setters
 * mark the world pose stale and a later read recomputes it through the parents, while world
 * setters solve for the local pose and cache the exact world values given. Two flags carry this:
 * `worldDirty_` on an object and `childrenDirty_` on its parent, which must be cleared whenever a
 * child becomes clean. Changes go to the engine's journal, and same-name sibling numbering is left
 * to the engine.
 */
#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace hs {


SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {
  // No parent is set yet; AttachChild records the placement later.
  engine.journal().Record(*this, kJournalCreated);
}

SceneObject::~SceneObject() {
  // Children first, then components, so a component never outlives its object's subtree.
  children_.clear();
  components_.clear();
  if (hasCounters_) engine_->DropCounters(this);
}

void SceneObject::Touch(uint8_t flags) { engine_->journal().Record(*this, flags); }

void SceneObject::TouchSubtree(uint8_t flags) {
  Touch(flags);
  for (auto& c : children_) c->TouchSubtree(flags);
}

// Collects names from this object up to the root, then emits them in reverse. A second child B
// holding C under A gives "A/B[1]/C"; index 0 gets no suffix.
std::string SceneObject::Path() const {
  const SceneObject* chain[64];
  size_t depth = 0;
  std::vector<const SceneObject*> deep;  // only for trees deeper than 64
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (depth < 64) {
      chain[depth++] = o;
    } else {
      deep.push_back(o);
    }
  }
  std::string out;
  auto add = [&out](const SceneObject* o) {
    if (!out.empty()) out += '/';
    out += o->name_;
    if (o->siblingIndex_ > 0) {
      out += '[';
      out += std::to_string(o->siblingIndex_);
      out += ']';
    }
  };
  // `deep` holds the ancestors nearest the root, so it is written before `chain`.
  for (size_t i = deep.size(); i-- > 0;) add(deep[i]);
  for (size_t i = depth; i-- > 0;) add(chain[i]);
  return out;
}

void SceneObject::SetName(std::string name) {
  if (name == name_) return;
  // Leave under the old name and index before either is overwritten; the arrival below then sees
  // the new name.
  engine_->LeaveSiblings(parent_, name_, siblingIndex_);
  name_ = std::move(name);
  siblingIndex_ = engine_->ArriveAmongSiblings(parent_, this);
  TouchSubtree(kJournalChanged);  // the paths below change too
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void SceneObject::SetRigid(bool rigid) {
  if (rigid == rigid_) return;
  rigid_ = rigid;
  Touch(kJournalChanged);
}

void SceneObject::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  TouchSubtree(kJournalChanged);  // shown or hidden with it
}

SceneObject* SceneObject::Find(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// The owner is set before AddComponent registers the component with the engine.
void SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  components_.push_back(std::move(c));
  Touch(kJournalChanged);
}

void SceneObject::AttachChild(std::unique_ptr<SceneObject> child) {
  // The raw pointer stays usable after `child` is moved into the list.
  SceneObject* c = child.get();
  c->parent_ = this;
  c->siblingIndex_ = engine_->ArriveAmongSiblings(this, c);
  children_.push_back(std::move(child));
  c->worldDirty_ = true;
  c->TouchSubtree(kJournalMoved | kJournalChanged);  // a new place, a new path
  c->InvalidateChildren();
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  // Recent children are the likeliest to go (ruler marks shrink from the end).
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i].get() == child) {
      // Ownership is taken out before the erase, so removing the slot does not destroy the child.
      std::unique_ptr<SceneObject> out = std::move(children_[i]);
      children_.erase(children_.begin() + static_cast<long>(i));
      engine_->LeaveSiblings(this, out->name_, out->siblingIndex_);
      out->parent_ = nullptr;
      return out;
    }
  }
  return nullptr;
}

// Does nothing if `parent` is this object or lies below it. Without keepWorld the local pose
// stands and the world pose follows from the new parent; with it, position and rotation are
// restored but the local scale is kept, so the world scale may change.
void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (SceneObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before detaching, while the old parent still defines the world pose.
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

// Stops at children already stale, so repeated moves without a read in between cost little. This
// relies on a clean object never having a stale parent.
void SceneObject::InvalidateChildren() {
  if (childrenDirty_) return;
  // A dirty child's subtree is dirty already.
  for (auto& c : children_) {
    if (!c->worldDirty_) {
      c->worldDirty_ = true;
      c->InvalidateChildren();
    }
  }
  childrenDirty_ = true;
}

// Brings the ancestors up to date first, then composes. With an unturned parent at x = 1 and scale
// 2, local x = 3 gives world x = 1 + 2 * 3 = 7.
void SceneObject::RecomputeWorld() const {
  if (parent_) {
    parent_->UpdateWorld();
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
  plainKnown_ = false;
  // One child is clean again, so the parent's next invalidation has to walk its children; left
  // set, the flag would make it skip this one.
  if (parent_) parent_->childrenDirty_ = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
  if (p.Identical(localPosition_)) return;
  localPosition_ = p;
  worldDirty_ = true;
  Moved(true);
}

void SceneObject::SetLocalRotation(Quat q) {
  if (q.Identical(localRotation_)) return;
  localRotation_ = q;
  worldDirty_ = true;
  Moved(true);
}

void SceneObject::SetLocalScale(Vec3 s) {
  if (s.Identical(localScale_)) return;
  localScale_ = s;
  worldDirty_ = true;
  Moved(true);
}

// Sets both parts with a single journal record, and none if both are unchanged.
void SceneObject::SetLocalPose(Vec3 p, Quat q) {
  if (p.Identical(localPosition_) && q.Identical(localRotation_)) return;
  localPosition_ = p;
  localRotation_ = q;
  worldDirty_ = true;
  Moved(true);
}

namespace {
// An axis the parent scales to zero has no inverse; 0 keeps infinities and NaN out of the local
// position.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }
}  // namespace

// Undoes the parent's translation, rotation and scale in that order. Under an unturned parent at x
// = 1 with scale 2, world x = 7 becomes local x = (7 - 1) / 2 = 3.
void SceneObject::SetPosition(Vec3 p) {
  // Refreshes rotation and scale too, since the cache stays marked clean once the position is
  // overwritten.
  UpdateWorld();
  const Vec3 oldLocal = localPosition_, oldWorld = worldPosition_;
  if (parent_) {
    parent_->UpdateWorld();
    Vec3 d = parent_->worldRotation_.Conjugate() * (p - parent_->worldPosition_);
    Vec3 s = parent_->worldScale_;
    localPosition_ = {SafeDiv(d.x, s.x), SafeDiv(d.y, s.y), SafeDiv(d.z, s.z)};
  } else {
    localPosition_ = p;
  }
  // Keep the exact world value the caller set; children derive from it.
  worldPosition_ = p;
  // Both are compared because under a zero-scaled parent axis the local value can stay 0 while the
  // world value changes.
  Moved(!localPosition_.Identical(oldLocal) || !p.Identical(oldWorld));
}

void SceneObject::SetRotation(Quat q) {
  UpdateWorld();
  const Quat oldLocal = localRotation_, oldWorld = worldRotation_;
  localRotation_ = parent_ ? (parent_->Rotation().Conjugate() * q).Normalized() : q;
  worldRotation_ = q;
  // A new world rotation may change whether this object counts as plain for its children.
  plainKnown_ = false;
  Moved(!localRotation_.Identical(oldLocal) || !q.Identical(oldWorld));
}

void SceneObject::SetPoseSlow(Vec3 p, Quat q) {
  // Only the parent needs refreshing: this object's own world values are all replaced below.
  if (parent_) parent_->UpdateWorld();
  // What the pose was, when it was known (a stale world pose is recomputed here anyway).
  const bool wasClean = !worldDirty_;
  const Vec3 oldPosition = localPosition_, oldWorldPosition = worldPosition_;
  const Quat oldRotation = localRotation_, oldWorldRotation = worldRotation_;
  if (parent_ && parent_->PlainWorld()) {
    // The common case (marks under an unturned tape): no rotation to undo.
    PoseUnderPlainParent(p, q);
    if (parent_) parent_->childrenDirty_ = false;
    // SetPose's inline path skips this because the descendants are stale already; here they may
    // not be.
    InvalidateChildren();
    return;
  }
  if (parent_) {
    const Quat& pr = parent_->worldRotation_;
    const Vec3& ps = parent_->worldScale_;
    Vec3 d = pr.Conjugate() * (p - parent_->worldPosition_);
    localPosition_ = {SafeDiv(d.x, ps.x), SafeDiv(d.y, ps.y), SafeDiv(d.z, ps.z)};
    localRotation_ = (pr.Conjugate() * q).Normalized();
    worldScale_ = Scale(ps, localScale_);
  } else {
    localPosition_ = p;
    localRotation_ = q;
    worldScale_ = localScale_;
  }
  KeepWorld(p, q);
  if (parent_) parent_->childrenDirty_ = false;
  // If the pose was stale, the old world values prove nothing, so it counts as moved.
  Moved(!wasClean || !localPosition_.Identical(oldPosition) ||
        !localRotation_.Identical(oldRotation) || !p.Identical(oldWorldPosition) ||
        !q.Identical(oldWorldRotation));
}

void SceneObject::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - Position();
  if (d.IsZero()) return;  // nowhere to look: keep the rotation
  SetRotation(Quat::LookRotation(d, up));
}

void SceneObject::Rotate(Vec3 eulerDegrees) {
  // Multiplying on the right turns about the object's own axes; normalizing stops rounding error
  // building up over repeated turns.
  SetLocalRotation((localRotation_ * Quat::Euler(eulerDegrees)).Normalized());
}

// The delta is turned but not scaled, unlike in TransformPoint: (0, 0, 1) moves one world unit
// forward at any object scale.
void SceneObject::Translate(Vec3 delta) { SetPosition(Position() + Rotation() * delta); }

Vec3 SceneObject::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

}  // namespace hs
