#include "platform/reflection/describe.h"

#include "platform/reflection/fields.h"
#include "platform/drawing/ui.h"

namespace hs {

// --- what a component class declares ---

const char* Component::TypeName() const { return Class().name; }
bool Component::IsPlatformComponent() const { return Class().platform; }

void Component::Describe(Value& out) const {
  for (const FieldInfo& f : Class().fields) out.Set(f.name, f.read(*this));
}

void Component::Touch() const {
  if (object_) object_->Touch(kJournalChanged);
}

Value PathValue(const SceneObject* obj) { return obj ? Value::String(obj->Path()) : Value::Null(); }
Value PathValue(const Component* c) { return c ? PathValue(&c->object()) : Value::Null(); }

void AddOperations(Bindings& bindings, Component* target) {
  if (!target) return;
  const ClassInfo& info = target->Class();
  for (const OperationInfo& op : info.operations) {
    Ref<Component> ref(target);
    const OperationInfo* o = &op;  // lives as long as the class info: the whole run
    bindings.Add(std::string(info.name) + "." + op.name, op.params,
                 [ref, o](const std::vector<Arg>& args) {
                   if (Component* c = ref.get()) o->call(*c, args);
                 });
  }
}

// --- descriptions ---

Value IdValue(ObjectId id) {
  Value v = Value::Array();
  v.Push(Value::Int(id.slot));
  v.Push(Value::Int(id.gen));
  return v;
}

namespace {
void SetPose(Value& v, const SceneObject& obj) {
  v.Set("position", Value::Vec(obj.Position()));
  v.Set("rotation", Value::Rotation(obj.Rotation()));
  v.Set("scale", Value::Vec(obj.LossyScale()));
}
}  // namespace

Value DescribePose(const SceneObject& obj) {
  Value v = Value::Object();
  SetPose(v, obj);
  return v;
}

Value DescribeObject(const SceneObject& obj) {
  Value v = Value::Object();
  v.Set("id", IdValue(obj.Id()));
  v.Set("path", Value::String(obj.Path()));
  v.Set("parent", obj.Parent() ? IdValue(obj.Parent()->Id()) : Value::Null());
  v.Set("active", Value::Bool(obj.ActiveSelf()));
  v.Set("activeInHierarchy", Value::Bool(obj.ActiveInHierarchy()));
  // The panel groups' combined opacity, which a renderer multiplies into everything it draws.
  v.Set("opacity", Value::Float(GroupStateAt(obj).alpha));
  SetPose(v, obj);
  for (const auto& c : obj.Components()) {
    const ClassInfo& info = c->Class();
    if (!info.shows) continue;
    Value shows = Value::Object();
    c->Describe(shows);
    v.Set(info.shows, std::move(shows));
  }
  return v;
}

Value DescribeComponent(const Component& c) {
  Value v = Value::Object();
  v.Set("type", Value::String(c.TypeName()));
  v.Set("object", PathValue(&c.object()));
  Value fields = Value::Object();
  c.Describe(fields);
  v.Set("fields", std::move(fields));
  return v;
}

namespace {
void Walk(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.Children()) Walk(*c, f);
}
}  // namespace

void ForEachObject(const Engine& e, const std::function<void(const SceneObject&)>& f) {
  for (const auto& r : e.Roots()) Walk(*r, f);
}

}  // namespace hs
