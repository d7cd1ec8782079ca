#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/reflection/fields.h"
#include "platform/drawing/ui.h"

namespace hs {

namespace detail {
void RegisterComponent(Engine& e, Component* c, unsigned moments) { e.RegisterComponent(c, moments); }
void ScheduleWait(Sequence::Handle h, WaitKind kind, double seconds) {
  h.promise().engine->ScheduleWait(h, kind, seconds);
}
}  // namespace detail

// --- Component ---

Component::~Component() = default;
Engine& Component::engine() const { return object_->engine(); }
SequenceHandle Component::StartSequence(Sequence s) { return engine().StartSequence(this, std::move(s)); }
void Component::StopSequence(SequenceHandle h) { engine().StopSequence(h); }

// --- Engine ---

Engine::Engine(std::unique_ptr<PrefStore> store) : store_(std::move(store)) {
  if (!store_) store_ = std::make_unique<MemoryPrefStore>();
  SetCurrentLog(&device_.log);
}

Engine::~Engine() {
  for (auto& w : waiting_)
    if (w.handle) w.handle.destroy();
  waiting_.clear();
  roots_.clear();
  if (CurrentLog() == &device_.log) SetCurrentLog(nullptr);
}

// The standard library's distributions differ from one library to the next; this mapping of the
// generator's 32-bit draws is the same everywhere, so a seed picks the same values in every host
// (the page's libc++ and the simulator's libstdc++ alike). Draws at or above the largest whole
// multiple of the range are drawn again, which keeps every value equally likely.
int Engine::RandomRange(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  const uint64_t draws = uint64_t{1} << 32;
  const uint64_t limit = draws - draws % range;
  uint64_t r;
  do {
    r = static_cast<uint32_t>(rng_());
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % range));
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = obj.get();
  if (parent) {
    parent->AttachChild(std::move(obj));
  } else {
    AttachRoot(std::move(obj));
  }
  return raw;
}

void Engine::AttachRoot(std::unique_ptr<SceneObject> obj) {
  SceneObject* o = obj.get();
  o->parent_ = nullptr;
  o->siblingIndex_ = ArriveAmongSiblings(nullptr, o);
  roots_.push_back(std::move(obj));
  o->worldDirty_ = true;
  o->TouchSubtree(kJournalMoved | kJournalChanged);
  o->InvalidateChildren();
}

int Engine::ArriveAmongSiblings(SceneObject* parent, const SceneObject* self) {
  const std::string& name = self->name_;
  detail::SiblingCounters* counters = nullptr;
  if (!parent) {
    counters = &rootCounters_;
  } else if (parent->hasCounters_) {
    counters = &childCounters_[parent];
  }
  if (counters) {
    for (auto it = counters->rbegin(); it != counters->rend(); ++it)
      if (it->name == name) return it->next++;
  }
  // No counter: at most one child of this name ever arrived, and it is still here (a leaving
  // child leaves a counter). Recent children are the likeliest to share the name.
  const ChildList& siblings = parent ? parent->children_ : roots_;
  for (size_t i = siblings.size(); i-- > 0;) {
    const SceneObject* s = siblings[i].get();
    if (s != self && s->name_ == name) {
      if (!counters) {
        parent->hasCounters_ = true;
        counters = &childCounters_[parent];
      }
      counters->push_back({name, 2});
      return 1;
    }
  }
  return 0;
}

void Engine::LeaveSiblings(SceneObject* parent, const std::string& name, int index) {
  detail::SiblingCounters* counters = &rootCounters_;
  if (parent) {
    parent->hasCounters_ = true;
    counters = &childCounters_[parent];
  }
  for (const auto& c : *counters)
    if (c.name == name) return;
  counters->push_back({name, index + 1});
}

std::unique_ptr<SceneObject> Engine::DetachForReparent(SceneObject* obj) {
  if (obj->parent_) return obj->parent_->DetachChild(obj);
  for (size_t i = roots_.size(); i-- > 0;) {
    if (roots_[i].get() == obj) {
      auto out = std::move(roots_[i]);
      roots_.erase(roots_.begin() + static_cast<long>(i));
      LeaveSiblings(nullptr, out->name_, out->siblingIndex_);
      return out;
    }
  }
  return nullptr;
}

SceneObject* Engine::Resolve(ObjectId id) const {
  return dynamic_cast<SceneObject*>(Entity::Resolve(id.slot, id.gen));
}

namespace {
SceneObject* FindIn(const ChildList& list, const std::string& name) {
  for (const auto& o : list) {
    if (o->Name() == name) return o.get();
    if (SceneObject* found = FindIn(o->Children(), name)) return found;
  }
  return nullptr;
}
}  // namespace

SceneObject* Engine::FindObject(const std::string& name) const { return FindIn(roots_, name); }

bool Engine::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                     RaycastHit* hit, bool frontOnly) const {
  const Vec3 dir = direction.Normalized();
  if (dir.IsZero()) return false;
  bool found = false;
  float best = maxDistance;
  for (const Ref<Component>& ref : panels_) {
    const auto* p = static_cast<const Panel*>(ref.get());
    if (!p || !p->enabled || !p->raycastTarget() || !(layerMask & (1 << (p->layer() & 31))))
      continue;
    const SceneObject& o = p->object();
    if (!o.ActiveInHierarchy()) continue;
    float t;
    Vec2 local;
    if (!RayMeetsRect(o, p->size(), origin, dir, frontOnly, &t, &local) || t > best) continue;
    // A panel's collider is off while its groups let rays through or hide it entirely, so an
    // invisible menu never stands in a ray's way.
    const GroupState g = GroupStateAt(o);
    if (!g.blocksRaycasts || !(g.alpha > 0)) continue;
    found = true;
    best = t;
    if (hit) *hit = {const_cast<SceneObject*>(&o), t, origin + dir * t};
  }
  return found;
}

SceneObject* Engine::Instantiate(const Template& t, SceneObject* parent) {
  if (!t) return nullptr;
  BuildScope scope(*this);
  return t.build(*this, parent);
}

SceneObject* Engine::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
  if (!t) return nullptr;
  BuildScope scope(*this);
  SceneObject* obj = t.build(*this, parent);
  if (obj) obj->SetPose(position, rotation);
  return obj;
}

void Engine::DestroyTree(SceneObject* obj) {
  if (obj->destroying_) return;
  obj->destroying_ = true;
  obj->Touch(kJournalDestroyed);
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    EndSequencesOf(c);
    c->OnDestroy();
  }
  for (size_t i = 0; i < obj->children_.size(); ++i) DestroyTree(obj->children_[i].get());
}

void Engine::Destroy(SceneObject* obj) {
  if (!obj || obj->destroying_) return;
  ++destroyDepth_;
  DestroyTree(obj);
  // Checked after the destroy calls, which may have started destroying an ancestor.
  bool ancestorDying = false;
  for (SceneObject* p = obj->parent_; p; p = p->parent_)
    if (p->destroying_) ancestorDying = true;
  if (!ancestorDying) {  // otherwise it goes with the ancestor
    if (auto owned = DetachForReparent(obj)) graveyard_.push_back(std::move(owned));
  }
  if (--destroyDepth_ > 0) return;
  // Freed only by the outermost call: a Destroy made from an OnDestroy may take an ancestor of
  // an object whose destruction is still walking its components and children up the stack.
  std::vector<std::unique_ptr<SceneObject>> dead;
  dead.swap(graveyard_);
  dead.clear();
}

Value Engine::RefValue(const SceneObject* obj) const {
  return obj ? Value::String(obj->Path()) : Value::Null();
}

SceneObject* Engine::FindByPath(const std::string& path) const {
  std::vector<std::string> parts;
  std::stringstream ss(path);
  for (std::string part; std::getline(ss, part, '/');) parts.push_back(part);
  auto label = [](const SceneObject* o) {
    std::string s = o->Name();
    if (o->SiblingIndex() > 0) s += "[" + std::to_string(o->SiblingIndex()) + "]";
    return s;
  };
  const ChildList* level = &roots_;
  SceneObject* found = nullptr;
  for (const std::string& part : parts) {
    found = nullptr;
    for (auto& o : *level)
      if (label(o.get()) == part) { found = o.get(); break; }
    if (!found) return nullptr;
    level = &found->Children();
  }
  return found;
}

void Engine::RegisterComponent(Component* c, unsigned moments) {
  c->moments_ = moments;
  // A component with no first-frame or per-frame work is never queued for either.
  if (moments & (kMomentStart | kMomentsPerFrame)) pendingStart_.emplace_back(c);
  if (!(moments & kMomentAwake)) {
    c->awoken_ = true;
  } else if (buildDepth_ > 0) {
    pendingAwake_.emplace_back(c);
  } else {
    c->awoken_ = true;
    c->Awake();
  }
}

void Engine::FlushAwake() {
  while (!pendingAwake_.empty()) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingAwake_);
    for (auto& r : batch) {
      Component* c = r.get();
      if (!c || c->awoken_) continue;
      c->awoken_ = true;
      c->Awake();
    }
  }
}

// `batch` holds the components created before this frame began; those created since (in this
// frame's earlier steps or in these Start calls) are in pendingStart_ and start next frame.
void Engine::RunStarts(std::vector<Ref<Component>>& batch) {
  std::vector<Ref<Component>> deferred;
  for (auto& r : batch) {
    Component* c = r.get();
    if (!c || c->started_) continue;
    if (!c->enabled || !c->object().ActiveInHierarchy()) {
      deferred.push_back(r);  // starts once it is enabled on an active object
      continue;
    }
    c->started_ = true;
    if (c->moments_ & kMomentFixed) fixedList_.emplace_back(c);
    if (c->moments_ & kMomentUpdate) updateList_.emplace_back(c);
    if (c->moments_ & kMomentLate) lateList_.emplace_back(c);
    c->Start();
  }
  pendingStart_.insert(pendingStart_.begin(), deferred.begin(), deferred.end());
}

// A callback may add callbacks to the list it runs from: those run from the next frame on, and
// the list being walked is never reallocated under the running one.
void Engine::RunCallbacks(std::vector<std::function<void()>>& list) {
  std::vector<std::function<void()>> running;
  running.swap(list);
  for (auto& f : running) f();
  for (auto& f : list) running.push_back(std::move(f));
  list.swap(running);
}

void Engine::RunList(std::vector<Ref<Component>>& list, void (Component::*moment)()) {
  bool dead = false;
  // Components started during this pass join from the next frame on.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i].get();
    if (!c) { dead = true; continue; }
    if (!c->enabled || !c->object().ActiveInHierarchy()) continue;
    (c->*moment)();
  }
  if (dead) list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<Component>& r) { return !r; }), list.end());
}

void Engine::Step(double dt) {
  time_.frameCount++;
  time_.timeAsDouble += dt;
  time_.time = static_cast<float>(time_.timeAsDouble);
  time_.deltaTime = static_cast<float>(dt);
  std::vector<Ref<Component>> toStart;
  toStart.swap(pendingStart_);
  // Saves asked for within the frame are written once, at its end.
  store_->HoldSaves();

  // 0. Tracked anchors follow the headset (see TrackedAnchor).
  RunCallbacks(anchorUpdaters_);

  // 1. Physics steps, catching up with at most maximumPhysicsCatchUp of this frame's time.
  if (fixedDeltaTime > 0) {
    const double behind = time_.timeAsDouble - physicsTime_;
    if (maximumPhysicsCatchUp >= 0 && behind > maximumPhysicsCatchUp + fixedDeltaTime) {
      const double dropped = std::floor((behind - maximumPhysicsCatchUp) / fixedDeltaTime);
      physicsTime_ += dropped * fixedDeltaTime;
    }
    while (physicsTime_ + fixedDeltaTime <= time_.timeAsDouble + 1e-9) {
      physicsTime_ += fixedDeltaTime;
      RunList(fixedList_, &Component::FixedUpdate);
    }
  }
  // 1b. Ray pointers.
  RunCallbacks(pointerUpdaters_);
  // 2. Before-first-frame calls.
  RunStarts(toStart);
  // 3. Ordinary step.
  RunList(updateList_, &Component::Update);
  // 4. Sequences waiting for seconds or the next frame.
  ResumeSequences(false);
  // 5. Late step.
  RunList(lateList_, &Component::LateUpdate);
  // 6. Publish.
  RunCallbacks(frameListeners_);
  // 7. End of frame.
  ResumeSequences(true);
  store_->ReleaseSaves();

  headset_.ClearPresses();
}

// --- sequences ---

SequenceHandle Engine::StartSequence(Component* owner, Sequence s) {
  Sequence::Handle h = s.Release();
  if (!h) return {};
  uint64_t id = nextSequenceId_++;
  h.promise().engine = this;
  h.promise().owner = owner;
  h.promise().id = id;
  Resume(h);
  return {id};
}

void Engine::ScheduleWait(Sequence::Handle h, WaitKind kind, double seconds) {
  // The waiting sequence is the innermost running one. Once stopped, or once its owner is
  // destroyed (the owner may be freed by now), it only returns to Resume, which ends it.
  if (!running_.empty() && running_.back().handle == h) {
    Running& r = running_.back();
    if (r.killed) return;
    if (r.owner && r.owner->object().destroying_) {  // started from its owner's OnDestroy
      r.killed = true;
      return;
    }
  }
  const Sequence::promise_type& p = h.promise();
  waiting_.push_back(Waiting{h, Ref<Component>(p.owner), p.id, kind, time_.timeAsDouble, seconds,
                             time_.frameCount, pass_});
}

void Engine::Resume(Sequence::Handle h) {
  running_.push_back(Running{h, h.promise().id, h.promise().owner, false});
  h.resume();
  bool kill = running_.back().killed;
  running_.pop_back();
  if (kill) {
    // Stopped while it ran: drop the wait it may just have begun.
    for (auto& w : waiting_)
      if (w.handle == h) w.handle = nullptr;
    h.destroy();
  } else if (h.done()) {
    h.destroy();
  }
}

void Engine::ResumeSequences(bool endOfFrame) {
  const uint64_t pass = ++pass_;
  const size_t n = waiting_.size();
  for (size_t i = 0; i < n && i < waiting_.size(); ++i) {
    Waiting& w = waiting_[i];
    if (!w.handle || w.pass >= pass) continue;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::Seconds:
        // Compared at float precision: frame times summed in double land a hair either side
        // of the target, and a wait given as a float is a hair off its decimal value.
        ready = !endOfFrame && static_cast<float>(time_.timeAsDouble - w.startTime) >=
                                   static_cast<float>(w.seconds);
        break;
      case WaitKind::NextFrame: ready = !endOfFrame && w.frame < time_.frameCount; break;
      case WaitKind::EndOfFrame: ready = endOfFrame; break;
      case WaitKind::None: break;
    }
    if (!ready) continue;
    if (!w.owner) {  // owner gone: the sequence ends with it
      w.handle.destroy();
      w.handle = nullptr;
      continue;
    }
    Sequence::Handle h = w.handle;
    w.handle = nullptr;  // tombstone; the vector may grow while h runs
    Resume(h);
  }
  // Drops every ended entry, including those that stops and destroys left since the last pass.
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [](const Waiting& w) { return !w.handle; }),
                 waiting_.end());
}

size_t Engine::RunningSequences() const {
  return static_cast<size_t>(std::count_if(waiting_.begin(), waiting_.end(),
                                           [](const Waiting& w) { return bool(w.handle); }));
}

void Engine::StopSequence(SequenceHandle sh) {
  if (!sh) return;
  for (Running& r : running_) {
    if (r.id == sh.id) {
      r.killed = true;
      return;
    }
  }
  for (auto& w : waiting_) {
    if (w.handle && w.id == sh.id) {
      w.handle.destroy();
      w.handle = nullptr;
    }
  }
}

void Engine::EndSequencesOf(Component* c) {
  for (Running& r : running_)
    if (r.owner == c) r.killed = true;
  for (auto& w : waiting_) {
    if (w.handle && w.handle.promise().owner == c) {
      w.handle.destroy();
      w.handle = nullptr;
    }
  }
}

}  // namespace hs
