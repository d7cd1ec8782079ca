// The engine: owns the scene, runs the frame, and carries the host's services.
//
// One frame (`Step(dt)`):
//   0. tracked anchors take the headset's poses of this frame
//   1. physics steps (zero or more fixed steps to catch up with the frame's time)
//   1b. ray pointers cast into the panels and press what they point at
//   2. before-first-frame calls of components created since the last frame
//   3. Update of every enabled component on an active object
//   4. sequences waiting for seconds or for the next frame resume
//   5. LateUpdate
//   6. the frame is published (frame listeners; a renderer mirrors what changed)
//   7. sequences waiting for the end of the frame resume
// then the headset's "went down this frame" button masks are cleared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/reflection/bindings.h"
#include "platform/core/component.h"
#include "platform/services/device.h"
#include "platform/services/headset.h"
#include "platform/services/measurement_store.h"
#include "platform/core/journal.h"
#include "platform/services/pref_store.h"
#include "platform/services/room.h"
#include "platform/core/scene_object.h"
#include "platform/core/sequence.h"
#include "platform/core/template.h"

namespace hs {

struct TimeInfo {
  float time = 0;        // time of the current frame, seconds since start
  float deltaTime = 0;   // the current frame time
  double timeAsDouble = 0;
  uint64_t frameCount = 0;
};

class Engine {
 public:
  // Without a store, the engine uses an in-memory one.
  explicit Engine(std::unique_ptr<PrefStore> store = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- services ---
  const TimeInfo& Time() const { return time_; }
  PrefStore& Store() { return *store_; }
  // The measurements kept across runs (in memory until the host gives a store of its own).
  MeasurementStore& Measurements() { return *measurements_; }
  void SetMeasurementStore(std::unique_ptr<MeasurementStore> m) {
    if (m) measurements_ = std::move(m);
  }
  Device& device() { return device_; }
  Headset& headset() { return headset_; }
  // What the headset knows of the room (empty when it reports nothing).
  Room& room() { return room_; }
  const Room& room() const { return room_; }
  // Uniform random integer in [minInclusive, maxExclusive); minInclusive when the range is empty;
  // the same values from the same seed on every platform. The generator starts from
  // kDefaultSeed, so a run is the same each time until a host seeds it (the simulator from its
  // script or at random, the page from the browser's randomness).
  int RandomRange(int minInclusive, int maxExclusive);
  static constexpr uint32_t kDefaultSeed = 12345;
  void SeedRandom(uint32_t seed) {
    seed_ = seed;
    rng_.seed(seed);
  }
  // The seed the generator last started from.
  uint32_t randomSeed() const { return seed_; }
  float fixedDeltaTime = 0.02f;
  // The longest stretch of time one frame's physics steps catch up with: after a long frame
  // (a host that slept), the steps beyond it are dropped rather than run all at once.
  float maximumPhysicsCatchUp = 1.0f / 3.0f;
  // The one binding registry: every operation a control or a session may call by name.
  Bindings& bindings() { return bindings_; }
  const Bindings& bindings() const { return bindings_; }
  // Every change of what the scene shows (see journal.h).
  ChangeJournal& journal() { return journal_; }
  const ChangeJournal& journal() const { return journal_; }

  // --- scene ---
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Builds the template under `parent`, keeping the template's own local placement.
  SceneObject* Instantiate(const Template& t, SceneObject* parent);
  // Builds the template under `parent` and places it at a world position and rotation.
  SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent);
  // Immediate: destroy calls, children, detach. Nothing for none or an object already gone.
  // Objects destroyed from a destroy call are freed when the outermost Destroy returns.
  void Destroy(SceneObject* obj);
  void Destroy(const Ref<SceneObject>& obj) { Destroy(obj.get()); }
  const ChildList& Roots() const { return roots_; }
  // The object's path (see SceneObject::Path); empty for none.
  std::string PathOf(const SceneObject* obj) const { return obj ? obj->Path() : std::string(); }
  SceneObject* FindByPath(const std::string& path) const;
  // A reference as a description shows it: the path of the object it names, or null.
  Value RefValue(const SceneObject* obj) const;
  template <class T>
  Value RefValue(const Ref<T>& r) const { return RefValue(r.get()); }
  Value RefValue(const Component* c) const { return RefValue(c ? &c->object() : nullptr); }
  // A live object by id (nullptr once it is gone).
  SceneObject* Resolve(ObjectId id) const;
  // The first object of that name, depth first from the roots (what "found by name" means).
  SceneObject* FindObject(const std::string& name) const;

  // --- ray casts ---
  struct RaycastHit {
    SceneObject* object = nullptr;  // the panel's object
    float distance = 0;
    Vec3 point;
  };
  // The nearest panel (a ray target on a layer of `layerMask`, on an active object, whose groups
  // block rays and do not hide it) that the ray from `origin` along `direction` meets within
  // `maxDistance`: from either side as a physics cast, or with `frontOnly` from the side its
  // reader sees, as ray pointers cast.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
               RaycastHit* hit = nullptr, bool frontOnly = false) const;
  // The panels that ray casts test (registered by the panels themselves).
  void RegisterPanel(Component* panel) { panels_.emplace_back(panel); }
  const std::vector<Ref<Component>>& Panels() const { return panels_; }

  // Groups creations so that creation calls run once the whole group is built (used by
  // Instantiate and by the scene set-up): components see each other's wiring in Awake.
  class BuildScope {
   public:
    explicit BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
    ~BuildScope() { if (--e_.buildDepth_ == 0) e_.FlushAwake(); }
   private:
    Engine& e_;
  };

  // --- the frame ---
  void Step(double dt);
  // Called in step 6 of every frame.
  void AddFrameListener(std::function<void()> f) { frameListeners_.push_back(std::move(f)); }
  // Called in step 0 of every frame, to move tracked objects to this frame's poses.
  void AddAnchorUpdater(std::function<void()> f) { anchorUpdaters_.push_back(std::move(f)); }
  // Called in step 1b of every frame (the ray pointers).
  void AddPointerUpdater(std::function<void()> f) { pointerUpdaters_.push_back(std::move(f)); }

  // --- sequences (through Component::StartSequence) ---
  SequenceHandle StartSequence(Component* owner, Sequence s);
  void StopSequence(SequenceHandle h);
  // Sequences waiting to resume (stopped and ended ones do not count).
  size_t RunningSequences() const;
  // Components waiting for their before-first-frame call (those with no such call or per-frame
  // work are never queued).
  size_t PendingStarts() const { return pendingStart_.size(); }

  // Engine bookkeeping used by SceneObject.
  void RegisterComponent(Component* c, unsigned moments);
  // The sibling index of `self` arriving among the children of `parent` (null: the roots), by
  // its name; and the note that a child of that name and index left, so its index stays used.
  int ArriveAmongSiblings(SceneObject* parent, const SceneObject* self);
  void LeaveSiblings(SceneObject* parent, const std::string& name, int index);
  void DropCounters(const SceneObject* parent) { childCounters_.erase(parent); }
  std::unique_ptr<SceneObject> DetachForReparent(SceneObject* obj);
  void AttachRoot(std::unique_ptr<SceneObject> obj);
  void ScheduleWait(Sequence::Handle h, WaitKind kind, double seconds);

 private:
  struct Waiting {
    Sequence::Handle handle;
    Ref<Component> owner;
    uint64_t id;
    WaitKind kind;
    double startTime;  // frame time at which the wait began
    double seconds;
    uint64_t frame;  // frame in which the wait began
    uint64_t pass;   // resumption pass during which it began
  };
  // A sequence being resumed right now; sequences started from a sequence nest.
  struct Running {
    Sequence::Handle handle;
    uint64_t id;
    Component* owner;
    bool killed;  // stopped (or its owner destroyed) while it ran: ends when it suspends
  };
  void FlushAwake();
  void RunStarts(std::vector<Ref<Component>>& batch);
  static void RunCallbacks(std::vector<std::function<void()>>& list);
  void RunList(std::vector<Ref<Component>>& list, void (Component::*moment)());
  void ResumeSequences(bool endOfFrame);
  void Resume(Sequence::Handle h);
  void DestroyTree(SceneObject* obj);
  void EndSequencesOf(Component* c);

  ChangeJournal journal_;  // first: it outlives the scene
  TimeInfo time_;
  double physicsTime_ = 0;
  std::unique_ptr<PrefStore> store_;
  std::unique_ptr<MeasurementStore> measurements_ = std::make_unique<MemoryMeasurementStore>();
  Device device_;
  Headset headset_;
  Room room_;
  uint32_t seed_ = kDefaultSeed;
  std::mt19937 rng_{kDefaultSeed};

  ChildList roots_;
  detail::SiblingCounters rootCounters_;
  std::unordered_map<const SceneObject*, detail::SiblingCounters> childCounters_;
  int buildDepth_ = 0;
  std::vector<Ref<Component>> pendingAwake_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> fixedList_, updateList_, lateList_;
  std::vector<Waiting> waiting_;
  uint64_t nextSequenceId_ = 1;
  std::vector<Running> running_;  // innermost last
  uint64_t pass_ = 0;            // sequence resumption pass, to skip fresh waits
  int destroyDepth_ = 0;         // nesting of Destroy calls (destroy calls made from OnDestroy)
  std::vector<std::unique_ptr<SceneObject>> graveyard_;  // detached; the outermost Destroy frees
  std::vector<std::function<void()>> frameListeners_;
  std::vector<std::function<void()>> anchorUpdaters_;
  std::vector<std::function<void()>> pointerUpdaters_;
  std::vector<Ref<Component>> panels_;
  Bindings bindings_;
};

}  // namespace hs
