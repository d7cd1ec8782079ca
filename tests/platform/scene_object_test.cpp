// Scene objects: transforms under parents (cached world pose), look-at and own-axis moves,
// re-parenting, the active flag, component search and change stamps.
#include "platform/core/scene_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/engine_probe.h"
#include "platform/drawing/visuals.h"

namespace hs {
namespace {

using test_support::Idle;
using test_support::Journal;
using test_support::Probe;

::testing::AssertionResult SameVec(Vec3 a, Vec3 b) {
  // Equality is whatever Vec3's own == decides. Expected values in these tests are short decimals
  // such as 0.70710678 or the results of rotations, so any tolerance for rounding has to come from
  // that operator.
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// Two rotations agree when they move the three axes alike.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
  // Comparing the moved axes instead of the four components lets q and -q pass as equal, since
  // both describe the same rotation.
  for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    if (auto r = SameVec(a * axis, b * axis); !r) return r << " for an axis";
  }
  return ::testing::AssertionSuccess();
}

// The world pose composed afresh from the local ones, without the object's cache.
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
// Recurses up to the root, whose local pose is its world pose, then applies each parent on the way
// back down. It reads nothing but Parent() and the local values, so a stale cached world pose
// cannot leak into the expected result.
WorldPose Compose(const SceneObject* o) {
  if (!o->Parent()) return {o->LocalPosition(), o->LocalRotation(), o->LocalScale()};
  WorldPose p = Compose(o->Parent());
  // The order is scale, then rotate, then move. With a parent at (1,0,0), yawed 90 degrees and
  // scaled by 2, a child at (0,0,1) becomes (0,0,2), then (2,0,0), then (3,0,0). Scales multiply
  // per axis and take no account of rotation.
  return {p.position + p.rotation * Scale(p.scale, o->LocalPosition()),
          p.rotation * o->LocalRotation(), Scale(p.scale, o->LocalScale())};
}

TEST(SceneObjectTest, WorldPoseComposesTheParentsPlacement) {
  struct Case {
    const char* name;
    Vec3 parentPosition, parentEuler, parentScale;
    Vec3 childLocal, childEuler;
    Vec3 world, worldForward;
  };
  // Positive yaw turns forward from +z to +x, and negative pitch raises it. So "turned twice" adds
  // 90 and 90 to face -z, and in "all three" the child's -90 pitch points forward straight up,
  // where the parent's yaw about the vertical axis no longer changes it.
  const Case cases[] = {
      {"moved", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 0}, {2, 2, 3}, {0, 0, 1}},
      {"turned", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      {"turned twice", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {0, 90, 0}, {0, 0, 0},
       {0, 0, -1}},
      {"scaled", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {0, 0, 0}, {2, 3, 4}, {0, 0, 1}},
      {"all three", {1, 0, 0}, {0, 90, 0}, {2, 2, 2}, {0, 0, 1}, {-90, 0, 0}, {3, 0, 0},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    SceneObject* parent = e.CreateObject("Parent");
    parent->SetLocalPose(c.parentPosition, Quat::Euler(c.parentEuler));
    parent->SetLocalScale(c.parentScale);
    SceneObject* child = e.CreateObject("Child", parent);
    child->SetLocalPose(c.childLocal, Quat::Euler(c.childEuler));
    EXPECT_TRUE(SameVec(child->Position(), c.world));
    EXPECT_TRUE(SameVec(child->Forward(), c.worldForward));
    // The local origin must map to the object's own position, which checks the point transform
    // against the same expected value as Position().
    EXPECT_TRUE(SameVec(child->TransformPoint({0, 0, 0}), c.world));
    // The child's own scale is never set, so its world scale has to be exactly the parent's.
    EXPECT_TRUE(SameVec(child->LossyScale(), c.parentScale));
  }
}

// A tree R > A > B > C and a second root R2; a script of changes with reads in between, so that
// parts of the tree are cached and parts are not when the next change comes. After every step
// each object's world pose must equal the one composed afresh.
TEST(SceneObjectTest, CachedWorldPoseFollowsEveryChange) {
  Engine e;
  SceneObject* r = e.CreateObject("R");
  SceneObject* a = e.CreateObject("A", r);
  SceneObject* b = e.CreateObject("B", a);
  SceneObject* c = e.CreateObject("C", b);
  SceneObject* r2 = e.CreateObject("R2");
  const std::vector<SceneObject*> all = {r, a, b, c, r2};
  // Each object stands one unit ahead of its parent, putting C at (0,0,4). Without these offsets,
  // turning or scaling an ancestor would leave the positions below it unchanged, and a stale
  // position would go unnoticed.
  for (SceneObject* o : all) o->SetLocalPosition({0, 0, 1});

  // The steps build on each other, so their order matters. "move B under C", for instance, works
  // only because C was taken out from under B two steps earlier; before that it would put B
  // beneath its own descendant, which SetParent refuses.
  const std::vector<std::pair<const char*, std::function<void()>>> script = {
      {"read C", [&] { c->Position(); }},
      {"move R", [&] { r->SetLocalPosition({1, 2, 3}); }},
      {"read B", [&] { b->Position(); }},
      {"turn A", [&] { a->SetLocalRotation(Quat::Euler(0, 90, 0)); }},
      {"read C", [&] { c->Rotation(); }},
      {"place B in the world", [&] { b->SetPosition({5, 5, 5}); }},
      {"scale R", [&] { r->SetLocalScale({2, 1, 0.5f}); }},
      {"read A", [&] { a->Position(); }},
      {"turn A in the world", [&] { a->SetRotation(Quat::Euler(30, 0, 10)); }},
      {"move C to R2", [&] { c->SetParent(r2); }},
      {"pose R2", [&] { r2->SetLocalPose({-1, 0, 0}, Quat::Euler(0, 0, 45)); }},
      {"move B under C", [&] { b->SetParent(c); }},
      {"rotate R", [&] { r->Rotate({0, 45, 0}); }},
      {"translate A", [&] { a->Translate({0, 1, 0}); }},
      {"pose B in the world", [&] { b->SetPose({0, 3, 0}, Quat::Euler(0, 180, 0)); }},
      {"look R2 at A", [&] { r2->LookAt(a->Position()); }},
      {"scale C", [&] { c->SetLocalScale({3, 3, 3}); }},
  };
  for (const auto& [what, step] : script) {
    SCOPED_TRACE(what);
    step();
    // Reading the whole tree after each step means the next change meets poses that have already
    // been asked for. A setter that fails to refresh some descendant then shows up here as an old
    // value, reported with the step and the object's name.
    for (SceneObject* o : all) {
      // Steps that set a world pose must also write the matching local pose, because the fresh
      // value is built from local poses alone.
      WorldPose fresh = Compose(o);
      EXPECT_TRUE(SameVec(o->Position(), fresh.position)) << o->Name();
      EXPECT_TRUE(SameRotation(o->Rotation(), fresh.rotation)) << o->Name();
      EXPECT_TRUE(SameVec(o->LossyScale(), fresh.scale)) << o->Name();
    }
  }
}

TEST(SceneObjectTest, WorldPoseCanBeSetUnderATransformedParent) {
  Engine e;
  SceneObject* parent = e.CreateObject("Parent");
  parent->SetLocalPose({1, 2, 3}, Quat::Euler(10, 70, -20));
  // The scale differs per axis, so converting a world position to a local one has to undo each
  // axis separately and in the right order with the rotation.
  parent->SetLocalScale({2, 0.5f, 3});
  SceneObject* child = e.CreateObject("Child", parent);
  SceneObject* grandchild = e.CreateObject("Grandchild", child);
  grandchild->SetLocalPosition({0, 0, 1});

  child->SetPose({-4, 5, 6}, Quat::Euler(0, 0, 90));
  EXPECT_TRUE(SameVec(child->Position(), {-4, 5, 6}));
  // Position() alone could merely return the value just set. Composing from the local pose proves
  // that the local position was worked out and stored as well.
  EXPECT_TRUE(SameVec(Compose(child).position, {-4, 5, 6}));
  EXPECT_TRUE(SameRotation(child->Rotation(), Quat::Euler(0, 0, 90)));
  EXPECT_TRUE(SameRotation(Compose(child).rotation, Quat::Euler(0, 0, 90)));
  // The grandchild was not touched, but its world pose must follow the child's new one.
  EXPECT_TRUE(SameVec(grandchild->Position(), Compose(grandchild).position));

  // The angles are world angles: the rotation read back is the one given, despite the parent's own
  // turn.
  child->SetEulerAngles({0, 270, 0});
  EXPECT_TRUE(SameRotation(child->Rotation(), Quat::Euler(0, 270, 0)));
  EXPECT_TRUE(SameVec(child->Position(), {-4, 5, 6}));  // turning leaves the position
}

TEST(SceneObjectTest, LookAtTurnsTheForwardAxisToTheTarget) {
  struct Case {
    const char* name;
    Vec3 from, target;
    Vec3 forward, up;
  };
  // The expected forward is target minus position, brought to length one: "right" gives (3,0,0),
  // so +x. For "rising", (0,1,1) gives 0.70710678 on both axes, and up tilts back by the same
  // amount to stay perpendicular.
  const Case cases[] = {
      {"ahead", {1, 2, 3}, {1, 2, 10}, {0, 0, 1}, {0, 1, 0}},
      {"right", {1, 2, 3}, {4, 2, 3}, {1, 0, 0}, {0, 1, 0}},
      {"behind", {0, 0, 0}, {0, 0, -2}, {0, 0, -1}, {0, 1, 0}},
      {"rising", {0, 0, 0}, {0, 1, 1}, {0, 0.70710678f, 0.70710678f},
       {0, 0.70710678f, -0.70710678f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    // Under a turned parent, to show the target is a world position.
    SceneObject* parent = e.CreateObject("Parent");
    parent->SetLocalRotation(Quat::Euler(0, 90, 30));
    SceneObject* o = e.CreateObject("O", parent);
    // The position is set before looking, because the direction is taken from where the object
    // stands at that moment.
    o->SetPosition(c.from);
    o->LookAt(c.target);
    EXPECT_TRUE(SameVec(o->Forward(), c.forward));
    // The parent is rolled by 30 degrees, yet up stays as close to world up as the direction
    // allows, so the parent's roll must not carry over.
    EXPECT_TRUE(SameVec(o->Up(), c.up));
    EXPECT_TRUE(SameVec(o->Position(), c.from));
  }
  Engine e;
  SceneObject* o = e.CreateObject("O");
  o->SetPose({1, 1, 1}, Quat::Euler(0, 45, 0));
  o->LookAt({1, 1, 1});  // its own position: nowhere to look, the rotation stays
  EXPECT_TRUE(SameRotation(o->Rotation(), Quat::Euler(0, 45, 0)));
}

TEST(SceneObjectTest, RotateAndTranslateUseTheObjectsOwnAxes) {
  Engine e;
  SceneObject* parent = e.CreateObject("Parent");
  parent->SetLocalScale({2, 2, 2});
  SceneObject* o = e.CreateObject("O", parent);
  o->SetPose({1, 0, 0}, Quat::Euler(0, 90, 0));  // forward is world +x
  o->Rotate({90, 0, 0});  // pitch about its own right axis (world -z): forward goes down
  EXPECT_TRUE(SameVec(o->Forward(), {0, -1, 0}));
  EXPECT_TRUE(SameVec(o->Right(), {0, 0, -1}));
  // The pitch moves up to where forward pointed before, world +x, while right stays in place as
  // the axis of the turn.
  EXPECT_TRUE(SameVec(o->Up(), {1, 0, 0}));

  // Moves along its own axes by world distances: the parent's scale does not stretch them.
  o->Translate({0, 0, 2});
  // Forward is now world -y, so two units lead from (1,0,0) to (1,-2,0). If the parent's scale of
  // 2 were applied to the distance, y would be -4.
  EXPECT_TRUE(SameVec(o->Position(), {1, -2, 0}));
  o->Translate({0, 3, 0});
  EXPECT_TRUE(SameVec(o->Position(), {4, -2, 0}));
}

TEST(SceneObjectTest, SetParentKeepsTheWorldPoseUnlessToldNotTo) {
  Engine e;
  SceneObject* p = e.CreateObject("P");
  p->SetLocalPose({0, 5, 0}, Quat::Euler(0, 0, 90));
  p->SetLocalScale({2, 2, 2});
  SceneObject* o = e.CreateObject("O");
  o->SetLocalPose({1, 0, 0}, Quat::Euler(0, 90, 0));

  // By default the local pose is recomputed to hold the world pose. Here the local position
  // becomes (-2.5,-0.5,0): doubled it is (-5,-1,0), turned 90 degrees about z it is (1,-5,0), and
  // the parent's offset brings it back to (1,0,0).
  o->SetParent(p);
  EXPECT_EQ(o->Parent(), p);
  EXPECT_TRUE(SameVec(o->Position(), {1, 0, 0}));
  EXPECT_TRUE(SameRotation(o->Rotation(), Quat::Euler(0, 90, 0)));
  // An object with a parent is no longer listed as a root, which leaves P alone.
  EXPECT_EQ(e.Roots().size(), 1u);

  o->SetParent(nullptr);
  EXPECT_EQ(o->Parent(), nullptr);
  EXPECT_TRUE(SameVec(o->Position(), {1, 0, 0}));
  // Without a parent, local and world position are the same again.
  EXPECT_TRUE(SameVec(o->LocalPosition(), {1, 0, 0}));
  EXPECT_TRUE(p->Children().empty());

  o->SetParent(p, false);  // the local pose stays, so the world pose follows the parent
  EXPECT_TRUE(SameVec(o->LocalPosition(), {1, 0, 0}));
  // Local (1,0,0) is doubled to (2,0,0), turned to (0,2,0) and raised by 5.
  EXPECT_TRUE(SameVec(o->Position(), {0, 7, 0}));

  // A parent cannot go under its own descendant.
  SceneObject* q = e.CreateObject("Q", o);
  // The chain is now P > O > Q, so this would close a loop. The call is refused without effect and
  // P stays a root; making an object its own parent is refused in the same way.
  p->SetParent(q);
  EXPECT_EQ(p->Parent(), nullptr);
  o->SetParent(o);
  EXPECT_EQ(o->Parent(), p);
}

TEST(SceneObjectTest, ActiveInHierarchyAndComponentSearch) {
  Engine e;
  SceneObject* root = e.CreateObject("Root");
  SceneObject* mid = e.CreateObject("Mid", root);
  SceneObject* leaf = e.CreateObject("Leaf", mid);
  Idle* idle = leaf->AddComponent<Idle>();
  TextLabel* label = leaf->AddComponent<TextLabel>();

  // The search goes down through all levels, here two, whereas GetComponent looks at the object
  // itself and no further.
  EXPECT_EQ(root->GetComponentInChildren<Idle>(), idle);
  EXPECT_EQ(leaf->GetComponent<TextLabel>(), label);
  EXPECT_EQ(root->GetComponent<Idle>(), nullptr);
  EXPECT_EQ(root->Find("Mid"), mid);
  EXPECT_EQ(root->Find("Leaf"), nullptr);  // direct children only

  mid->SetActive(false);
  // Deactivating a parent leaves the child's own flag alone; ActiveInHierarchy also takes the
  // ancestors into account. That is why reactivating Mid is enough to bring Leaf back.
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  // By default the search skips whatever is inactive in the hierarchy; passing false includes it.
  EXPECT_EQ(root->GetComponentInChildren<Idle>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Idle>(false), idle);
  mid->SetActive(true);
  EXPECT_TRUE(leaf->ActiveInHierarchy());
}

// What one take of the journal says about one object: "created", "moved", "changed",
// "moved+changed", "destroyed" or "" (nothing).
std::string Seen(const ChangeSet& c, ObjectId id) {
  auto has = [id](const std::vector<ObjectId>& list) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  // Creation and destruction win over the other lists, so "created" says nothing about whether the
  // id is also listed as moved or changed.
  if (has(c.created)) return "created";
  if (has(c.destroyed)) return "destroyed";
  std::string out = has(c.moved) ? "moved" : "";
  if (has(c.changed)) out += out.empty() ? "changed" : "+changed";
  return out;
}

TEST(JournalTest, EachChangeIsRecordedWithWhatItChanged) {
  Engine e;
  SceneObject* o = e.CreateObject("O");
  SceneObject* child = e.CreateObject("Child", o);
  TextLabel* label = o->AddComponent<TextLabel>();
  label->SetText("1 m");
  Renderer* renderer = o->AddComponent<Renderer>();
  // The reader is opened after the setup, so creating the objects and setting the first text do
  // not show up in its first take.
  JournalReader mirror(e.journal());
  struct Change {
    const char* name;
    std::function<void()> apply;
    std::string self, child;
  };
  // Each step starts from the state left by the previous ones: "set where it stands" needs O at
  // (3,0,0), and the child must be destroyed last. Reparenting counts as a move although the world
  // pose is kept, because the child's local position goes from (0,1,0) to (3,1,0).
  const std::vector<Change> changes = {
      {"same text", [&] { label->SetText("1 m"); }, "", ""},
      {"new text", [&] { label->SetText("2 m"); }, "changed", ""},
      {"font size", [&] { label->SetFontSize(0.1f); }, "changed", ""},
      {"same visibility", [&] { renderer->SetVisible(true); }, "", ""},
      {"hidden", [&] { renderer->SetVisible(false); }, "changed", ""},
      {"colour", [&] { renderer->SetColor({1, 0, 0, 0.5f}); }, "changed", ""},
      {"same active flag", [&] { o->SetActive(true); }, "", ""},
      {"inactive: the subtree is hidden", [&] { o->SetActive(false); }, "changed", "changed"},
      // A move is recorded for the object whose own pose changed; its subtree moves with it.
      {"moved: the subtree moves with it", [&] { o->SetLocalPosition({1, 0, 0}); }, "moved", ""},
      {"moved twice", [&] { o->SetPosition({2, 0, 0}); o->SetPosition({3, 0, 0}); }, "moved", ""},
      {"set where it stands", [&] { o->SetPosition({3, 0, 0}); o->SetLocalRotation({}); }, "", ""},
      {"child moved alone", [&] { child->SetLocalPosition({0, 1, 0}); }, "", "moved"},
      {"rigid", [&] { o->SetRigid(true); }, "changed", ""},
      {"renamed: the paths below change", [&] { o->SetName("P"); }, "changed", "changed"},
      {"component added", [&] { o->AddComponent<Idle>(); }, "changed", ""},
      {"new child", [&] { e.CreateObject("Other", o); }, "", ""},
      {"reparented", [&] { child->SetParent(nullptr); }, "", "moved+changed"},
      {"read only", [&] { o->Position(); child->Forward(); }, "", ""},
      {"child destroyed", [&] { e.Destroy(child); }, "", "destroyed"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // The id is copied before the step runs, since the last step destroys the child and it can no
    // longer be asked afterwards.
    const ObjectId childId = child ? child->Id() : ObjectId{};
    c.apply();
    // Taking after every step empties the reader, so each take holds the effect of one step.
    ChangeSet set = mirror.Take();
    EXPECT_EQ(Seen(set, o->Id()), c.self);
    EXPECT_EQ(Seen(set, childId), c.child);
  }
}

TEST(JournalTest, ChangesBetweenFramesAndAtTheEndOfAFrameAreRecordedToo) {
  Engine e;
  Journal j;
  SceneObject* o = e.CreateObject("O");
  auto* label = o->AddComponent<TextLabel>();
  Probe* p = o->AddComponent<Probe>(&j, "P");
  JournalReader mirror(e.journal());
  label->SetText("between frames");
  EXPECT_EQ(Seen(mirror.Take(), o->Id()), "changed");
  p->onUpdate = [&](Probe& self) {
    // The label is passed as a parameter because parameters are copied into the coroutine frame.
    // Captures would stay in the lambda object, a temporary that is gone by the time the sequence
    // resumes.
    self.StartSequence([](TextLabel* l) -> Sequence {
      co_await EndOfFrame();
      l->SetText("at the end of the frame");
    }(label));
    self.onUpdate = nullptr;
  };
  e.Step(0.02);
  // Confirms that the text was set within this very Step, so the take below checks a change made
  // at the end of the frame.
  EXPECT_EQ(label->text(), "at the end of the frame");
  EXPECT_EQ(Seen(mirror.Take(), o->Id()), "changed");
}

TEST(JournalTest, ObjectsThatCameAndWentBetweenTwoTakesAreNotListed) {
  Engine e;
  SceneObject* kept = e.CreateObject("Kept");
  JournalReader mirror(e.journal());
  SceneObject* brief = e.CreateObject("Brief", kept);
  e.CreateObject("Inner", brief)->SetLocalPosition({1, 2, 3});
  e.Destroy(brief);
  SceneObject* fresh = e.CreateObject("Fresh", kept);
  fresh->SetLocalPosition({1, 0, 0});
  ChangeSet set = mirror.Take();
  // Fresh was also moved, but its creation covers that: the object is listed once, as created, and
  // the moved list stays empty.
  EXPECT_EQ(set.created, std::vector<ObjectId>{fresh->Id()});
  EXPECT_TRUE(set.moved.empty() && set.changed.empty() && set.destroyed.empty());
  const ObjectId gone = kept->Id(), freshGone = fresh->Id();
  e.Destroy(kept);
  set = mirror.Take();
  // The comparison includes the order, with the parent ahead of the child that is destroyed along
  // with it.
  EXPECT_EQ(set.destroyed, (std::vector<ObjectId>{gone, freshGone}))
      << "destroyed with its parent";
}

TEST(JournalTest, ReadersTakingAtDifferentPacesEachSeeEveryChangeOnce) {
  Engine e;
  SceneObject* a = e.CreateObject("A");
  SceneObject* b = e.CreateObject("B");
  JournalReader everyFrame(e.journal());
  // Both readers start at the same point; this one takes nothing until the end, so its single take
  // has to merge what the other saw in three.
  JournalReader now(e.journal());
  ChangeSet slow;  // what a reader taking once sees, merged
  a->SetLocalPosition({1, 0, 0});
  EXPECT_EQ(everyFrame.Take().moved, std::vector<ObjectId>{a->Id()});
  a->AddComponent<TextLabel>()->SetText("x");
  b->SetLocalPosition({0, 1, 0});
  EXPECT_EQ(Seen(everyFrame.Take(), a->Id()), "changed");
  SceneObject* c = e.CreateObject("C");
  a->SetLocalPosition({2, 0, 0});
  ChangeSet fast = everyFrame.Take();
  // The earlier "changed" was handed out in the previous take and must not appear again.
  EXPECT_EQ(Seen(fast, a->Id()), "moved");
  EXPECT_EQ(Seen(fast, c->Id()), "created");
  slow = now.Take();
  EXPECT_EQ(Seen(slow, a->Id()), "moved+changed");
  EXPECT_EQ(Seen(slow, b->Id()), "moved");
  EXPECT_EQ(Seen(slow, c->Id()), "created");
  // The two are A and B. A moved twice but is listed once, and C counts as created.
  EXPECT_EQ(slow.moved.size(), 2u) << "each object once";
  EXPECT_TRUE(everyFrame.Take().Empty());
  EXPECT_TRUE(now.Take().Empty());
}

TEST(JournalTest, NothingIsKeptWithoutAReaderAndOnlyWhatTheOldestReaderNeeds) {
  Engine e;
  SceneObject* o = e.CreateObject("O");
  for (int i = 0; i < 100; ++i) o->SetLocalPosition({float(i), 0, 0});
  EXPECT_EQ(e.journal().Kept(), 0u);
  {
    JournalReader mirror(e.journal());
    std::vector<SceneObject*> many;
    for (int i = 0; i < 10000; ++i) many.push_back(e.CreateObject("Mark", o));
    for (int frame = 0; frame < 3; ++frame) {
      for (SceneObject* m : many) m->SetLocalPosition({float(frame), 0, 0});
      // In the first frame the marks are still new to the reader, so their moves are covered by
      // their creation. In the next two frames each of the 10000 gets a new x and is listed as
      // moved.
      EXPECT_EQ(mirror.Take().moved.size(), frame == 0 ? 0u : 10000u);
      EXPECT_EQ(e.journal().Kept(), 0u) << "taken entries are dropped";
    }
  }
  o->SetLocalPosition({1, 1, 1});
  // The reader went away with the block above, so recording must stop again and this move leaves
  // nothing behind.
  EXPECT_EQ(e.journal().Kept(), 0u);
}

}  // namespace
}  // namespace hs
