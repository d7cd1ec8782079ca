/*
 * Writes scene objects and components as a stream of keys and values into a ValueSink, and
 * registers component operations as bindings. Both draw on the ClassInfo each component class
 * declares, so a newly declared field or operation appears here without further code. The
 * overloads that return a Value run the same functions into a ValueBuilder, which keeps the two
 * forms identical in content.
 */
#include "platform/reflection/describe.h"

#include "platform/reflection/fields.h"
#include "platform/drawing/ui.h"

namespace hs {

// --- what a component class declares ---

const char* Component::TypeName() const { return Class().name; }
bool Component::IsPlatformComponent() const { return Class().platform; }

// Writes bare key and value pairs in the order of the class's field list, so the caller must have
// an object open on the sink and close it afterwards.
void Component::Describe(ValueSink& out) const {
  for (const FieldInfo& f : Class().fields) {
    out.Key(f.name);
    f.write(*this, out);
  }
}

void Component::Touch() const {
  if (object_) object_->Touch(kJournalChanged);
}

void WritePath(ValueSink& out, const SceneObject* obj) {
  if (obj) {
    out.String(obj->Path());
  } else {
    out.Null();
  }
}
// A null component is passed on as a null object and so is written as null.
void WritePath(ValueSink& out, const Component* c) { WritePath(out, c ? &c->object() : nullptr); }

namespace {
void WriteFloats(ValueSink& out, std::initializer_list<float> fs) {
  out.BeginArray();
  for (float f : fs) out.Float(f);
  out.EndArray();
}
}  // namespace

void Write(ValueSink& out, Vec2 v) { WriteFloats(out, {v.x, v.y}); }
void Write(ValueSink& out, Vec3 v) { WriteFloats(out, {v.x, v.y, v.z}); }
void Write(ValueSink& out, Quat q) { WriteFloats(out, {q.x, q.y, q.z, q.w}); }
void Write(ValueSink& out, Color c) { WriteFloats(out, {c.r, c.g, c.b, c.a}); }

void AddOperations(Bindings& bindings, Component* target) {
  if (!target) return;
  const ClassInfo& info = target->Class();
  for (const OperationInfo& op : info.operations) {
    Ref<Component> ref(target);
    const OperationInfo* o = &op;  // lives as long as the class info: the whole run
    // The name holds the class but not the instance, so registering a second component of the same
    // class takes over the first one's bindings.
    bindings.Add(std::string(info.name) + "." + op.name, op.params,
                 [ref, o](const std::vector<Arg>& args) {
                   // The Ref is looked up at each call because the binding can outlive the
                   // component. Once it is gone the call does nothing, though Bindings::Call still
                   // returns true.
                   if (Component* c = ref.get()) o->call(*c, args);
                 });
  }
}

// --- descriptions ---

void WriteId(ValueSink& out, ObjectId id) {
  out.BeginArray();
  out.Int(id.slot);
  out.Int(id.gen);
  out.EndArray();
}

void DescribeObject(const SceneObject& obj, ValueSink& out) {
  out.BeginObject();
  out.Key("id");
  WriteId(out, obj.Id());
  out.Key("path");
  out.String(obj.Path());
  out.Key("parent");
  if (obj.Parent()) {
    WriteId(out, obj.Parent()->Id());
  } else {
    out.Null();
  }
  out.Key("active");
  out.Bool(obj.ActiveSelf());
  out.Key("activeInHierarchy");
  out.Bool(obj.ActiveInHierarchy());
  // The panel groups' combined opacity, which a renderer multiplies into everything it draws.
  out.Key("opacity");
  out.Float(GroupStateAt(obj).alpha);
  out.Key("position");
  Write(out, obj.Position());
  out.Key("rotation");
  Write(out, obj.Rotation());
  out.Key("scale");
  Write(out, obj.LossyScale());
  // One member for each kind of thing shown, where the first component of that kind is; should
  // an object carry two of a kind, the last one's fields.
  const auto& components = obj.Components();
  size_t showing = 0;
  // Counted first so that the pairwise search below is skipped for objects with at most one
  // showing component.
  for (const auto& c : components) showing += c->Class().shows ? 1 : 0;
  for (size_t i = 0; i < components.size(); ++i) {
    const char* shows = components[i]->Class().shows;
    if (!shows) continue;
    bool seen = false;
    const Component* last = components[i].get();
    // Looks for other components with the same key. With labels at 0 and 2, i = 0 finds j = 2 and
    // writes the label member there with component 2's fields; i = 2 then finds j = 0, counts as
    // seen and is skipped, so the key is written once.
    for (size_t j = 0; showing > 1 && j < components.size(); ++j) {
      const char* other = components[j]->Class().shows;
      // Compares the text, since equal keys from different source files need not share one
      // address.
      if (j == i || !other || std::string_view(shows) != other) continue;
      if (j < i) seen = true;
      last = components[j].get();
    }
    if (seen) continue;
    out.Key(shows);
    out.BeginObject();
    last->Describe(out);
    out.EndObject();
  }
  out.EndObject();
}

void DescribeComponent(const Component& c, ValueSink& out) {
  out.BeginObject();
  out.Key("type");
  out.String(c.TypeName());
  out.Key("object");
  WritePath(out, &c.object());
  out.Key("fields");
  out.BeginObject();
  c.Describe(out);
  out.EndObject();
  out.EndObject();
}

Value DescribeObject(const SceneObject& obj) {
  ValueBuilder b;
  DescribeObject(obj, b);
  return b.Take();
}

Value DescribeComponent(const Component& c) {
  ValueBuilder b;
  DescribeComponent(c, b);
  return b.Take();
}

// Gives the fields alone, without the type and object members that DescribeComponent puts around
// them.
Value DescribeFields(const Component& c) {
  ValueBuilder b;
  b.BeginObject();
  c.Describe(b);
  b.EndObject();
  return b.Take();
}

namespace {
// Visits the object before its children and recurses once per level of the hierarchy.
void Walk(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.Children()) Walk(*c, f);
}
}  // namespace

void ForEachObject(const Engine& e, const std::function<void(const SceneObject&)>& f) {
  for (const auto& r : e.Roots()) Walk(*r, f);
}

}  // namespace hs
